/*
 * Tests the canvas that records drawing calls instead of painting them, together with the
 * recording it fills, replay of that recording onto another canvas, and its byte form. Each test
 * builds a FixedWidthCanvas as the reference that the RecordingCanvas measures against. It then
 * draws through the recording canvas and inspects recording().calls(), texts() or the serialized
 * bytes. drawScene gives one fixed sequence, so replays and stream round trips can be compared as
 * whole recordings with operator==. The stream tests also feed cut and corrupted bytes to
 * Recording::deserialize and expect either a prefix of the calls or nq::StreamError.
 */
#include "engine/core/errors.h"
#include "platform/fixed_width_canvas.h"
#include "platform/recording_canvas.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// An opaque bitmap payload: the recording has to carry these bytes unchanged through drawBitmap,
// replay and serialization, so they need not be a decodable image.
const std::string pngBytes = std::string("\x89PNG\r\n\x1A\n", 8) + "not decoded here";

// A page's worth of calls: every kind of call at least once.
void drawScene(Canvas& c)
{
    // The font name is raw non-ASCII bytes, which the recording and its stream must keep byte for
    // byte; the last field is 0 here and 900 in the upward font set later.
    c.setFont({"\xCB\xCE\xCC\xE5", -13, fsBold | fsUnderline, rgb(0, 0, 128), 0});
    c.setBackgroundMode(BackgroundMode::Transparent);
    c.setCharSpacing(1);
    c.textOut(10, 12, "\xB5\xF7\xB2\xA6\xB5\xA5 No. 1"); // 调拨单 No. 1
    c.save();
    // intersectClipRect is stored as SetClip with the region it produced, as the first test
    // expects; excluding a hole next leaves a clip that is more than one rectangle.
    c.intersectClipRect({0, 0, 150, 100});
    c.excludeClipRect({20, 20, 40, 40});
    // Justification is set and then reset around the one text that uses it, so the later outputs
    // are not spread.
    c.setTextJustification(7, 2);
    c.textOut(5, 50, "a b c", Rect{5, 50, 60, 70});
    c.setTextJustification(0, 0);
    c.setFont({"Arial", -10, 0, clBlack, 900});
    c.textOut(100, 90, "up");
    // Restoring after the clip and justification changes means replay has to bring back the state
    // saved before them.
    c.restore();
    c.setPen({rgb(255, 0, 0), 3, PenStyle::Solid});
    c.line({0, 0}, {199, 0});
    c.setPen({clBlack, 1, PenStyle::DashDot});
    c.setBrush(rgb(255, 255, 0));
    c.rectangle({10, 10, 50, 30});
    c.setBrush(clNone);
    c.fillRect({0, 0, 5, 5});
    c.drawBitmap({60, 60, 90, 80}, pngBytes);
    c.clearClip();
}

} // namespace

TEST(RecordingCanvas, RecordsEveryCallInOrder)
{
    FixedWidthCanvas reference(10);
    RecordingCanvas canvas(reference, {200, 100});
    canvas.setPen({clBlack, 2, PenStyle::Dot});
    canvas.intersectClipRect({0, 0, 50, 50});
    canvas.line({1, 2}, {3, 4});
    canvas.save();
    canvas.fillRect({5, 6, 7, 8});
    canvas.restore();

    // The clip is kept as the resulting Region, not as the rectangle operation, while save and
    // restore are recorded as calls of their own.
    const std::vector<RecordedCall> expected = {
        recorded::SetPen{{clBlack, 2, PenStyle::Dot}},
        recorded::SetClip{Region(Rect{0, 0, 50, 50})},
        recorded::Line{{1, 2}, {3, 4}},
        recorded::Save{},
        recorded::FillRect{{5, 6, 7, 8}},
        recorded::Restore{},
    };
    EXPECT_EQ(canvas.recording().calls(), expected);
    // The size passed to the constructor appears as the last two fields of deviceCaps.
    EXPECT_EQ(canvas.deviceCaps(), (DeviceCaps{96, 96, 200, 100}));
}

TEST(RecordingCanvas, ReplayMakesTheSameCalls)
{
    FixedWidthCanvas reference(10);
    RecordingCanvas first(reference, {200, 100});
    drawScene(first);
    RecordingCanvas second(reference, {200, 100});
    // Replaying into a second recording canvas must reproduce the first recording call for call,
    // which operator== then checks as a whole.
    first.recording().replay(second);
    EXPECT_EQ(second.recording(), first.recording());
    // drawScene makes 22 calls, so more than 20 entries shows the scene was not mostly dropped.
    EXPECT_GT(first.recording().calls().size(), 20u);
}

TEST(RecordingCanvas, MeasuresWithItsOwnFontAndLeavesTheReferenceAlone)
{
    FixedWidthCanvas reference(10);
    reference.setFont({"Arial", -30});
    reference.setCharSpacing(5);
    RecordingCanvas canvas(reference, {200, 100});
    canvas.setFont({"Arial", -12});
    canvas.setCharSpacing(2);
    // The reference was set to a -30 font and spacing 5, but the extent must come from the
    // canvas's own -12 font and spacing 2: three characters of 10 plus 2 each give 36, and the
    // font gives the height 12.
    EXPECT_EQ(canvas.textExtent("abc"), (Size{36, 12}));
    EXPECT_EQ(canvas.fontFamilyInUse(), "Arial");
    // Measuring leaves the reference with its own font and spacing.
    EXPECT_EQ(reference.font().height, -30);
    EXPECT_EQ(reference.charSpacing(), 5);
}

TEST(RecordingCanvas, ListsTextsWithTheirBounds)
{
    FixedWidthCanvas reference(10);
    RecordingCanvas canvas(reference, {300, 300});
    canvas.setFont({"Arial", -12});
    canvas.textOut(10, 20, "abc");
    canvas.setTextJustification(5, 2);
    canvas.textOut(10, 40, "a b c"); // 50 wide plus the 5 spread over its two spaces
    canvas.setTextJustification(0, 0);
    canvas.textOut(10, 60, "abcdefgh", Rect{0, 0, 50, 300}); // clipped on the right
    canvas.setFont({"Arial", -12, 0, clBlack, 900});
    canvas.textOut(100, 200, "abcd"); // reads upwards from (100, 200)

    std::vector<RecordedText> texts = canvas.recording().texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "abc");
    EXPECT_EQ(texts[0].position, (Point{10, 20}));
    // Each character is 10 wide, so "abc" is 30 across and 12 high from the font: {10, 20} grows
    // to {40, 32}.
    EXPECT_EQ(texts[0].bounds, (Rect{10, 20, 40, 32}));
    EXPECT_EQ(texts[1].bounds, (Rect{10, 40, 65, 52}));
    // "abcdefgh" would end at 90, but the clip rectangle's right edge of 50 cuts it.
    EXPECT_EQ(texts[2].bounds, (Rect{10, 60, 50, 72}));
    // With the 900 font the box turns: the 40 of width runs upward from y 200 to 160, and the 12
    // of height runs right from x 100 to 112.
    EXPECT_EQ(texts[3].bounds, (Rect{100, 160, 112, 200}));
    // Each text's call index points at its output.
    for (const RecordedText& t : texts)
        EXPECT_TRUE(std::holds_alternative<recorded::TextOut>(canvas.recording().calls()[t.call]));
    // Call indexes count every recorded call: SetFont is 0, the first TextOut is 1 and
    // SetTextJustification is 2, so the second text is call 3.
    EXPECT_EQ(texts[1].call, 3u);
}

TEST(RecordingCanvas, ReplayScalesAndMoves)
{
    FixedWidthCanvas reference(10);
    RecordingCanvas source(reference, {100, 100});
    source.setFont({"Arial", -10, 0, clBlack, 0});
    source.setPen({clBlack, 3, PenStyle::Solid});
    source.setCharSpacing(2);
    source.intersectClipRect({10, 10, 20, 20});
    source.line({1, 2}, {3, 4});
    source.textOut(5, 5, "x", Rect{0, 0, 10, 10});
    source.setPen({clBlack, 1, PenStyle::Dot});

    RecordingCanvas target(reference, {400, 400});
    // Scales x by 2 and y by 3, then moves by 100 and 50: the line's {1, 2} becomes {1 x 2 + 100,
    // 2 x 3 + 50} = {102, 56}.
    source.recording().replay(target, ReplayTransform{2.0, 3.0, 100, 50});
    const auto& calls = target.recording().calls();
    // Seven calls go in and seven come out: replay with a transform adds no save, restore or clip
    // of its own.
    ASSERT_EQ(calls.size(), 7u);
    // The font height follows the vertical scale, -10 x 3 = -30, while char spacing follows the
    // horizontal one, 2 x 2 = 4.
    EXPECT_EQ(std::get<recorded::SetFont>(calls[0]).font.height, -30);
    EXPECT_EQ(std::get<recorded::SetPen>(calls[1]).pen.width, 8); // 3 x 2.5 = 7.5, to even
    EXPECT_EQ(std::get<recorded::SetCharSpacing>(calls[2]).pixels, 4);
    // The clip {10, 10, 20, 20} maps by the same rule as points, to {120, 80, 140, 110}.
    EXPECT_EQ(std::get<recorded::SetClip>(calls[3]).region, Region(Rect{120, 80, 140, 110}));
    EXPECT_EQ(std::get<recorded::Line>(calls[4]), (recorded::Line{{102, 56}, {106, 62}}));
    const auto& text = std::get<recorded::TextOut>(calls[5]);
    EXPECT_EQ(text.position, (Point{110, 65}));
    // The text's own clip {0, 0, 10, 10} maps to {100, 50, 120, 80}.
    EXPECT_EQ(text.clip, (Rect{100, 50, 120, 80}));
    EXPECT_EQ(std::get<recorded::SetPen>(calls[6]).pen.width, 1); // thin pens stay thin
}

TEST(RecordingCanvas, PlayingARecordingFitsItIntoTheTargetAndKeepsTheState)
{
    FixedWidthCanvas reference(10);
    // A 100 by 50 picture played into the 200 by 100 target below is stretched by 2 on both axes.
    RecordingCanvas picture(reference, {100, 50});
    picture.setPen({rgb(1, 2, 3), 1, PenStyle::Solid});
    picture.line({0, 0}, {100, 50});
    picture.save();
    picture.restore();
    picture.restore(); // one restore too many must not undo the player's own state

    RecordingCanvas page(reference, {1000, 1000});
    page.setFont({"\xBA\xDA\xCC\xE5", -20});
    page.setPen({rgb(9, 9, 9), 2, PenStyle::Solid});
    // playRecording fits the picture into the target rectangle and then puts back the page's font,
    // pen and clip, although the picture ends with an unmatched restore.
    page.playRecording(picture.recording(), {200, 100, 400, 200});
    EXPECT_EQ(page.font().name, "\xBA\xDA\xCC\xE5");
    EXPECT_EQ(page.pen(), (Pen{rgb(9, 9, 9), 2, PenStyle::Solid}));
    // The page had no clip before playing, so the clip set for the picture must not stay behind.
    EXPECT_FALSE(page.hasClip());

    // The picture's line, stretched by 2 into the target, inside a clip of the target.
    bool sawLine = false;
    bool clipped = false;
    // The calls are scanned in order, so the clip to the target rectangle has to come before the
    // line.
    for (const RecordedCall& call : page.recording().calls()) {
        if (const auto* clip = std::get_if<recorded::SetClip>(&call))
            clipped = clipped || clip->region == Region(Rect{200, 100, 400, 200});
        if (const auto* line = std::get_if<recorded::Line>(&call)) {
            EXPECT_TRUE(clipped);
            // {0, 0} maps to the target corner {200, 100}, and {100, 50} maps to {200 + 100 x 2,
            // 100 + 50 x 2} = {400, 200}.
            EXPECT_EQ(*line, (recorded::Line{{200, 100}, {400, 200}}));
            sawLine = true;
        }
    }
    EXPECT_TRUE(sawLine);
}

TEST(RecordingStream, RoundTripsEveryCall)
{
    FixedWidthCanvas reference(10);
    RecordingCanvas canvas(reference, {200, 100});
    drawScene(canvas);
    std::string bytes = canvas.recording().serialize();
    Recording back = Recording::deserialize(bytes);
    EXPECT_EQ(back, canvas.recording());
    // drawScene makes three textOut calls, so the deserialized recording lists three texts, and
    // the first one's bounds match the original's.
    EXPECT_EQ(back.texts().size(), 3u);
    EXPECT_EQ(back.texts()[0].bounds, canvas.recording().texts()[0].bounds);
}

TEST(RecordingStream, CutBytesGiveAPrefixOrAnError)
{
    FixedWidthCanvas reference(10);
    RecordingCanvas canvas(reference, {200, 100});
    drawScene(canvas);
    const std::string bytes = canvas.recording().serialize();
    const auto& all = canvas.recording().calls();
    // Tries every length short of the full stream, starting from empty; each must throw
    // nq::StreamError or give fewer calls than the original, all equal to its first ones.
    for (size_t n = 0; n < bytes.size(); ++n) {
        try {
            Recording part = Recording::deserialize(std::string_view(bytes).substr(0, n));
            ASSERT_LT(part.calls().size(), all.size());
            for (size_t i = 0; i < part.calls().size(); ++i)
                ASSERT_EQ(part.calls()[i], all[i]) << "cut at " << n;
        } catch (const nq::StreamError&) {
        }
    }
}

TEST(RecordingStream, RejectsWhatItDidNotWrite)
{
    FixedWidthCanvas reference(10);
    RecordingCanvas canvas(reference, {200, 100});
    canvas.setPen({clBlack, 1, PenStyle::Dash});
    const std::string good = canvas.recording().serialize();
    // Treats the first 21 bytes as the header, and the byte after them as the opcode that
    // badOpcode overwrites.
    const size_t header = 4 + 1 + 16;

    std::string badMagic = good;
    badMagic[0] = 'X';
    std::string badOpcode = good;
    badOpcode[header] = char(99);
    std::string badStyle = good; // the pen style is the record's last byte
    badStyle.back() = char(7);
    // Keeps the valid header and appends 13 fixed bytes in place of the pen record; the reader
    // must throw on them.
    std::string hugeText =
        good.substr(0, header) + std::string("\x0A\0\0\0\0\0\0\0\0\xFF\xFF\xFF\x7F", 13);
    // Each change alone must raise nq::StreamError while the untouched bytes still read, which
    // ties each error to its change.
    for (const std::string& bytes : {badMagic, badOpcode, badStyle, hugeText})
        EXPECT_THROW(Recording::deserialize(bytes), nq::StreamError);
    EXPECT_NO_THROW(Recording::deserialize(good));
}
