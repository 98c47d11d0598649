/*
 * Checks how a text object's frame, background, clip region and band alignment come out, mostly by
 * drawing onto the fixture's recording canvas and reading back the lines, fills and pens in call
 * order. Every test builds its box through frame(), at left 10 and top 20, 100 wide and 50 high,
 * so the right edge is 110 and the bottom 70 in the expected coordinates. The engine's document
 * mode is shared global state: tests switch it to printing with printing() or set it per case,
 * because scaling, fills and corner marks differ between printing and designing. ApplyBandAlign
 * also needs the active page, or in printing the active band, set in the engine state first.
 */
#include "drawing_fixture.h"
#include "engine/model/band.h"
#include "engine/model/band_view.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"

using namespace nq;
using platform::PenStyle;
using platform::recorded::FillRect;
using platform::recorded::Line;

using FrameDrawing = DrawingTest;

namespace {

// Sets the box every frame test starts from. The frame type bits, the frame width and the pen
// style come from the caller, with a solid pen when no style is given.
void frame(TnqMemoView& memo, uint16_t frameTyp, float frameWidth, uint16_t frameStyle = psSolid)
{
    memo.Left = 10;
    memo.Top = 20;
    memo.Width = 100;
    memo.Height = 50;
    memo.FrameTyp = frameTyp;
    memo.FrameWidth = frameWidth;
    memo.FrameStyle = frameStyle;
}

} // namespace

// In the table, scale 2 with offset (5, 7) gives left 10 * 2 + 5 = 25 and top 20 * 2 + 7 = 47,
// with the size doubled to 200 by 100. The drawing rectangle then starts at 27 and 49 only when
// the left and top sides are framed; the right-and-bottom case keeps 25 and 47.
TEST_F(FrameDrawing, ScalingConvertsGeometryGapsAndTheDrawingRectangle)
{
    struct Case {
        const char* what;
        bool printing;
        uint16_t frameTyp;
        float frameWidth;
        double scale;
        int offsetX, offsetY;
        TnqRect drawRect;
        int left, top, width, height, gapX, gapY;
    };
    const Case cases[] = {
        {"framed, width 1, scale 1",
         true,
         15,
         1,
         1.0,
         0,
         0,
         {10, 20, 111, 71},
         10,
         20,
         100,
         50,
         2,
         1},
        {"no frame lines", true, 0, 1, 1.0, 0, 0, {10, 20, 111, 71}, 10, 20, 100, 50, 2, 1},
        {"scale 2 with offset, width 2",
         true,
         15,
         2,
         2.0,
         5,
         7,
         {27, 49, 224, 146},
         25,
         47,
         200,
         100,
         6,
         3},
        {"right and bottom only, scale 2",
         true,
         3,
         2,
         2.0,
         5,
         7,
         {25, 47, 224, 146},
         25,
         47,
         200,
         100,
         6,
         3},
        // While designing the scale and offset are reset to 1 and 0.
        {"designing ignores the scale",
         false,
         15,
         2,
         2.0,
         5,
         7,
         {10, 20, 110, 70},
         10,
         20,
         100,
         50,
         3,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mode is set on each pass, since the last case expects designing to drop the scale
        // and offset and keep the unscaled box.
        engineState().DocumentMode =
            c.printing ? DocumentModeKind::Printing : DocumentModeKind::Designing;
        TnqMemoView memo;
        frame(memo, c.frameTyp, c.frameWidth);
        memo.DrawScaleX = memo.DrawScaleY = c.scale;
        memo.DrawOffsetX = c.offsetX;
        memo.DrawOffsetY = c.offsetY;
        // ScaleForDrawing writes the scaled values over Left, Top, Width, Height and the gaps of
        // the object itself, not into a copy.
        memo.ScaleForDrawing();
        EXPECT_EQ(memo.DrawRect, c.drawRect);
        EXPECT_EQ(memo.Left, c.left);
        EXPECT_EQ(memo.Top, c.top);
        EXPECT_EQ(memo.Width, c.width);
        EXPECT_EQ(memo.Height, c.height);
        EXPECT_EQ(memo.GapX, c.gapX);
        EXPECT_EQ(memo.GapY, c.gapY);
        // Whatever the case did, RestoreGeometry must bring back the designed box, the gaps of 2
        // and 1 and the frame width, so the checks after it use the same constants for every case.
        memo.RestoreGeometry();
        EXPECT_EQ(memo.Left, 10);
        EXPECT_EQ(memo.Width, 100);
        EXPECT_EQ(memo.GapX, 2);
        EXPECT_EQ(memo.GapY, 1);
        EXPECT_FLOAT_EQ(memo.FrameWidth, c.frameWidth);
    }
}

// Frame type 15 gives four lines, in the order right, left, bottom, top. Each uses the frame
// colour at the frame width of 2.
TEST_F(FrameDrawing, SolidFrameDrawsRightLeftBottomTopWithTheWidePen)
{
    printing();
    TnqMemoView memo;
    frame(memo, 15, 2);
    memo.FrameColor = 0x0000FF;
    memo.Draw(*canvas);
    const auto lines = linesWithPens();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].first, lineOf(110, 20, 110, 70));
    EXPECT_EQ(lines[1].first, lineOf(10, 20, 10, 70));
    EXPECT_EQ(lines[2].first, lineOf(10, 70, 110, 70));
    EXPECT_EQ(lines[3].first, lineOf(10, 20, 110, 20));
    for (const auto& [line, pen] : lines)
        EXPECT_EQ(pen, (platform::Pen{0x0000FF, 2, PenStyle::Solid}));
}

// A double frame turns each framed side into three lines one pixel apart: the outer two in thin
// black, the middle one in the fill colour.
TEST_F(FrameDrawing, DoubleFrameIsThreeLinesTheMiddleInTheFillColour)
{
    printing();
    TnqMemoView memo;
    frame(memo, nqftTop | nqftLeft, 1, psDouble);
    memo.FillColor = 0x00FF00;
    memo.Draw(*canvas);
    const auto lines = linesWithPens();
    ASSERT_EQ(lines.size(), 6u);
    // The left line: shifted left, itself, shifted right.
    EXPECT_EQ(lines[0].first, lineOf(9, 20, 9, 70));
    EXPECT_EQ(lines[1].first, lineOf(10, 20, 10, 70));
    EXPECT_EQ(lines[2].first, lineOf(11, 20, 11, 70));
    // The top line: above, itself, below.
    EXPECT_EQ(lines[3].first, lineOf(10, 19, 110, 19));
    EXPECT_EQ(lines[4].first, lineOf(10, 20, 110, 20));
    EXPECT_EQ(lines[5].first, lineOf(10, 21, 110, 21));
    for (int i : {0, 2, 3, 5})
        EXPECT_EQ(lines[size_t(i)].second, (platform::Pen{platform::clBlack, 1, PenStyle::Solid}));
    for (int i : {1, 4})
        EXPECT_EQ(lines[size_t(i)].second.color, 0x00FF00u);
}

// A dotted width of 3 becomes three one-pixel dotted lines at offsets -1, 0 and +1 from each side,
// not one wide dotted pen.
TEST_F(FrameDrawing, DottedFrameOfWidthThreeIsThreeThinDottedLines)
{
    printing();
    TnqMemoView memo;
    frame(memo, nqftLeft | nqftBottom, 3, psDot);
    memo.Draw(*canvas);
    const auto lines = linesWithPens();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].first, lineOf(9, 20, 9, 70));
    EXPECT_EQ(lines[1].first, lineOf(10, 20, 10, 70));
    EXPECT_EQ(lines[2].first, lineOf(11, 20, 11, 70));
    EXPECT_EQ(lines[3].first, lineOf(10, 69, 110, 69));
    EXPECT_EQ(lines[4].first, lineOf(10, 70, 110, 70));
    EXPECT_EQ(lines[5].first, lineOf(10, 71, 110, 71));
    for (const auto& [line, pen] : lines)
        EXPECT_EQ(pen, (platform::Pen{platform::clBlack, 1, PenStyle::Dot}));
}

// A width below 1 still yields exactly one line, drawn with the dashed style.
TEST_F(FrameDrawing, ThinDashedFrameStillDrawsOneLine)
{
    printing();
    TnqMemoView memo;
    frame(memo, nqftTop, 0.5f, psDash);
    memo.Draw(*canvas);
    const auto lines = linesWithPens();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, lineOf(10, 20, 110, 20));
    EXPECT_EQ(lines[0].second.style, PenStyle::Dash);
}

// A damaged width of two million on a 100 x 20 box once drew two million thin lines a
// side: only the lines on the 1000 x 1000 canvas are drawn, and no pen is wider than
// one that covers it (4096 at least).
TEST_F(FrameDrawing, WidthBeyondThePageCostsNoMoreThanThePage)
{
    printing();
    for (uint16_t style : {psDash, psDot, psSolid, psDouble}) {
        // A fresh canvas on each pass, so the recording holds only the lines drawn with this
        // style.
        canvas = std::make_unique<platform::RecordingCanvas>(reference, platform::Size{1000, 1000});
        TnqMemoView memo;
        frame(memo, nqftLeft | nqftTop | nqftRight | nqftBottom, 2'000'000, style);
        // The box is only 20 high here, far smaller than the frame width.
        memo.Height = 20;
        memo.Draw(*canvas);
        const auto lines = linesWithPens();
        // Dashed and dotted frames draw one thin line per pixel. These are clipped to offsets -1
        // through 1001, so 1003 lines for each of the four sides.
        if (style == psDash || style == psDot) {
            // Each side: the lines at -1 to 1001 across it.
            EXPECT_EQ(lines.size(), 4u * 1003) << style;
            for (const auto& [line, pen] : lines)
                EXPECT_EQ(pen.width, 1);
        } else {
            // Solid frames keep one line a side and double frames three, but their pen width is
            // capped at 4096.
            EXPECT_EQ(lines.size(), style == psDouble ? 12u : 4u) << style;
            for (const auto& [line, pen] : lines)
                EXPECT_EQ(pen.width, 4096) << style;
        }
    }
}

// Each diagonal starts at the top-left corner (10, 20). The full one ends at the bottom-right
// (110, 70), one half at the bottom middle (60, 70) and the other at the right middle (110, 45).
TEST_F(FrameDrawing, DiagonalsRunFromTheTopLeftCorner)
{
    printing();
    TnqMemoView memo;
    frame(memo, nqftDiagonal | nqftDiagonalHalves, 1);
    memo.Draw(*canvas);
    const auto lines = recorded<Line>();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], lineOf(10, 20, 110, 70));
    EXPECT_EQ(lines[1], lineOf(10, 20, 60, 70));
    EXPECT_EQ(lines[2], lineOf(10, 20, 110, 45));
}

// With no printing() call, designing marks each corner with two short strokes: at the top left, 3
// down from 23 to 20, then 4 across from 10 to 14. The box is filled white, covering 10..111 by
// 20..71, even without a fill colour.
TEST_F(FrameDrawing, DesigningMarksTheCornersAndFillsClNoneWhite)
{
    TnqMemoView memo;
    frame(memo, 0, 1);
    memo.Draw(*canvas);
    const auto lines = recorded<Line>();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], lineOf(10, 23, 10, 20));
    EXPECT_EQ(lines[1], lineOf(10, 20, 14, 20));
    EXPECT_EQ(lines[7], lineOf(110, 70, 110, 66));
    const auto fills = recorded<FillRect>();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect, (platform::Rect{10, 20, 111, 71}));
    const auto brushes = recorded<platform::recorded::SetBrush>();
    ASSERT_FALSE(brushes.empty());
    EXPECT_EQ(brushes.front().color, platform::clWhite);
}

// While printing, a box with no frame and no fill colour draws nothing at all.
TEST_F(FrameDrawing, PrintingFillsOnlyAColourAndDrawsNoMarks)
{
    printing();
    TnqMemoView memo;
    frame(memo, 0, 1);
    memo.Draw(*canvas);
    EXPECT_TRUE(recorded<FillRect>().empty());
    EXPECT_TRUE(recorded<Line>().empty());

    // The second Draw records onto the same canvas, so the single fill found proves the first Draw
    // made none. At scale 2 the fill covers (20, 40) to (220, 140), the unframed box doubled.
    memo.FillColor = 0x123456;
    memo.DrawScaleX = memo.DrawScaleY = 2.0;
    memo.Draw(*canvas);
    const auto fills = recorded<FillRect>();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect, (platform::Rect{20, 40, 220, 140}));
}

TEST_F(FrameDrawing, SuppressedDrawingSkipsBackgroundAndFrame)
{
    printing();
    // With SuppressDrawing set, the fill colour and the four frame lines are both skipped.
    engineState().SuppressDrawing = true;
    TnqMemoView memo;
    frame(memo, 15, 1);
    memo.FillColor = 0x123456;
    memo.Draw(*canvas);
    EXPECT_TRUE(recorded<FillRect>().empty());
    EXPECT_TRUE(recorded<Line>().empty());
}

TEST_F(FrameDrawing, ClipRegionCoversTheFrameLines)
{
    struct Case {
        uint16_t frameTyp;
        float frameWidth;
        uint16_t style;
        TnqRect region;
    };
    // Frame type 0 keeps the plain region whatever the width. A width of 4 pushes every side out
    // by 2, a double width of 2 pushes left and top out by 3, and framing only the right and top
    // widens just those two sides.
    const Case cases[] = {
        {15, 1, psSolid, {10, 20, 111, 71}},
        {0, 4, psSolid, {10, 20, 111, 71}},
        {15, 4, psSolid, {8, 18, 113, 73}},  // b = 2, a = round(1.5) = 2
        {15, 2, psDouble, {7, 17, 113, 73}}, // b = 3, a = round(2.5) = 2
        {nqftRight | nqftTop, 3, psSolid, {10, 18, 112, 71}},
    };
    for (const Case& c : cases) {
        TnqMemoView memo;
        frame(memo, c.frameTyp, c.frameWidth, c.style);
        EXPECT_EQ(memo.ClipRegion(false), c.region) << c.frameTyp << " " << c.frameWidth;
        const TnqRect extended = memo.ClipRegion(true);
        // Asking for the extended region adds 10 on every side of the normal one.
        EXPECT_EQ(extended, (TnqRect{c.region.Left - 10, c.region.Top - 10, c.region.Right + 10,
                                     c.region.Bottom + 10}));
    }
}

TEST_F(FrameDrawing, BandAlignmentPlacesObjectsOnThePrintBounds)
{
    TnqPage page;
    page.Margins = {20, 0, 30, 0};
    // The margins put the printable bounds at 20 and 770, so the area is 750 wide. The band spans
    // y 100 to 140.
    page.PrnInfo.SheetWidth = 800; // L = 20, Rb = 770
    auto& band =
        static_cast<TnqBandView&>(page.AddObject(std::make_unique<TnqBandView>(btMasterData)));
    band.Left = 0;
    band.Top = 100;
    band.Width = 800;
    band.Height = 40;
    // ApplyBandAlign finds the band through the active page, so the page must be active before the
    // cases run.
    engineState().ActivePage = &page;

    struct Case {
        uint8_t align;
        bool printing;
        int left, top, width;
    };
    // The cases work out from the 50-wide box: right is 770 - 50 = 720, center is 20 + (750 - 50)
    // / 2 = 370, and bottom is 100 + 40 - 10 = 130. Width alignment gives 750 while designing and
    // 749 while printing. Top and bottom alignment leave the top at 110 while printing.
    const Case cases[] = {
        {baNone, false, 300, 110, 50},   {baLeft, false, 20, 110, 50},
        {baRight, false, 720, 110, 50},  {baCenter, false, 370, 110, 50},
        {baWidth, false, 20, 110, 750},  {baWidth, true, 20, 110, 749},
        {baBottom, false, 300, 130, 50}, {baTop, false, 300, 100, 50},
        {baBottom, true, 300, 110, 50},  {baTop, true, 300, 110, 50},
    };
    for (const Case& c : cases) {
        engineState().DocumentMode =
            c.printing ? DocumentModeKind::Printing : DocumentModeKind::Designing;
        TnqMemoView memo;
        memo.Left = 300;
        memo.Top = 110;
        memo.Width = 50;
        memo.Height = 10;
        memo.BandAlign = c.align;
        memo.ApplyBandAlign();
        EXPECT_EQ(memo.Left, c.left) << int(c.align) << " printing " << c.printing;
        EXPECT_EQ(memo.Top, c.top) << int(c.align) << " printing " << c.printing;
        EXPECT_EQ(memo.Width, c.width) << int(c.align) << " printing " << c.printing;
    }
}

TEST_F(FrameDrawing, WidthAlignmentFollowsACrossBandWhileDesigning)
{
    TnqPage page;
    page.PrnInfo.SheetWidth = 800;
    auto& cross =
        static_cast<TnqBandView&>(page.AddObject(std::make_unique<TnqBandView>(btCrossData)));
    cross.Left = 200;
    cross.Top = 0;
    cross.Width = 60;
    cross.Height = 1000;
    engineState().ActivePage = &page;
    TnqMemoView memo;
    memo.Left = 210;
    memo.Top = 50;
    memo.Width = 20;
    memo.BandAlign = baWidth;
    memo.ApplyBandAlign();
    // While designing, width alignment takes the left edge and width of the cross band the object
    // lies in: 200 and 60.
    EXPECT_EQ(memo.Left, 200);
    EXPECT_EQ(memo.Width, 60);

    // Printing inside a band leaves the width to the build-time rule.
    engineState().DocumentMode = DocumentModeKind::Printing;
    TnqBand band;
    engineState().ActiveBand = &band;
    memo.Left = 210;
    memo.Width = 20;
    // With printing on and a band active, the object keeps its own left edge and width.
    memo.ApplyBandAlign();
    EXPECT_EQ(memo.Left, 210);
    EXPECT_EQ(memo.Width, 20);
}
