#include "drawing_fixture.h"
#include "engine/core/binary_stream.h"
#include "engine/model/band.h"
#include "engine/model/expression_hooks.h"
#include "engine/model/memo_view.h"
#include "engine/model/report.h"

using namespace nq;
using platform::recorded::Line;
using platform::recorded::SetTextJustification;
using platform::recorded::TextOut;

using MemoText = DrawingTest;

namespace {

// Puts the box at (10, 20), 100 by 50 unless told otherwise, and moves the given lines into Memo.
void place(TnqMemoView& memo, StringList lines, int width = 100, int height = 50)
{
    memo.Left = 10;
    memo.Top = 20;
    memo.Width = width;
    memo.Height = height;
    memo.Memo = std::move(lines);
}

// Keeps only the text and position of each output, so whole sequences compare in one check.
std::vector<std::pair<std::string, platform::Point>> outputs(const std::vector<TextOut>& texts)
{
    std::vector<std::pair<std::string, platform::Point>> result;
    for (const TextOut& t : texts)
        result.emplace_back(t.text, t.position);
    return result;
}

using Outputs = std::vector<std::pair<std::string, platform::Point>>;

// Reads back one object written into a built page: its type byte and printing record.
std::unique_ptr<TnqMemoView> readBuilt(ByteReader& page)
{
    // A built page starts each object with its type byte, so anything but otMemo here fails the
    // test.
    EXPECT_EQ(page.readByte(), otMemo);
    auto memo = std::make_unique<TnqMemoView>();
    // StoreMode is set before LoadFromStream, so the memo is read back in the form WriteBuilt
    // wrote.
    memo->StoreMode = 1;
    memo->LoadFromStream(page);
    return memo;
}

// Replaces "[NAME]" by what the table says; other brackets stay.
void installExpansion(std::vector<std::pair<std::string, std::string>> values)
{
    ExpressionHooks hooks;
    // The table is captured by value, so the hook still works after this function returns.
    hooks.ExpandBrackets = [values](TnqView&, std::string& line) {
        for (const auto& [name, value] : values) {
            // The search resumes past the inserted value, so a value holding its own name is not
            // replaced again. An empty value resumes at the same place, and the name there is
            // already gone.
            for (size_t p = line.find(name); p != std::string::npos;
                 p = line.find(name, p + value.size())) {
                line.replace(p, name.size(), value);
            }
        }
    };
    installExpressionHooks(std::move(hooks));
}

} // namespace

TEST_F(MemoText, NeededHeightCountsLinesAndGaps)
{
    printing();
    TnqMemoView memo;
    place(memo, {"one", "two", "three"}, 200);
    memo.FrameTyp = 15;
    // Each line takes 13 + 2 = 15, and the frame adds 1 above and 1 below. NeededHeight also sets
    // LineHeight, DrawPart and the part heights that follow.
    EXPECT_EQ(memo.NeededHeight(), 47); // 3 x (13 + 2) + 2 x 1
    EXPECT_EQ(memo.LineHeight, 15);
    EXPECT_EQ(memo.DrawPart, 1);
    EXPECT_EQ(memo.FirstPartHeight(), 15);
    EXPECT_EQ(memo.RestHeight(), 45);
    // Every paragraph's last line in the expanded text ends with the mark \x01.
    EXPECT_EQ(memo.ExpandedText, (StringList{"one\x01", "two\x01", "three\x01"}));

    memo.setVisible(false);
    // An invisible object and an empty text both need no height.
    EXPECT_EQ(memo.NeededHeight(), 0);
    memo.setVisible(true);
    memo.Memo.clear();
    EXPECT_EQ(memo.NeededHeight(), 0);
}

TEST_F(MemoText, NeededHeightWrapsToTheWidthAndFontSize)
{
    printing();
    TnqMemoView memo; // 50 units available
    // A width of 54 leaves 50 for text, which is five characters.
    place(memo, {"abcdefghij"}, 54);
    memo.Font.Size = 12; // 16 pixels
    memo.LineSpacing = 4;
    EXPECT_EQ(memo.NeededHeight(), 2 * 20 + 2);
    // "abcdefghij" is 100 wide and breaks after five characters. Only the paragraph's last piece
    // carries the mark; the line broken by wrapping does not.
    EXPECT_EQ(memo.ExpandedText, (StringList{"abcde", "fghij\x01"}));

    memo.setFlag(flWordWrap, false);
    // Without word wrap the line stays whole: one row of 16 + 4, plus 2.
    EXPECT_EQ(memo.NeededHeight(), 20 + 2);
}

TEST_F(MemoText, ExpansionReplacesBracketsAndSplitsValuesAtLineBreaks)
{
    installExpansion({{"[V]", "x\r\ny"}, {"[E]", ""}, {"[T]", "z\r\n"}});
    TnqMemoView memo;
    place(memo, {"a [V] b", "", "[E]", "[T]"});
    memo.ExpandText();
    // "[V]" splits its line at the line break, so "a x" and "y b" become two lines. "[E]" leaves
    // an empty line, and the break at the end of "[T]"'s value adds no extra line. ExpandText
    // alone adds no paragraph marks.
    EXPECT_EQ(memo.ExpandedText, (StringList{"a x", "y b", "", "", "z"}));

    memo.setFlag(flTextOnly, true);
    memo.ExpandText();
    // With flTextOnly, the brackets are not expanded and the text stays as designed.
    EXPECT_EQ(memo.ExpandedText, memo.Memo);
}

TEST_F(MemoText, BeforePrintEventThatChangesTheTextPreventsExpansion)
{
    printing();
    installExpansion({{"[V]", "value"}});
    TnqReport report;
    // The event is reached through the active report, so the report must be set before
    // NeededHeight.
    engineState().ActiveReport = &report;
    TnqMemoView memo;
    place(memo, {"[V]"}, 300);
    memo.NeededHeight();
    EXPECT_EQ(memo.ExpandedText, StringList{"value\x01"});

    report.OnBeforePrint = [](StringList& text, TnqView&) { text = {"[V] set by the host"}; };
    // When OnBeforePrint replaces the text, the new text is kept as it stands and its "[V]" is not
    // expanded.
    memo.NeededHeight();
    EXPECT_EQ(memo.ExpandedText, StringList{"[V] set by the host\x01"});

    report.OnBeforePrint = [](StringList&, TnqView&) {};
    memo.NeededHeight();
    // A handler that leaves the text alone lets expansion run again.
    EXPECT_EQ(memo.ExpandedText, StringList{"value\x01"});
}

TEST_F(MemoText, LinesAreAlignedHorizontally)
{
    printing();
    // DrawRect (10, 20, 111, 71): 101 wide; effective gaps 2 and 1; "abc" is 30 wide.
    struct Case {
        uint32_t alignment;
        int x;
    };
    // The box is 101 wide (10 to 111) and "abc" is 30, which gives left at 12, right at 78 and
    // center at 45. Justify matches left because each paragraph's last line is not spread.
    const Case cases[] = {{nqtaLeft, 12}, {nqtaRight, 78}, {nqtaCenter, 45}, {nqtaJustify, 12}};
    for (const Case& c : cases) {
        canvas = std::make_unique<platform::RecordingCanvas>(reference, platform::Size{1000, 1000});
        TnqMemoView memo;
        place(memo, {"abc", "abc"});
        memo.Alignment = c.alignment;
        memo.Draw(*canvas);
        const auto texts = recorded<TextOut>();
        // The second line sits one row of 15 below the first.
        EXPECT_EQ(outputs(texts), (Outputs{{"abc", {c.x, 21}}, {"abc", {c.x, 36}}})) << c.alignment;
        ASSERT_FALSE(texts.empty());
        // The text is clipped just inside the box, from 11 to 109 across and 20 to 70 down.
        EXPECT_EQ(texts[0].clip, (platform::Rect{11, 20, 109, 70}));
        EXPECT_EQ(memo.PrintedLines, 2);
    }
}

TEST_F(MemoText, JustificationSpreadsAllButTheParagraphsLastLine)
{
    printing();
    TnqMemoView memo;
    place(memo, {"aa bb cc dd"});
    memo.Alignment = nqtaJustify;
    memo.Draw(*canvas);
    // At 110 wide, "aa bb cc dd" wraps after "cc", since "aa bb cc" is 80.
    EXPECT_EQ(outputs(recorded<TextOut>()), (Outputs{{"aa bb cc", {12, 21}}, {"dd", {12, 36}}}));
    std::vector<platform::RecordedCall> around;
    for (const platform::RecordedCall& call : canvas->recording().calls()) {
        if (std::holds_alternative<TextOut>(call) ||
            std::holds_alternative<SetTextJustification>(call))
            around.push_back(call);
    }
    ASSERT_EQ(around.size(), 4u);
    // The spare room, 101 wide less the two gaps of 2 less the 80-pixel line, is 17. It is spread
    // over the line's 2 breaks, and the justification is reset to zero before the paragraph's last
    // line.
    EXPECT_EQ(std::get<SetTextJustification>(around[0]), (SetTextJustification{101 - 4 - 80, 2}));
    EXPECT_TRUE(std::holds_alternative<TextOut>(around[1]));
    EXPECT_EQ(std::get<SetTextJustification>(around[2]), (SetTextJustification{0, 0}));
    EXPECT_TRUE(std::holds_alternative<TextOut>(around[3]));
}

TEST_F(MemoText, AJustifiedLineEndsInsideItsClipAtAnyZoom)
{
    // The clip lies two pixels inside the box; a gap narrower than that (none designed,
    // or one shrunk by a small zoom) must not carry the line's last letter past it.
    printing();
    for (const int gap : {0, 1, 2}) {
        for (const double zoom : {1.0, 0.75, 0.5}) {
            canvas =
                std::make_unique<platform::RecordingCanvas>(reference, platform::Size{1000, 1000});
            TnqMemoView memo;
            place(memo, {"aa bb cc dd"});
            memo.GapX = gap;
            memo.Alignment = nqtaJustify;
            memo.DrawScaleX = memo.DrawScaleY = zoom;
            memo.Draw(*canvas);
            const auto texts = recorded<TextOut>();
            const auto spreads = recorded<SetTextJustification>();
            ASSERT_GE(texts.size(), 2u);
            ASSERT_GE(spreads.size(), 1u);
            const TextOut& line = texts[0];
            // The spread line must end within the last two pixels of its clip at every gap and
            // zoom: start, plus measured length, plus extra spacing.
            const int end = line.position.x + reference.textExtent(line.text).cx + spreads[0].extra;
            EXPECT_LE(end, line.clip->right) << "gap " << gap << " at " << zoom;
            EXPECT_GE(end, line.clip->right - 2) << "gap " << gap << " at " << zoom;
        }
    }
}

TEST_F(MemoText, VerticalAlignmentMovesTheBlock)
{
    printing();
    struct Case {
        uint32_t alignment;
        int x, y;
    };
    // One line: s = 2 + 13; middle adds (50 + 2 - 15) div 2, bottom 50 + 2 - 15 - 2.
    const Case cases[] = {
        {nqtaMiddle, 12, 39}, {nqtaDown, 12, 56}, {nqtaMiddle | nqtaRight, 88, 39}};
    for (const Case& c : cases) {
        canvas = std::make_unique<platform::RecordingCanvas>(reference, platform::Size{1000, 1000});
        TnqMemoView memo;
        place(memo, {"ab"});
        memo.Alignment = c.alignment;
        memo.Draw(*canvas);
        EXPECT_EQ(outputs(recorded<TextOut>()), (Outputs{{"ab", {c.x, c.y}}})) << c.alignment;
        // Drawing must not change the object's own alignment or top.
        EXPECT_EQ(memo.Alignment, c.alignment);
        EXPECT_EQ(memo.Top, 20);
    }
}

TEST_F(MemoText, RotatedTextReadsUpwardsFromItsAlignedBaseline)
{
    printing();
    struct Case {
        uint32_t alignment;
        int y;
    };
    // DrawRect (10, 20, 61, 121); "abc" is 30 long.
    const Case cases[] = {{nqtaVertical, 120},
                          {nqtaVertical | nqtaRight, 51},
                          {nqtaVertical | nqtaCenter, 120 - (101 - 2 - 30) / 2 - 1}};
    for (const Case& c : cases) {
        canvas = std::make_unique<platform::RecordingCanvas>(reference, platform::Size{1000, 1000});
        TnqMemoView memo;
        place(memo, {"abc", "de"}, 50, 100);
        memo.Alignment = c.alignment;
        memo.Draw(*canvas);
        const auto texts = recorded<TextOut>();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].position, (platform::Point{12, c.y})) << c.alignment;
        // Lines of turned text step sideways by one row of 15.
        EXPECT_EQ(texts[1].position.x, 12 + 15);
        const auto fonts = recorded<platform::recorded::SetFont>();
        ASSERT_FALSE(fonts.empty());
        // The last font set for the turned text carries an escapement of 900.
        EXPECT_EQ(fonts.back().font.escapement, 900);
    }
}

TEST_F(MemoText, EveryLineHasItsEmBoxInsideTheObject)
{
    // The canvas keeps a line's glyphs inside its em box (one character height from the
    // output's y, or from its x when turned): the object's alignment must keep that box
    // inside the object and off its edges, where the frame is, and the line inside the
    // clip rectangle along its length; for objects just as high as the layout asks and
    // higher, with gaps and frames.
    printing();
    struct Shape {
        int gapX;
        uint16_t frameTyp;
        float frameWidth;
    };
    const uint32_t horizontal[] = {nqtaLeft, nqtaRight, nqtaCenter, nqtaJustify};
    const uint32_t vertical[] = {nqtaTop, nqtaMiddle, nqtaDown};
    const Shape shapes[] = {{2, nqftNone, 1}, {4, nqftNone, 1}, {2, 15, 1}, {2, 15, 2}};
    for (bool turned : {false, true}) {
        for (uint32_t h : horizontal) {
            for (uint32_t v : vertical) {
                for (const Shape& shape : shapes) {
                    for (int extra : {0, 7}) {
                        canvas = std::make_unique<platform::RecordingCanvas>(
                            reference, platform::Size{1000, 1000});
                        TnqMemoView memo;
                        // At width 60, "ab cd ef gh" wraps into two lines, and with "ij" that
                        // makes three outputs.
                        place(memo, {"ab cd ef gh", "ij"}, 60, 60);
                        memo.Alignment = h | v | (turned ? nqtaVertical : 0);
                        memo.GapX = shape.gapX;
                        memo.FrameTyp = shape.frameTyp;
                        memo.FrameWidth = shape.frameWidth;
                        // The height is taken before the object is sized, so the box is exactly as
                        // deep as the layout asks, plus extra. DrawPart is reset because
                        // NeededHeight sets it.
                        const int32_t needed = memo.NeededHeight();
                        if (turned)
                            memo.Width = needed + extra;
                        else
                            memo.Height = needed + extra;
                        memo.DrawPart = 0;
                        memo.Draw(*canvas);
                        // The object's outline is shrunk by one pixel so that no em box may sit on
                        // its edge, where a frame line is drawn.
                        const platform::Rect object{memo.Left + 1, memo.Top + 1,
                                                    memo.Left + memo.Width - 1,
                                                    memo.Top + memo.Height - 1};
                        const auto texts = recorded<TextOut>();
                        ASSERT_EQ(texts.size(), 3u);
                        for (const TextOut& t : texts) {
                            ASSERT_TRUE(t.clip.has_value());
                            const int length = reference.textExtent(t.text).cx;
                            const auto [x, y] = t.position;
                            // The em box is 13 deep across the line and as long as the measured
                            // text along it, growing upward from the start point when turned.
                            const platform::Rect box =
                                turned ? platform::Rect{x, y - length, x + 13, y}
                                       : platform::Rect{x, y, x + length, y + 13};
                            const platform::Rect along =
                                turned ? platform::Rect{object.left, t.clip->top, object.right,
                                                        t.clip->bottom}
                                       : platform::Rect{t.clip->left, object.top, t.clip->right,
                                                        object.bottom};
                            EXPECT_EQ(box.intersected(along), box)
                                << "alignment " << memo.Alignment << ", gap " << shape.gapX
                                << ", frame " << shape.frameWidth << ", " << extra << " more: \""
                                << t.text << "\"";
                        }
                    }
                }
            }
        }
    }
}

TEST_F(MemoText, DrawingFontFollowsTheScaleOrThePrinter)
{
    printing();
    TnqMemoView memo;
    place(memo, {"x"});
    memo.Font.Size = 10;
    // The drawing font is computed against the object's canvas, so one must be assigned first.
    memo.Canvas = canvas.get();
    // Size 10 is 13 pixels at scale 1. A scale of 1.4 gives 18.67, truncated to 18.
    EXPECT_EQ(memo.drawingFont().height, -13);
    memo.DrawScaleY = 1.4; // 18.67 pixels, truncated
    EXPECT_EQ(memo.drawingFont().height, -18);
    // For printer output the scale is ignored, and both the drawing and the measuring font are
    // back to 13.
    memo.PrinterOutput = true; // 10 points at 96 dpi
    EXPECT_EQ(memo.drawingFont().height, -13);
    EXPECT_EQ(memo.measuringFont().height, -13);
}

TEST_F(MemoText, UnderlinesRuleTheWholeHeight)
{
    printing();
    TnqMemoView memo;
    place(memo, {"x"}, 100, 45);
    memo.setFlag(flUnderlines, true);
    memo.FrameColor = 0x0000FF;
    memo.Draw(*canvas);
    const auto lines = linesWithPens();
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The rules fill the whole box height, one per 15-pixel row, at y 35, 50 and 65. Each runs
        // from x 10 to 109 in the frame colour at width 1.
        const int y = 20 + 1 + 15 * i + 13 + 1; // the last row of the spacing of 2
        EXPECT_EQ(lines[size_t(i)].first, lineOf(10, y, 109, y));
        EXPECT_EQ(lines[size_t(i)].second, (platform::Pen{0x0000FF, 1, platform::PenStyle::Solid}));
    }

    // With more spacing a rule lies two pixels below its line.
    canvas = std::make_unique<platform::RecordingCanvas>(reference, platform::Size{1000, 1000});
    // A spacing of 6 makes 19-pixel rows, so only two rules fit in 45, the second at y 55.
    memo.LineSpacing = 6;
    memo.Draw(*canvas);
    const auto spaced = linesWithPens();
    ASSERT_EQ(spaced.size(), 2u);
    EXPECT_EQ(spaced[1].first, lineOf(10, 20 + 1 + 19 + 13 + 2, 109, 20 + 1 + 19 + 13 + 2));
}

TEST_F(MemoText, UnderlinesOfAHugeObjectStopAtTheVisibleArea)
{
    // A damaged page can hold an object billions of units tall: only the rules inside the
    // 1000 x 1000 device are drawn, the same ones as for an object just that tall.
    printing();
    TnqMemoView memo;
    place(memo, {"x"}, 100, 2000000000);
    memo.setFlag(flUnderlines, true);
    memo.Draw(*canvas);
    const auto lines = linesWithPens();
    ASSERT_FALSE(lines.empty());
    // At most one rule per 15-pixel row of the 1000-high device. The first one is where it would
    // be for any box.
    EXPECT_LE(lines.size(), 1000u / 15 + 1);
    EXPECT_EQ(lines.front().first, lineOf(10, 20 + 1 + 13 + 1, 109, 20 + 1 + 13 + 1));
    EXPECT_LE(lines.back().first.from.y, 1000);
}

TEST_F(MemoText, PrewrappedTextIsNotWrappedAgain)
{
    printing();
    TnqMemoView memo;
    // The paragraph mark on the first line makes the text count as already wrapped, so "aa bb cc
    // dd ee" is drawn whole even though it is 140 wide in a 40-wide box.
    place(memo, {"aa bb cc dd ee\x01", "ff"}, 40);
    memo.Draw(*canvas);
    EXPECT_TRUE(memo.Prewrapped);
    EXPECT_EQ(outputs(recorded<TextOut>()),
              (Outputs{{"aa bb cc dd ee", {12, 21}}, {"ff", {12, 36}}}));

    // A written part of a split text ends with a line holding only the mark.
    canvas = std::make_unique<platform::RecordingCanvas>(reference, platform::Size{1000, 1000});
    TnqMemoView part;
    // The final line holding only the mark produces no output of its own.
    place(part, {"aa bb cc dd ee", "\x01"}, 40);
    part.Draw(*canvas);
    EXPECT_EQ(outputs(recorded<TextOut>()), (Outputs{{"aa bb cc dd ee", {12, 21}}}));
}

TEST_F(MemoText, DesignedFieldWiderThanTheObjectShowsWholeAndRightAligned)
{
    // The test expects designing behaviour here, since no printing() call is made.
    TnqMemoView memo;
    place(memo, {"[Dataset.\"Long field name\"]"}, 60);
    memo.Draw(*canvas);
    const auto texts = recorded<TextOut>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, memo.Memo[0]);
    // The designed field text is 27 characters, so 270 pixels. Right aligned, it starts at 10 + 61
    // - 2 - 270 - 1 = -202, left of the box.
    EXPECT_EQ(texts[0].position.x, 10 + 61 - 2 - 270 - 1);
}

TEST_F(MemoText, AutoWidthKeepsTheRightEdgeOfRightAlignedText)
{
    printing();
    TnqMemoView memo;
    place(memo, {"abcd"});
    memo.setFlag(flAutoWidth, true);
    memo.Alignment = nqtaRight;
    memo.Draw(*canvas);
    // Auto width fits "abcd": 40 plus 1 + 4 + 1 = 46. Because the text is right aligned, the left
    // edge moves so the right edge stays at 110.
    EXPECT_EQ(memo.Width, 40 + 1 + 4 + 1);
    EXPECT_EQ(memo.Left + memo.Width, 110);

    TnqMemoView left;
    place(left, {"abcd", "ab"});
    left.setFlag(flAutoWidth, true);
    left.Draw(*canvas);
    // For left-aligned text the left edge stays put, and the width follows the longest line.
    EXPECT_EQ(left.Left, 10);
    EXPECT_EQ(left.Width, 46);
}

TEST_F(MemoText, WriteBuiltWritesThePrintingRecord)
{
    printing();
    installExpansion({{"[V]", "42"}});
    TnqMemoView memo;
    place(memo, {"n = [V]"});
    memo.Tag = "tag [V]";
    ByteWriter page;
    // WriteBuilt expands the text and the tag only in the written record. The object keeps its tag
    // unexpanded and ends with DrawPart 0.
    memo.WriteBuilt(page);
    EXPECT_EQ(memo.DrawPart, 0);
    EXPECT_EQ(memo.Tag, "tag [V]");
    ByteReader reader(page.data());
    const auto written = readBuilt(reader);
    EXPECT_EQ(written->Memo, StringList{"n = 42"});
    EXPECT_EQ(written->Tag, "tag 42");
    // The reader ending exactly at the page's end means a single record was written.
    EXPECT_EQ(reader.position(), page.data().size());
}

TEST_F(MemoText, SuppressWritesARepeatedTextOnce)
{
    printing();
    TnqMemoView memo;
    place(memo, {"same"});
    memo.setFlag(flSuppress, true);
    ByteWriter page;
    memo.WriteBuilt(page);
    const size_t once = page.position();
    EXPECT_GT(once, 0u);
    // The same text written again adds no bytes. A changed text is written once more.
    memo.WriteBuilt(page);
    EXPECT_EQ(page.position(), once);
    memo.Memo = {"other"};
    memo.WriteBuilt(page);
    EXPECT_GT(page.position(), once);
}

TEST_F(MemoText, HighlightAppliesToTheWrittenRecordOnly)
{
    printing();
    ExpressionHooks hooks;
    hooks.EvaluatePostfix = [](const std::string& condition) {
        return Variant(condition == "holds" ? 1 : 0);
    };
    installExpressionHooks(hooks);
    TnqMemoView memo;
    place(memo, {"x"});
    memo.Highlight = {fsBold | fsItalic, 0x0000FF, 0x00FFFF};
    for (const char* condition : {"holds", "fails"}) {
        memo.HighlightCondition = condition;
        ByteWriter page;
        memo.WriteBuilt(page);
        ByteReader reader(page.data());
        const auto written = readBuilt(reader);
        const bool holds = std::string(condition) == "holds";
        // A true condition gives the written record the highlight's style, font colour and fill
        // colour. A false one keeps the plain values. Either way the object itself is left
        // untouched.
        EXPECT_EQ(written->Font.Style, holds ? fsBold | fsItalic : 0) << condition;
        EXPECT_EQ(written->Font.Color, holds ? 0x0000FF : 0) << condition;
        EXPECT_EQ(written->FillColor, holds ? 0x00FFFF : clNone) << condition;
        EXPECT_EQ(memo.Font.Style, 0);
        EXPECT_EQ(memo.FillColor, clNone);
    }
}

TEST_F(MemoText, SplitTextWritesWhatFitsAndKeepsTheRest)
{
    printing();
    TnqMemoView memo;
    place(memo, {"1", "2", "3", "4", "5"}, 100, 200);
    // Five lines of 15 plus 2 makes 77. The height below then leaves room for two lines on this
    // page.
    EXPECT_EQ(memo.NeededHeight(), 5 * 15 + 2);
    memo.Height = 2 * 15 + 2 + 1; // room for two lines on this page
    memo.DrawPart = 2;
    ByteWriter page;
    memo.WriteBuilt(page);
    ByteReader reader(page.data());
    const auto written = readBuilt(reader);
    // The two lines that fit are written, and the remaining three stay in ExpandedText. These make
    // up the rest height of 3 * 15 = 45, and DrawPart is reset to 0.
    EXPECT_EQ(written->Memo, (StringList{"1\x01", "2\x01"}));
    EXPECT_EQ(memo.ExpandedText, (StringList{"3\x01", "4\x01", "5\x01"}));
    EXPECT_EQ(memo.RestHeight(), 45);
    EXPECT_EQ(memo.DrawPart, 0);

    // A part without paragraph ends gets the mark line that keeps it from being wrapped.
    memo.ExpandedText = {"aa", "bb", "cc"};
    memo.DrawPart = 2;
    ByteWriter next;
    memo.WriteBuilt(next);
    ByteReader nextReader(next.data());
    EXPECT_EQ(readBuilt(nextReader)->Memo, (StringList{"aa", "bb", "\x01"}));
    EXPECT_EQ(memo.ExpandedText, StringList{"cc"});
}

TEST_F(MemoText, BuildTimeBandAlignmentUsesTheBandBeingPrinted)
{
    printing();
    TnqBand band;
    band.Top = 300;
    band.Height = 40;
    band.Width = 77;
    band.BandType = btMasterData;
    // At build time, alignment uses the active band rather than the page.
    engineState().ActiveBand = &band;
    TnqMemoView memo;
    place(memo, {"x"}, 100, 10);
    memo.BandAlign = baBottom;
    ByteWriter page;
    memo.WriteBuilt(page);
    ByteReader reader(page.data());
    // Bottom alignment gives 300 + 40 - 10 = 330.
    EXPECT_EQ(readBuilt(reader)->Top, 330);

    band.BandType = btCrossData;
    memo.BandAlign = baWidth;
    ByteWriter cross;
    memo.WriteBuilt(cross);
    ByteReader crossReader(cross.data());
    const auto written = readBuilt(crossReader);
    EXPECT_EQ(written->Width, 77);
    // In a cross band, width alignment writes the band's width of 77 and clears the alignment in
    // the record. The object keeps baWidth for its next use.
    EXPECT_EQ(written->BandAlign, baNone);
    EXPECT_EQ(memo.BandAlign, baWidth);
}

TEST_F(MemoText, InvisibleObjectWritesNothing)
{
    printing();
    TnqMemoView memo;
    place(memo, {"x"});
    ExpressionHooks hooks;
    // The script hook hides the object, which is what makes WriteBuilt write nothing.
    hooks.RunScript = [](TnqView& view, StringList&) { view.setVisible(false); };
    installExpressionHooks(hooks);
    memo.Script = {"HIDE"};
    ByteWriter page;
    memo.WriteBuilt(page);
    EXPECT_EQ(page.position(), 0u);
    // The active view stays set to the object after the run, even though nothing was written.
    EXPECT_EQ(engineState().ActiveView, &memo);
}
