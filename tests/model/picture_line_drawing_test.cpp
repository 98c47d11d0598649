/*
 * Tests how picture, line and sub-report views draw onto a recording canvas, as set up by the
 * drawing fixture. Picture views fit their graphic by their stretch, keep-aspect and centre flags
 * and by the print scale. In design they show a mark when empty, and they fall back to a crossed
 * frame, plus a drawing error recorded once, when the graphic cannot be read. Line views snap to
 * horizontal or vertical when drawn, and expose the heights and clip regions the band engine uses.
 * After printing() the views draw as when printing; without it, as in the designer.
 */
#include "drawing_fixture.h"
#include "engine/core/binary_stream.h"
#include "engine/core/string_table.h"
#include "engine/model/line_view.h"
#include "engine/model/picture_icons.h"
#include "engine/model/picture_view.h"
#include "engine/model/subreport_view.h"

using namespace nq;
using platform::recorded::Bitmap;
using platform::recorded::Line;
using platform::recorded::TextOut;

using PictureDrawing = DrawingTest;
using LineDrawing = DrawingTest;

namespace {

// The headers of a bitmap file of that size; enough for fitting, nothing is decoded.
std::string bitmapHeader(int width, int height)
{
    // Writes a 14-byte file header followed by a 40-byte info header, 54 bytes in all. That is why
    // the file size and the pixel offset are both 54.
    ByteWriter w;
    w.writeBytes("BM");
    w.writeU32(54);
    w.writeU32(0);
    w.writeU32(54);
    w.writeU32(40);
    w.writeI32(width);
    w.writeI32(height);
    w.writeU16(1);
    w.writeU16(24);
    for (int i = 0; i < 6; ++i) // no compression, sizes, resolutions, colours
        w.writeU32(0);
    return w.take();
}

// The smallest Windows metafile that sent its converter round for ever: a placeable
// header, one META_STRETCHDIB whose bitmap header says its size is 0, META_EOF.
std::string stretchDibOfHeaderSizeZero()
{
    // The 130 bytes are a 22-byte placeable header, an 18-byte file header, one 84-byte record and
    // a 6-byte end record. The size in words written below, 54, counts everything after the
    // placeable header: (18 + 84 + 6) / 2.
    ByteWriter w;
    w.writeU32(0x9AC6CDD7); // placeable: key, handle, bounds 10 x 10, 96 per inch
    for (uint16_t v : {0, 0, 0, 10, 10, 96})
        w.writeU16(v);
    w.writeU32(0);
    // The four zero words drop out of the XOR, so only the two halves of the key, the two bounds
    // of 10 and the 96 remain.
    w.writeU16(0x9AC6 ^ 0xCDD7 ^ 10 ^ 10 ^ 96); // checksum of the ten words before it
    for (uint16_t v : {1, 9, 0x0300})           // type, header words, version
        w.writeU16(v);
    w.writeU32(54); // the whole file in words
    w.writeU16(0);  // no objects
    w.writeU32(42); // the largest record in words
    w.writeU16(0);
    w.writeU32(42); // META_STRETCHDIB: raster operation, colour use, source and target
    w.writeU16(0x0F43);
    w.writeU32(0x00CC0020);
    for (uint16_t v : {0, 4, 4, 0, 0, 10, 10, 0, 0})
        w.writeU16(v);
    // This zero size is what the drawing code must refuse. The test expects the refusal to come
    // back as a named error, not as a drawing.
    w.writeU32(0); // the bitmap header's size
    for (int32_t v : {4, 4})
        w.writeI32(v);
    w.writeU16(1);
    w.writeU16(24);
    w.writeBytes(std::string(40, '\0'));
    w.writeU32(3); // META_EOF
    w.writeU16(0);
    return w.take();
}

void setPicture(TnqPictureView& view, uint16_t flags, const std::string& data)
{
    // A 300 x 300 object lets each case below read its fit directly. The drawn area is 301 on each
    // side, because it includes the closing unit.
    view.Width = 300;
    view.Height = 300;
    view.Flags = flags;
    // The kind is always Bitmap here. The metafile test sets its kind again after this call.
    view.Picture = {GraphicKind::Bitmap, data};
}

} // namespace

TEST_F(PictureDrawing, PictureIsFittedByStretchKeepAspectAndCentre)
{
    printing();
    const std::string wide = bitmapHeader(100, 50);
    const std::string tall = bitmapHeader(50, 100);
    struct Case {
        const char* what;
        uint16_t flags;
        const std::string& data;
        platform::Rect target;
    };
    // Worked for the wide 100 x 50 image: keeping the aspect gives 301 x 150 (301 * 50 / 100 =
    // 150.5, which comes out as 150), and centring puts the top at 75. At natural size and
    // centred, the image starts at ((301 - 100) / 2, (301 - 50) / 2) = (100, 125). Centre alone
    // with stretch changes nothing, because the image already fills the object.
    const Case cases[] = {
        {"stretched", flPictStretched, wide, {0, 0, 301, 301}},
        {"keep aspect, wide", flPictStretched | flPictKeepAspect, wide, {0, 0, 301, 150}},
        {"keep aspect and centre, wide",
         flPictStretched | flPictKeepAspect | flPictCenter,
         wide,
         {0, 75, 301, 225}},
        {"keep aspect, tall", flPictStretched | flPictKeepAspect, tall, {0, 0, 150, 301}},
        {"keep aspect and centre, tall",
         flPictStretched | flPictKeepAspect | flPictCenter,
         tall,
         {75, 0, 225, 301}},
        {"centre without keep aspect", flPictStretched | flPictCenter, wide, {0, 0, 301, 301}},
        {"natural size", 0, wide, {0, 0, 100, 50}},
        {"natural size, centred", flPictCenter, wide, {100, 125, 200, 175}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new canvas, so recorded<Bitmap>() sees only that case's drawing.
        canvas = std::make_unique<platform::RecordingCanvas>(reference, platform::Size{1000, 1000});
        TnqPictureView view;
        setPicture(view, c.flags, c.data);
        view.Draw(*canvas);
        const auto bitmaps = recorded<Bitmap>();
        ASSERT_EQ(bitmaps.size(), 1u);
        EXPECT_EQ(bitmaps[0].target, c.target);
        // The canvas gets the stored bytes unchanged. The header only decides the fit.
        EXPECT_EQ(*bitmaps[0].image, c.data);
    }
}

TEST_F(PictureDrawing, NaturalSizeFollowsThePrintingScale)
{
    printing();
    TnqPictureView view;
    setPicture(view, flPictCenter, bitmapHeader(100, 50));
    // The object scales to 600 x 900 and the picture to 200 x 150. Centring gives (601 - 200) / 2
    // = 200 across and (901 - 150) / 2 = 375 down, and DrawOffsetX then moves the result 10 to the
    // right.
    view.DrawScaleX = 2.0;
    view.DrawScaleY = 3.0;
    view.DrawOffsetX = 10;
    view.Draw(*canvas);
    const auto bitmaps = recorded<Bitmap>();
    ASSERT_EQ(bitmaps.size(), 1u);
    // The object is 600 x 900 (plus the closing unit); the picture 200 x 150 in its middle.
    EXPECT_EQ(bitmaps[0].target, (platform::Rect{10 + 200, 375, 10 + 400, 525}));
}

TEST_F(PictureDrawing, EmptyPictureShowsItsMarkOnlyWhileDesigning)
{
    TnqPictureView view;
    view.Left = 40;
    view.Top = 30;
    view.Width = 120;
    view.Height = 60;
    // No printing() here, so the empty picture draws in design mode. The caption goes at (Left +
    // 20, Top + 3) and is clipped to the object plus its closing unit. The 16 x 16 icon sits at
    // (Left + 1, Top + 2).
    view.Draw(*canvas);
    const auto texts = recorded<TextOut>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, text(TextId::EmptyPictureCaption));
    EXPECT_EQ(texts[0].position, (platform::Point{60, 33}));
    EXPECT_EQ(texts[0].clip, (platform::Rect{40, 30, 161, 91}));
    const auto fonts = recorded<platform::recorded::SetFont>();
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(fonts.back().font, (platform::Font{"Arial", -11, 0, platform::clBlack, 0}));
    const auto bitmaps = recorded<Bitmap>();
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0].target, (platform::Rect{41, 32, 57, 48}));
    EXPECT_EQ(*bitmaps[0].image, emptyPictureIcon());

    printing();
    canvas = std::make_unique<platform::RecordingCanvas>(reference, platform::Size{1000, 1000});
    view.Draw(*canvas);
    // Once printing, an empty picture draws neither a caption nor an icon.
    EXPECT_TRUE(recorded<TextOut>().empty());
    EXPECT_TRUE(recorded<Bitmap>().empty());
}

TEST_F(PictureDrawing, UnreadableGraphicDrawsACrossedFrame)
{
    printing();
    TnqPictureView view;
    setPicture(view, flPictStretched, "not a picture");
    view.Draw(*canvas);
    // Bytes that do not parse draw no bitmap. Instead one frame covers the fitted area and two
    // lines cross it.
    EXPECT_TRUE(recorded<Bitmap>().empty());
    const auto frames = recorded<platform::recorded::Rectangle>();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rect, (platform::Rect{0, 0, 301, 301}));
    EXPECT_EQ(recorded<Line>().size(), 2u);
}

TEST_F(PictureDrawing, RefusedPictureIsACrossedFrameAndAnErrorNamingIt)
{
    printing();
    const std::string metafile = stretchDibOfHeaderSizeZero();
    // Checks that the builder produced the layout worked out above before the test relies on it.
    ASSERT_EQ(metafile.size(), 130u);
    TnqPictureView view;
    view.Name = "Logo";
    setPicture(view, flPictStretched, metafile);
    view.Picture.Kind = GraphicKind::Metafile;
    view.Draw(*canvas);
    view.Draw(*canvas); // drawn again, as a preview repaints: told once
    EXPECT_TRUE(recorded<Bitmap>().empty());
    // Both draws produce the crossed frame, giving two frames and four lines. The error list still
    // holds just one entry, named after the view.
    EXPECT_EQ(recorded<platform::recorded::Rectangle>().size(), 2u);
    EXPECT_EQ(recorded<Line>().size(), 4u);
    const std::vector<std::string>& errors = engineState().DrawingErrors;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Picture Logo is not drawn: the bitmap of record 1 of the Windows "
                         "metafile has a bitmap header of size 0");
}

TEST_F(PictureDrawing, BlobTypeChoosesTheGraphicKindAndNullEmptiesThePicture)
{
    struct Case {
        uint8_t blobType;
        GraphicKind kind;
    };
    // The stored numbering: btICO holds a metafile and btWMF an icon.
    const Case cases[] = {{btBMP, GraphicKind::Bitmap},
                          {btJPG, GraphicKind::Bitmap},
                          {btICO, GraphicKind::Metafile},
                          {btWMF, GraphicKind::Icon}};
    for (const Case& c : cases) {
        TnqPictureView view;
        view.BlobType = c.blobType;
        view.LoadFromBlob(std::string("bytes"));
        EXPECT_EQ(view.Picture.Kind, c.kind) << int(c.blobType);
        EXPECT_EQ(view.Picture.Data, "bytes");
        view.LoadFromBlob(std::nullopt);
        EXPECT_TRUE(view.Picture.empty());
        EXPECT_TRUE(view.Picture.Data.empty());
    }
}

TEST_F(LineDrawing, LineTurnsHorizontalOrVerticalAndKeepsThatShape)
{
    printing();
    struct Case {
        int width, height;
        uint16_t frameTyp;
        int keptWidth, keptHeight;
        Line drawn;
    };
    // A line is made horizontal when it is wider than it is tall, and vertical otherwise. The 20 x
    // 20 case shows that a tie goes vertical. Drawing stores the new shape back: the dropped side
    // becomes 0 and FrameTyp is set to match.
    const Case cases[] = {
        {200, 10, nqftTop, 200, 0, lineOf(30, 40, 230, 40)},
        {5, 80, nqftLeft, 0, 80, lineOf(30, 40, 30, 120)},
        {20, 20, nqftLeft, 0, 20, lineOf(30, 40, 30, 60)},
    };
    for (const Case& c : cases) {
        canvas = std::make_unique<platform::RecordingCanvas>(reference, platform::Size{1000, 1000});
        TnqLineView line;
        line.Left = 30;
        line.Top = 40;
        line.Width = c.width;
        line.Height = c.height;
        line.Draw(*canvas);
        EXPECT_EQ(line.FrameTyp, c.frameTyp);
        EXPECT_EQ(line.Width, c.keptWidth);
        EXPECT_EQ(line.Height, c.keptHeight);
        const auto lines = recorded<Line>();
        ASSERT_EQ(lines.size(), 1u) << c.width << "x" << c.height;
        EXPECT_EQ(lines[0], c.drawn);
    }
}

TEST_F(LineDrawing, DoubleLineDrawsThreeStrokes)
{
    printing();
    TnqLineView line;
    line.Left = 30;
    line.Top = 40;
    line.Width = 100;
    line.Height = 2;
    // A double line of width 2 strokes the middle at y = 40 and one line FrameWidth above and
    // below it, at 38 and 42.
    line.FrameWidth = 2;
    line.FrameStyle = psDouble;
    line.Draw(*canvas);
    const auto lines = recorded<Line>();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], lineOf(30, 38, 130, 38));
    EXPECT_EQ(lines[1], lineOf(30, 40, 130, 40));
    EXPECT_EQ(lines[2], lineOf(30, 42, 130, 42));
}

TEST_F(LineDrawing, HeightsForTheBandEngine)
{
    TnqLineView line;
    line.Height = 120;
    // Asking for the needed height also sets RemainingHeight to it. The first part a line needs on
    // a page is 1.
    EXPECT_EQ(line.NeededHeight(), 120);
    EXPECT_EQ(line.RemainingHeight, 120);
    EXPECT_EQ(line.FirstPartHeight(), 1);
    EXPECT_EQ(line.RestHeight(), 120);

    printing();
    ByteWriter page;
    // Writing the built line with a Height of 50 as part 2 takes those 50 from the 120 remaining,
    // which leaves 70 for the next page.
    line.Height = 50; // the part that fits on this page
    line.DrawPart = 2;
    line.WriteBuilt(page);
    EXPECT_EQ(line.RestHeight(), 70);
    EXPECT_GT(page.position(), 0u);
}

TEST_F(LineDrawing, ClipRegionWidensAcrossTheLine)
{
    struct Case {
        uint16_t frameTyp;
        float width;
        uint16_t style;
        TnqRect region;
    };
    // Against the bare 1-unit line at x 10, the region widens by d on the left and e on the right
    // (or above and below, for a top line). For width 3 that gives 10 - 1 = 9 and 11 + 1 = 12. For
    // the double line of width 2, 10 - 3 = 7 and 11 + 2 = 13.
    const Case cases[] = {
        {nqftLeft, 1, psSolid, {10, 20, 11, 121}},
        {nqftLeft, 3, psSolid, {9, 20, 12, 121}}, // d = 1, e = 1
        {nqftTop, 3, psSolid, {10, 19, 11, 122}},
        {nqftLeft, 2, psDouble, {7, 20, 13, 121}}, // d = 3, e = trunc(0 + 2) = 2
    };
    for (const Case& c : cases) {
        TnqLineView line;
        line.Left = 10;
        line.Top = 20;
        line.Height = 100;
        line.FrameTyp = c.frameTyp;
        line.FrameWidth = c.width;
        line.FrameStyle = c.style;
        EXPECT_EQ(line.ClipRegion(false), c.region) << c.frameTyp << " " << c.width;
        // With true, the left edge comes out 10 lower in every case, which here equals the
        // object's Left.
        EXPECT_EQ(line.ClipRegion(true).Left, c.region.Left - 10);
    }
}

class SubReportDrawing : public DrawingTest {};

// In the designer a sub-report object is a white box with a black frame and its name.
TEST_F(SubReportDrawing, AWhiteFramedBoxWithItsNameAtTheCorner)
{
    TnqSubReportView sub;
    sub.Name = "SubReport1";
    sub.Left = 10;
    sub.Top = 20;
    sub.Width = 100;
    sub.Height = 40;
    // Drawn in design mode. The box covers the object plus its closing unit, and the name goes 2
    // units in from the top-left corner.
    sub.Draw(*canvas);
    ASSERT_EQ(recorded<platform::recorded::Rectangle>().size(), 1u);
    EXPECT_EQ(recorded<platform::recorded::Rectangle>()[0].rect, (platform::Rect{10, 20, 111, 61}));
    const auto pens = recorded<platform::recorded::SetPen>();
    ASSERT_FALSE(pens.empty());
    EXPECT_EQ(pens.back().pen.color, platform::clBlack);
    EXPECT_EQ(pens.back().pen.width, 1);
    EXPECT_EQ(recorded<platform::recorded::SetBrush>().back().color, platform::clWhite);
    const auto fonts = recorded<platform::recorded::SetFont>();
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(fonts.back().font.name, "Arial");
    EXPECT_EQ(fonts.back().font.height, -11); // 8 points at 96 pixels an inch
    const auto texts = recorded<platform::recorded::TextOut>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "SubReport1");
    EXPECT_EQ(texts[0].position, (platform::Point{12, 22}));
}
