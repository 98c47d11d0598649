// The attribute editors' decisions: the highlight's filling and its style bits, the
// refusals under restrictions, restriction bits written to the whole selection, the
// picture preview's placement, the display format editor's choices and the font.

#include "designer/attribute_editors.h"
#include "designer_fixture.h"
#include "engine/core/binary_stream.h"
#include "engine/core/errors.h"
#include "engine/model/memo_view.h"
#include "engine/model/picture_view.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace nq;
namespace fs = std::filesystem;

namespace {

// A whole 24-bit bitmap file of that size, its pixels black.
std::string bitmapFile(int width, int height)
{
    // Bitmap rows are padded to a multiple of 4 bytes: width 1 gives 3 bytes and a stride of 4,
    // width 4 gives 12.
    const int stride = (width * 3 + 3) & ~3;
    ByteWriter w;
    w.writeBytes("BM");
    w.writeU32(uint32_t(54 + stride * height));
    w.writeU32(0);
    // The 14-byte file header plus the 40-byte info header put the pixels at offset 54, so width
    // and height sit at offsets 18 and 22.
    w.writeU32(54);
    w.writeU32(40);
    w.writeI32(width);
    w.writeI32(height);
    w.writeU16(1);
    w.writeU16(24);
    // The fields compression, image size, both resolutions and both colour counts are all zero,
    // which means uncompressed and a full palette-free image.
    for (int i = 0; i < 6; ++i)
        w.writeU32(0);
    // Zero bytes make every pixel black.
    w.writeBytes(std::string(size_t(stride * height), '\0'));
    return w.take();
}

TnqMemoView& asMemo(TnqView& v)
{
    // The caller must know the view is a text object; the cast does not check.
    return static_cast<TnqMemoView&>(v);
}

} // namespace

TEST_F(DesignerTest, HighlightEditorFillsFromTheTopmostSelectedText)
{
    auto& lower = asMemo(memo(0, 0, 40, 18));
    auto& upper = asMemo(memo(50, 0, 40, 18));
    // The picture is not a text object, so it is passed over even though it is last in the list.
    TnqView& picture = add(otPicture, 100, 0, 40, 40); // topmost, but not a text
    lower.HighlightCondition = "Value > 0";
    upper.HighlightCondition = "Value < 0";
    upper.Highlight = {int16_t(fsItalic | fsUnderline | fsStrikeOut), 0x0000FF, clNone};
    // Selected top first: the list order decides, not the order of selecting.
    doc->Select(upper);
    doc->Select(lower, true);
    doc->Select(picture, true);

    // The source is the last text object in the page list among the selection.
    ASSERT_EQ(highlightSource(*doc), &upper);
    const HighlightChoice choice = highlightChoice(upper);
    EXPECT_EQ(choice.Condition, "Value < 0");
    EXPECT_EQ(choice.FontColor, 0x0000FF);
    // A fill colour of clNone reads as transparent.
    EXPECT_TRUE(choice.Transparent());
    EXPECT_FALSE(choice.Bold);
    EXPECT_TRUE(choice.Italic);
    EXPECT_TRUE(choice.Underline);

    upper.Highlight.FillColor = 0x00FF00;
    EXPECT_FALSE(highlightChoice(upper).Transparent());

    doc->Select(picture);
    // A selection without any text gives no source.
    EXPECT_EQ(highlightSource(*doc), nullptr);
}

TEST(HighlightFontStyle, SetsBoldItalicUnderlineAndKeepsTheOtherBits)
{
    struct Case {
        int16_t style;
        bool bold, italic, underline;
        int16_t expected;
    };
    // Style bits per these cases: italic 1, bold 2, underline 4, strike-out 8. 12 with bold on and
    // underline off gives 8 + 2 = 10, and 7 keeping only italic gives 1.
    const Case cases[] = {
        {12, true, false, false, 10}, // underline and strike-out: bold on, underline off
        {2, false, false, false, 0},
        {0, true, true, true, 7},
        {int16_t(0x18), true, true, true, int16_t(0x1F)}, // bit 16 survives as strike-out does
        {7, false, true, false, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(highlightFontStyle(c.style, c.bold, c.italic, c.underline), c.expected)
            << "style " << c.style;
}

TEST_F(DesignerTest, HighlightGoesToEverySelectedTextThatMayChangeWithOneUndoEntry)
{
    auto& a = asMemo(memo(0, 0, 40, 18));
    auto& b = asMemo(memo(50, 0, 40, 18));
    auto& locked = asMemo(memo(100, 0, 40, 18));
    add(otPicture, 150, 0, 40, 40);
    // 12 is underline plus strike-out, so bold on and underline off turns a's style into 10 below.
    a.Highlight.FontStyle = 12;
    locked.Restrictions = nqrfDontModify;
    doc->SelectAll();

    HighlightChoice choice;
    choice.Condition = "Value > 100";
    choice.FontColor = 0x0000FF;
    choice.FillColor = 0xC0C0C0;
    choice.Bold = true;
    ASSERT_TRUE(applyHighlight(*doc, choice));
    // All changed texts share one undo entry.
    EXPECT_EQ(doc->UndoList().Count(), 1u);
    for (TnqMemoView* m : {&a, &b}) {
        EXPECT_EQ(m->HighlightCondition, "Value > 100");
        EXPECT_EQ(m->Highlight.FontColor, 0x0000FF);
        EXPECT_EQ(m->Highlight.FillColor, 0xC0C0C0);
    }
    EXPECT_EQ(a.Highlight.FontStyle, 10);
    EXPECT_EQ(b.Highlight.FontStyle, fsBold);
    EXPECT_EQ(locked.HighlightCondition, "");
    // The locked text keeps its default highlight, untouched.
    EXPECT_EQ(locked.Highlight, TnqHighlight{});

    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(asMemo(*page().Objects[0]).HighlightCondition, "");
    // Undo rebuilds the objects, so they are read through the page rather than the old references.
    EXPECT_EQ(asMemo(*page().Objects[0]).Highlight.FontStyle, 12);

    doc->Select(*page().Objects[3]); // the picture alone
    // With no text in the selection nothing is applied, nothing is recorded, and false is
    // returned.
    EXPECT_FALSE(applyHighlight(*doc, choice));
    EXPECT_FALSE(doc->CanUndo());
}

TEST_F(DesignerTest, TagIsRefusedOnAnObjectWhoseContentsMayNotChange)
{
    TnqView& v = memo(0, 0, 40, 18);
    TnqView& other = memo(50, 0, 40, 18);
    doc->Select(v);
    doc->Select(other, true);
    // Without an explicit object the edited one is the topmost selected; an explicit object wins
    // over the selection.
    EXPECT_EQ(editedObject(*doc, nullptr), &other);
    EXPECT_EQ(editedObject(*doc, &v), &v);

    ASSERT_TRUE(applyTag(*doc, v, "[Table.\"CODE\"]"));
    EXPECT_EQ(v.Tag, "[Table.\"CODE\"]");
    EXPECT_EQ(doc->UndoList().Count(), 1u);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(page().Objects[0]->Tag, "");

    TnqView& restricted = *page().Objects[0];
    restricted.Restrictions = nqrfDontEditContents;
    EXPECT_FALSE(mayEditAttribute(restricted));
    EXPECT_FALSE(applyTag(*doc, restricted, "x"));
    EXPECT_EQ(restricted.Tag, "");
    // Only the contents bit refuses attributes; modify and memo restrictions do not.
    restricted.Restrictions = nqrfDontModify | nqrfDontEditMemo; // other bits do not refuse
    EXPECT_TRUE(mayEditAttribute(restricted));
}

TEST_F(DesignerTest, RestrictionsOfTheTopmostGoToEverySelectedObjectWithoutUndo)
{
    TnqView& a = memo(0, 0, 40, 18);
    TnqView& b = memo(50, 0, 40, 18);
    TnqView& c = add(otPicture, 100, 0, 40, 40);
    a.Restrictions = nqrfDontMove;
    b.Restrictions = 0x80; // a bit no box stands for
    c.Restrictions = nqrfDontDelete | nqrfDontSize;
    doc->Select(c);
    doc->Select(a, true);
    doc->Select(b, true);
    TnqView* source = editedObject(*doc, nullptr);
    // c was added last, so it is topmost although it was selected first.
    ASSERT_EQ(source, &c);

    uint16_t checked = 0;
    // Only bits that have a box are carried over, which is how b's 0x80 is dropped.
    for (const RestrictionBox& box : kRestrictionBoxes) {
        if (source->Restrictions & box.Bit)
            checked |= box.Bit;
    }
    EXPECT_EQ(checked, nqrfDontDelete | nqrfDontSize);
    // The whole value replaces each selected object's restrictions, so b loses its 0x80.
    ASSERT_TRUE(applyRestrictions(*doc, nullptr, checked | nqrfDontEditMemo));
    for (TnqView* v : {&a, &b, &c})
        EXPECT_EQ(v->Restrictions, nqrfDontDelete | nqrfDontSize | nqrfDontEditMemo) << v->Name;
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_TRUE(doc->Modified());

    // Nothing selected: the object the editor was opened for.
    doc->ClearSelection();
    // With nothing selected, only the object the editor was opened for is written.
    ASSERT_TRUE(applyRestrictions(*doc, &a, 0));
    EXPECT_EQ(a.Restrictions, 0);
    EXPECT_EQ(b.Restrictions, nqrfDontDelete | nqrfDontSize | nqrfDontEditMemo);
}

TEST(RestrictionBoxes, ListTheSevenBitsInOrder)
{
    uint16_t previous = 0;
    uint16_t all = 0;
    for (const RestrictionBox& box : kRestrictionBoxes) {
        // Boxes run in strictly ascending bit order, and together they cover the seven low bits, 1
        // through 64, summing to 127.
        EXPECT_GT(box.Bit, previous);
        previous = box.Bit;
        all |= box.Bit;
    }
    EXPECT_EQ(all, 127);
    EXPECT_STREQ(kRestrictionBoxes[2].Caption, "不能编辑内容 &contents");
}

TEST(PicturePreview, SmallPicturesSitUnscaledInTheMiddleLargeOnesFillTheArea)
{
    const platform::Size area{300, 200};
    struct Case {
        int width, height;
        platform::Rect expected;
    };
    const Case cases[] = {
        {50, 40, {125, 80, 175, 120}},
        {300, 200, {0, 0, 300, 200}}, // as large as the area: unscaled
        {301, 10, {0, 0, 300, 200}},  // wider: squeezed into the whole area
        {10, 400, {0, 0, 300, 200}},  // taller
    };
    for (const Case& c : cases) {
        const TnqPicture picture{GraphicKind::Bitmap, bitmapFile(c.width, c.height)};
        const std::optional<platform::Rect> target = picturePreviewTarget(area, picture);
        ASSERT_TRUE(target.has_value()) << c.width << "x" << c.height;
        EXPECT_EQ(*target, c.expected) << c.width << "x" << c.height;
    }
    // An empty picture has nothing to place.
    EXPECT_FALSE(picturePreviewTarget(area, TnqPicture{}).has_value());
    // Bytes whose size cannot be read take the whole area rather than none of it.
    EXPECT_EQ(picturePreviewTarget(area, {GraphicKind::Bitmap, "not a picture"}),
              platform::Rect(0, 0, 300, 200));
}

TEST(PictureFiles, LoadsBitmapsAndJpegPngAsBitmapsRefusesDamagedOnes)
{
    const fs::path folder =
        fs::temp_directory_path() / ("attribute_pictures_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    };
    const std::string bitmap = bitmapFile(4, 3);

    const TnqPicture loaded = loadEditorPicture(write("small.bmp", bitmap));
    EXPECT_EQ(loaded.Kind, GraphicKind::Bitmap);
    EXPECT_EQ(loaded.Data, bitmap);
    // A PNG signature and header of a 2 x 2 image: checked by its header.
    std::string png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x02\0\0\0\x02\x08\x02\0\0\0", 29);
    png += std::string(4, '\0');
    // PNG is stored with the Bitmap kind, and the extension's case does not matter.
    EXPECT_EQ(loadEditorPicture(write("small.PNG", png)).Kind, GraphicKind::Bitmap);

    // A header claiming a bitmap far beyond any page, and bytes of no known kind.
    const std::string huge =
        bitmapFile(1, 1).replace(18, 8, std::string("\x40\x42\x0F\0\x40\x42\x0F\0", 8));
    EXPECT_THROW(loadEditorPicture(write("huge.bmp", huge)), Error);
    EXPECT_THROW(loadEditorPicture(write("text.jpg", "just text")), Error);
    // The extension decides the kind: valid bitmap bytes under .gif are refused.
    EXPECT_THROW(loadEditorPicture(write("picture.gif", bitmap)), Error); // no such kind here
    EXPECT_THROW(loadEditorPicture((folder / "missing.bmp").string()), Error);
    // Pasting checks the bytes too and refuses anything that is not a picture.
    EXPECT_THROW(pastedPicture("just text"), Error);
    EXPECT_EQ(pastedPicture(bitmap).Kind, GraphicKind::Bitmap);
    fs::remove_all(folder);
}

TEST_F(DesignerTest, PictureLandsInTheObjectAndUndoTakesItBack)
{
    auto& p = static_cast<TnqPictureView&>(add(otPicture, 0, 0, 80, 80));
    doc->Select(p);
    const TnqPicture picture{GraphicKind::Bitmap, bitmapFile(2, 2)};
    ASSERT_TRUE(applyPicture(*doc, p, picture));
    EXPECT_EQ(p.Picture, picture);
    ASSERT_TRUE(doc->Undo());
    // Undo returns the object to its empty picture; it is read through the page because undo
    // rebuilds objects.
    EXPECT_TRUE(static_cast<TnqPictureView&>(*page().Objects[0]).Picture.empty());

    auto& locked = static_cast<TnqPictureView&>(*page().Objects[0]);
    locked.Restrictions = nqrfDontEditContents;
    // Locked contents refuse the picture and leave the object empty.
    EXPECT_FALSE(applyPicture(*doc, locked, picture));
    EXPECT_TRUE(locked.Picture.empty());
}

TEST(DisplayFormatChoice, OpensOnTheWordsCategoryAndKindWithItsFields)
{
    struct Case {
        int32_t code;
        int category, kind;
        const char* decimals;
        const char* separator;
        const char* pattern;
    };
    // The word holds category, kind, decimals and separator from the high byte to the low.
    // Decimals and separator show only for category 1, and the pattern (the constructor's second
    // argument) shows only for kind 4.
    const Case cases[] = {
        {512 + '.', 0, 0, "", "", ""},               // a new text object
        {0x01010200 + '.', 1, 1, "2", ".", ""},      // fixed, 2 places
        {0x01040000 + ',', 1, 4, "0", ",", "#,##0"}, // custom number
        {0x01000300, 1, 0, "3", "", ""},             // separator code 0 shows nothing
        {0x02040000, 2, 4, "", "", "#,##0"},         // custom date: its pattern
        {0x03020000, 3, 2, "", "", ""},
        {0x07000000, 0, 0, "", "", ""}, // an unused category opens on text
        {0x04090000, 4, 0, "", "", ""}, // an undefined kind opens on the first
    };
    for (const Case& c : cases) {
        // Out-of-range categories and kinds open on entry 0 rather than failing.
        const DisplayFormatChoice choice(c.code, "#,##0");
        EXPECT_EQ(choice.Category(), c.category) << std::hex << c.code;
        EXPECT_EQ(choice.Kind(), c.kind) << std::hex << c.code;
        EXPECT_EQ(choice.Decimals, c.decimals) << std::hex << c.code;
        EXPECT_EQ(choice.Separator, c.separator) << std::hex << c.code;
        EXPECT_EQ(choice.Pattern, c.pattern) << std::hex << c.code;
        EXPECT_EQ(choice.NumberFieldsEnabled(), c.category == 1);
        EXPECT_EQ(choice.PatternEnabled(), c.kind == 4);
    }
    // The text category has one kind only; every other category has the custom kind at index 4.
    EXPECT_EQ(DisplayFormatChoice::KindSamples(0).size(), 1u);
    for (int category = 1; category < DisplayFormatChoice::kCategories; ++category)
        EXPECT_STREQ(DisplayFormatChoice::KindSamples(category)[4], "自定义");
}

TEST(DisplayFormatChoice, ConfirmBuildsTheWordFromTheChoices)
{
    DisplayFormatChoice choice(0x01010200 + '.', "0.00");
    choice.ChooseCategory(2);
    EXPECT_EQ(choice.Kind(), 0);
    EXPECT_EQ(choice.Decimals, "");
    // Fields disabled: no decimals and the comma; the pattern is kept as it was.
    EXPECT_EQ(choice.FormatCode(), 0x02000000 + ',');
    EXPECT_EQ(choice.FormatString(), "0.00");
    // Choosing the custom kind fills the pattern from the current format string.
    choice.ChooseKind(4);
    EXPECT_EQ(choice.Pattern, "0.00");
    choice.Pattern = "yyyy-mm-dd";
    EXPECT_EQ(choice.FormatCode(), 0x02040000 + ',');
    EXPECT_EQ(choice.FormatString(), "yyyy-mm-dd");

    // Returning to numbers restores decimals and separator from the word the choice was built
    // with, not blanks.
    choice.ChooseCategory(1); // back to number: the word's own decimals and separator
    EXPECT_EQ(choice.Decimals, "2");
    EXPECT_EQ(choice.Separator, ".");
    choice.ChooseKind(3);
    struct Case {
        const char* decimals;
        const char* separator;
        int32_t expected;
    };
    // Decimals are trimmed. Text that is not a number or is negative gives 0, and large values
    // clamp to 0xFF. An empty separator, or one longer than a single byte, becomes ','.
    const Case cases[] = {
        {"3", ",", 0x01030300 + ','},
        {" 4 ", "-", 0x01030400 + '-'},
        {"", "", 0x01030000 + ','},
        {"abc", ".", 0x01030000 + '.'},
        {"-2", ".", 0x01030000 + '.'},          // no negative decimals
        {"999", ".", 0x0103FF00 + '.'},         // one byte of the word, never the kind's
        {"99999999999", ".", 0x0103FF00 + '.'}, // beyond an int
        {"2", "\xA3\xAC", 0x01030200 + ','},    // a double-byte comma is no separator code
    };
    for (const Case& c : cases) {
        choice.Decimals = c.decimals;
        choice.Separator = c.separator;
        EXPECT_EQ(choice.FormatCode(), c.expected) << c.decimals << " / " << c.separator;
    }
    // Out-of-range categories and kinds are ignored, keeping the current choice.
    choice.ChooseCategory(9); // no such category: nothing changes
    EXPECT_EQ(choice.Category(), 1);
    choice.ChooseKind(5);
    EXPECT_EQ(choice.Kind(), 3);
}

TEST_F(DesignerTest, DisplayFormatAndFontGoToTheSelectedTextsThatMayChange)
{
    auto& a = asMemo(memo(0, 0, 40, 18));
    auto& locked = asMemo(memo(50, 0, 40, 18));
    TnqView& picture = add(otPicture, 100, 0, 40, 40);
    locked.Restrictions = nqrfDontModify;
    const int32_t lockedCode = locked.FormatCode;
    doc->SelectAll();

    ASSERT_TRUE(applyDisplayFormat(*doc, 0x02040000 + ',', "yyyy"));
    EXPECT_EQ(a.FormatCode, 0x02040000 + ',');
    EXPECT_EQ(a.FormatString, "yyyy");
    // The locked text keeps its format word.
    EXPECT_EQ(locked.FormatCode, lockedCode);

    a.Font.Name = "Courier New";
    // The picture has no font, so the locked text, the last text in the list, is the source.
    EXPECT_EQ(fontSource(*doc, nullptr)->Name, "Arial"); // the topmost text: the locked one
    EXPECT_EQ(fontSource(*doc, &a)->Name, "Courier New");
    // A non-text object falls back to the topmost selected text.
    EXPECT_EQ(fontSource(*doc, &picture)->Name, "Arial"); // no font of its own
    TnqFont font;
    font.Name = "宋体";
    font.Size = 14;
    font.Style = fsBold;
    ASSERT_TRUE(applyFont(*doc, font));
    EXPECT_EQ(a.Font, font);
    EXPECT_EQ(locked.Font.Name, "Arial");
    // Each apply made its own entry, and the two undo in reverse order.
    EXPECT_EQ(doc->UndoList().Count(), 2u);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(asMemo(*page().Objects[0]).Font.Name, "Courier New");
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(asMemo(*page().Objects[0]).FormatString, "");

    // With only the picture selected, there is no font source and neither edit applies.
    doc->Select(*page().Objects[2]);
    EXPECT_FALSE(fontSource(*doc, nullptr).has_value());
    EXPECT_FALSE(applyFont(*doc, font));
    EXPECT_FALSE(applyDisplayFormat(*doc, 0, ""));
}
