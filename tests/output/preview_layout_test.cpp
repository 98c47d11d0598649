/*
 * Tests the preview's geometry: the zoom each fitting mode gives, stepping through fixed zoom
 * percents, how many pages share a row, where each page rectangle lands with 10-pixel gaps and
 * margins, and the device rectangle a page prints into. The fixture tests then drive
 * TnqPreviewState over the pages in the fixture's store. It takes a zoom mode or a percent and
 * lays the pages out into each page's LayoutRect. It also tracks the current page from the
 * vertical scroll, and it answers keys, the wheel and hit tests.
 */
#include "engine/output/page_layout.h"
#include "output_fixture.h"

#include <cmath>

using namespace nq;
using namespace outputtest;

namespace {

// Page sizes in preview pixels at 100 %; every expected zoom below is built from them.
const TnqSheetSize kA4{758, 1071}; // virtual printer, portrait
const TnqSheetSize kA5{536, 758};

} // namespace

TEST(PreviewLayout, FittingModesGiveTheirZoom)
{
    // Page width leaves 10 pixels on each side: (800 - 20) / 758. One page fits the height the
    // same way, (600 - 20) / 1071, and two pages share the width with three gaps, (800 - 30) /
    // 1516.
    EXPECT_DOUBLE_EQ(ZoomForMode(pzPageWidth, 1.0, 800, 600, kA4), 780.0 / 758);
    EXPECT_DOUBLE_EQ(ZoomForMode(pzOnePage, 1.0, 800, 600, kA4), 580.0 / 1071);
    EXPECT_DOUBLE_EQ(ZoomForMode(pzTwoPages, 1.0, 800, 600, kA4), 770.0 / (2 * 758));
    EXPECT_DOUBLE_EQ(ZoomForMode(pzDefault, 0.75, 800, 600, kA4), 0.75);
    // A sheet without size leaves the zoom alone; a page area narrower than its margins
    // still zooms to something positive.
    EXPECT_DOUBLE_EQ(ZoomForMode(pzPageWidth, 0.5, 800, 600, {}), 0.5);
    EXPECT_GT(ZoomForMode(pzPageWidth, 1.0, 10, 600, kA4), 0.0);
}

TEST(PreviewLayout, WholePageFitsBothHeightAndWidth)
{
    const TnqSheetSize landscape{869, 505}; // 241 x 140 mm
    struct Case {
        int width;
        int height;
        TnqSheetSize sheet;
        double zoom;
    };
    // One page takes the smaller of the width fit and the height fit. For A4 in 800 x 600, 580 /
    // 1071 ≈ 0.54 beats 780 / 758 ≈ 1.03, and for the strip 1580 / 3000 ≈ 0.53 beats 980 / 500.
    const Case cases[] = {
        {800, 600, kA4, 580.0 / 1071},            // the height is tighter
        {800, 1600, kA4, 780.0 / 758},            // a tall view: the width is
        {1600, 1000, landscape, 1580.0 / 869},    // a wide report on a wide screen
        {1600, 1000, {3000, 500}, 1580.0 / 3000}, // a strip
    };
    for (const Case& c : cases) {
        const double zoom = ZoomForMode(pzOnePage, 1.0, c.width, c.height, c.sheet);
        EXPECT_DOUBLE_EQ(zoom, c.zoom) << c.width << "x" << c.height;
        // The whole page is in view: nothing to scroll either way.
        const TnqPageLayout layout = LayoutPages({c.sheet}, zoom, pzOnePage, c.width, c.height);
        EXPECT_LE(layout.Rects[0].Right, c.width - 10);
        EXPECT_LE(layout.Rects[0].Bottom, c.height - 10);
        EXPECT_EQ(layout.ScrollMaxX, 0);
        EXPECT_EQ(layout.ScrollMaxY, 0);
    }
}

TEST(PreviewLayout, ZoomStepsGoToTheNextStepEitherWay)
{
    struct Case {
        double zoom;
        int direction;
        int percent;
    };
    // A zoom between steps moves to the next step in the asked direction, so 1.03 goes up to 125
    // or down to 100. The ends hold at 10 and 400, and a zoom outside them, such as 0.05 or 6.0,
    // comes back to the nearer end.
    const Case cases[] = {
        {1.0, 1, 125}, {1.0, -1, 75}, {0.75, 1, 100}, {1.03, 1, 125}, {1.03, -1, 100},
        {0.1, -1, 10}, {4.0, 1, 400}, {0.05, 1, 10},  {6.0, -1, 400}, {0.249, 1, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextZoomPercent(c.zoom, c.direction), c.percent) << c.zoom << " " << c.direction;
}

TEST(PreviewLayout, CountsPagesPerRowRowByRow)
{
    const std::vector<TnqSheetSize> four(4, kA4);
    // 10 + 379 + 10 + 379 + 10 = 788: two fit in 800 at 50 %, a third does not.
    EXPECT_EQ(PagesPerRow(four, 0.5, pzDefault, 800), 2);
    // At 20 % a page is 152 wide, and 10 + 4 × 162 = 658 fits all four. At 200 % the 1516-wide
    // page overflows, yet a row still holds one. The two fitting modes fix the count at 2 and 1
    // whatever the zoom.
    EXPECT_EQ(PagesPerRow(four, 0.2, pzDefault, 800), 4);
    EXPECT_EQ(PagesPerRow(four, 2.0, pzDefault, 800), 1);
    EXPECT_EQ(PagesPerRow(four, 0.1, pzTwoPages, 800), 2);
    EXPECT_EQ(PagesPerRow(four, 0.1, pzOnePage, 800), 1);
    // Rows are counted one after another; the page that did not fit is not counted in
    // the row that follows: A4 + A5 fit, then one A5 alone.
    EXPECT_EQ(PagesPerRow({kA4, kA5, kA5, kA5}, 0.5, pzDefault, 900), 2);
    // The first row holds the two A4 pages (788 pixels). The next row takes three A5 pages, since
    // 10 + 3 × 278 = 844 ≤ 860 while a fourth would need 1122, and 3 is what comes back.
    EXPECT_EQ(PagesPerRow({kA4, kA4, kA5, kA5, kA5, kA5}, 0.5, pzDefault, 860), 3);
}

TEST(PreviewLayout, PlacesPagesInRowsAndCentresALonePage)
{
    // Two pages per row even where a third would fit.
    TnqPageLayout two = LayoutPages(std::vector<TnqSheetSize>(3, kA4), 0.2, pzTwoPages, 1000, 500);
    ASSERT_EQ(two.Rects.size(), 3u);
    // Sizes round to the nearest pixel: 151.6 becomes 152 and 214.2 becomes 214.
    const int w = int(std::nearbyint(758 * 0.2));  // 152
    const int h = int(std::nearbyint(1071 * 0.2)); // 214
    EXPECT_EQ(two.Rects[0], (TnqRect{10, 10, 10 + w, 10 + h}));
    EXPECT_EQ(two.Rects[1], (TnqRect{20 + w, 10, 20 + 2 * w, 10 + h}));
    EXPECT_EQ(two.Rects[2], (TnqRect{10, 20 + h, 10 + w, 20 + 2 * h}));
    EXPECT_EQ(two.ScrollMaxX, 0);
    EXPECT_EQ(two.ScrollMaxY, 0); // 20 + 2h = 448 fits in 500

    // A single narrow page at 50 % is centred.
    TnqPageLayout one = LayoutPages({kA4}, 0.5, pzDefault, 1000, 400);
    // (1000 - 379) / 2 = 310. The vertical range is the page's bottom at 546, plus a 10-pixel
    // margin, less the 400-pixel view: 156.
    EXPECT_EQ(one.Rects[0].Left, (1000 - 379) / 2);
    EXPECT_EQ(one.Rects[0].Top, 10);
    EXPECT_EQ(one.ScrollMaxY, (10 + 536 - 400) + 10);

    // Wider than the view: from x = 10, scrolled to its right edge plus 10.
    TnqPageLayout wide = LayoutPages({kA4}, 2.0, pzDefault, 800, 600);
    EXPECT_EQ(wide.Rects[0].Left, 10);
    // At 200 % the page is 2 × 758 = 1516 wide, so the horizontal range is 10 + 1516 + 10 - 800 =
    // 736.
    EXPECT_EQ(wide.ScrollMaxX, (10 + 1516 - 800) + 10);
}

TEST(PreviewLayout, PrintTargetCoversTheSheetOrTheAreaInsideTheMargins)
{
    TnqPreparedPage page;
    page.Metrics.SheetWidthDev = 4960;
    page.Metrics.SheetHeightDev = 7016;
    page.Metrics.OffsetXDev = 100;
    page.Metrics.OffsetYDev = 120;
    page.Metrics.AreaWidthDev = 4760;
    page.Metrics.AreaHeightDev = 6776;
    page.Metrics.AreaWidth = 727;
    page.Metrics.AreaHeight = 1035;
    page.MarginsUsed = 1;
    // With the margins in use, the target is the whole sheet in the printable area's coordinates.
    // The offsets turn negative, and the far edges are the sheet size less the offset: 4960 - 100
    // and 7016 - 120.
    EXPECT_EQ(PagePrintTarget(page), (platform::Rect{-100, -120, 4860, 6896}));

    page.MarginsUsed = 0;
    page.Margins = {36, 18, 36, 18};
    // Without them, the margins in page units scale by device area over page area: 36 × 4760 / 727
    // ≈ 235.7 rounds to 236, and 18 × 6776 / 1035 ≈ 117.8 rounds to 118. The equal opposite
    // margins inset the far edges by the same amounts.
    const int left = int(std::nearbyint(36.0 * 4760 / 727));
    const int top = int(std::nearbyint(18.0 * 6776 / 1035));
    EXPECT_EQ(PagePrintTarget(page), (platform::Rect{left, top, 4760 - left, 6776 - top}));
}

using PreviewState = OutputTest;

TEST_F(PreviewState, PageWidthZoomOfAnA4PageIn800Pixels)
{
    addNumberedPages(3);
    TnqPreviewState state;
    state.Pages = &store();
    state.SetViewSize(800, 600);
    state.ChooseZoomMode(pzPageWidth);
    EXPECT_DOUBLE_EQ(state.Zoom, 780.0 / 758);
    EXPECT_EQ(state.ZoomCaption(), "103%");
    // 103 % is no fixed step, so no percent is checked. The page spans 10 to 790, its 780-pixel
    // fit width.
    EXPECT_EQ(state.CheckedPercent(), 0);
    EXPECT_EQ(store()[0].LayoutRect.Left, 10);
    EXPECT_EQ(store()[0].LayoutRect.Right, 790);

    state.ChooseZoomPercent(75);
    EXPECT_EQ(state.ZoomMode, pzDefault);
    EXPECT_EQ(state.ZoomCaption(), "75%");
    EXPECT_EQ(state.CheckedPercent(), 75);
}

TEST_F(PreviewState, TheZoomCarriesOverToTheNextPreview)
{
    addNumberedPages(2);
    TnqPreviewState first;
    first.Pages = &store();
    first.SetViewSize(800, 600);
    first.ChooseZoomPercent(50);

    TnqPreviewState next;
    next.Pages = &store();
    next.SetViewSize(800, 600);
    // ResetView(true) takes the zoom last chosen by any preview state. A fitting mode is kept as
    // the mode, and its zoom is worked out again for this view, as the later switch to pzOnePage
    // shows.
    next.ResetView(true);
    EXPECT_DOUBLE_EQ(next.Zoom, 0.5);
    EXPECT_EQ(next.ZoomMode, pzDefault);

    first.ChooseZoomMode(pzOnePage);
    next.ResetView(true);
    EXPECT_EQ(next.ZoomMode, pzOnePage);
    EXPECT_DOUBLE_EQ(next.Zoom, 580.0 / 1071);
}

TEST_F(PreviewState, PagingAndTheLabel)
{
    addNumberedPages(12);
    TnqPreviewState state;
    state.Pages = &store();
    state.SetViewSize(800, 600);
    state.ResetView(true);
    EXPECT_EQ(state.PageLabel(), "\xD2\xB3 1/12"); // 页 1/12

    state.NextPage();
    state.NextPage();
    EXPECT_EQ(state.CurrentPage, 3);
    EXPECT_EQ(state.PageLabel(), "\xD2\xB3 3/12");
    // Going to a page scrolls so that its top sits 10 pixels below the top of the view.
    EXPECT_EQ(state.ScrollY(), store()[2].LayoutRect.Top - 10);

    state.PriorPage();
    EXPECT_EQ(state.CurrentPage, 2);
    state.FirstPage();
    // Prior on the first page, and Next on the last, leave the current page where it is.
    state.PriorPage();
    EXPECT_EQ(state.CurrentPage, 1);
    EXPECT_EQ(state.ScrollY(), 0);
    state.LastPage();
    state.NextPage();
    EXPECT_EQ(state.CurrentPage, 12);
    EXPECT_EQ(state.ScrollY(), store()[11].LayoutRect.Top - 10);
}

TEST_F(PreviewState, ScrollingPastTheLineBelowTheTopChangesThePage)
{
    addNumberedPages(3);
    TnqPreviewState state;
    state.Pages = &store();
    state.SetViewSize(800, 600);
    state.ResetView(true); // 100 %: pages 1071 high, one per row
    const int secondTop = store()[1].LayoutRect.Top;
    // The current page changes exactly when the scroll reaches 10 pixels above the next page's
    // top, and SetScrollY reports whether it did.
    EXPECT_FALSE(state.SetScrollY(secondTop - 11));
    EXPECT_EQ(state.CurrentPage, 1);
    EXPECT_TRUE(state.SetScrollY(secondTop - 10));
    EXPECT_EQ(state.CurrentPage, 2);
    EXPECT_EQ(state.PageLabel(), "\xD2\xB3 2/3");

    // Each wheel notch moves 10 pixels. Going 30 pixels up puts that line back above page 2's top,
    // so page 1 is current again.
    state.Wheel(3, 1); // up 30 pixels
    EXPECT_EQ(state.ScrollY(), secondTop - 40);
    EXPECT_EQ(state.CurrentPage, 1);
}

TEST_F(PreviewState, KeysMoveAsTheyShould)
{
    addNumberedPages(5);
    TnqPreviewState state;
    state.Pages = &store();
    state.SetViewSize(600, 500);
    state.ChooseZoomPercent(100); // wider than the view: both bars scroll
    using Key = TnqPreviewKey;
    using Command = TnqPreviewCommand;
    // The last two HandleKey flags gate Ctrl+P and Ctrl+E, as the end of the test shows; both are
    // true here.
    const auto key = [&](Key k, bool ctrl = false) { return state.HandleKey(k, ctrl, true, true); };

    EXPECT_EQ(key(Key::Down), Command::Handled);
    EXPECT_EQ(state.ScrollY(), 10);
    EXPECT_EQ(key(Key::PageDown), Command::Handled);
    EXPECT_EQ(state.ScrollY(), 210);
    EXPECT_EQ(key(Key::Up), Command::Handled);
    EXPECT_EQ(state.ScrollY(), 200);
    EXPECT_EQ(key(Key::Right), Command::Handled);
    EXPECT_EQ(state.ScrollX(), 10);
    EXPECT_EQ(key(Key::Left), Command::Handled);
    EXPECT_EQ(key(Key::Left), Command::Handled);
    EXPECT_EQ(state.ScrollX(), 0);

    EXPECT_EQ(key(Key::PageDown, true), Command::Handled);
    EXPECT_EQ(state.CurrentPage, 2);
    EXPECT_EQ(key(Key::End, true), Command::Handled);
    EXPECT_EQ(state.CurrentPage, 5);
    EXPECT_EQ(key(Key::PageUp, true), Command::Handled);
    EXPECT_EQ(state.CurrentPage, 4);
    // Home and End act only with Ctrl; pressed alone they are passed on unhandled.
    EXPECT_EQ(key(Key::Home), Command::NotHandled);
    EXPECT_EQ(key(Key::End), Command::NotHandled);
    EXPECT_EQ(state.CurrentPage, 4);
    EXPECT_EQ(key(Key::Home, true), Command::Handled);
    EXPECT_EQ(state.ScrollY(), 0);
    EXPECT_EQ(state.CurrentPage, 1);

    // "+" and "-" step the zoom and keep it for the next preview.
    EXPECT_EQ(key(Key::Plus), Command::Zoomed);
    EXPECT_DOUBLE_EQ(state.Zoom, 1.25);
    // Ctrl+Minus and Minus both step down, 125 to 100 to 75, and lastZoom keeps 0.75 for the next
    // preview.
    EXPECT_EQ(key(Key::Minus, true), Command::Zoomed);
    EXPECT_EQ(key(Key::Minus), Command::Zoomed);
    EXPECT_DOUBLE_EQ(state.Zoom, 0.75);
    EXPECT_EQ(state.ZoomMode, pzDefault);
    EXPECT_DOUBLE_EQ(lastZoom().Zoom, 0.75);

    EXPECT_EQ(key(Key::Space), Command::ZoomMenu);
    EXPECT_EQ(key(Key::Escape), Command::Close);
    EXPECT_EQ(key(Key::F3), Command::FindAgain);
    EXPECT_EQ(key(Key::O, true), Command::Open);
    EXPECT_EQ(key(Key::S, true), Command::Save);
    EXPECT_EQ(key(Key::F, true), Command::Find);
    EXPECT_EQ(key(Key::P, true), Command::Print);
    EXPECT_EQ(key(Key::E, true), Command::EditPage);
    EXPECT_EQ(key(Key::P), Command::NotHandled);
    // With the third flag false Ctrl+P goes unhandled, and with the fourth false Ctrl+E does.
    EXPECT_EQ(state.HandleKey(Key::P, true, false, true), Command::NotHandled);
    EXPECT_EQ(state.HandleKey(Key::E, true, true, false), Command::NotHandled);
}

TEST_F(PreviewState, PointsOnScreenFallOnPagesInPageUnits)
{
    addNumberedPages(2);
    TnqPreviewState state;
    state.Pages = &store();
    state.SetViewSize(800, 600);
    state.ChooseZoomPercent(50);
    const TnqRect first = store()[0].LayoutRect;
    EXPECT_EQ(state.PageAt({first.Left + 5, first.Top + 5}), 0);
    EXPECT_EQ(state.PageAt({first.Left - 5, first.Top + 5}), -1);
    // Page units are screen offsets divided by the zoom: 50 and 21 pixels at 50 % give 100 and 42.
    EXPECT_EQ(state.ToPageUnits(0, {first.Left + 50, first.Top + 21}), (platform::Point{100, 42}));

    state.ShowPagePoint(1, 100, 300);
    EXPECT_EQ(state.CurrentPage, 2);
    // Page index 1 is page 2. A y of 300 at 50 % lies 150 pixels into that page; the scroll is
    // that point less the 10-pixel top line, capped by the scroll range.
    EXPECT_EQ(state.ScrollY(), std::min(state.ScrollMaxY(), 150 + store()[1].LayoutRect.Top - 10));
}

TEST_F(PreviewState, NoPagesShowNothing)
{
    TnqPreviewState state;
    state.Pages = &store();
    state.SetViewSize(800, 600);
    state.ResetView(true);
    // Paging with no pages changes nothing; the label counts 0 of 0, and no point falls on a page.
    state.NextPage();
    state.LastPage();
    EXPECT_EQ(state.PageCount(), 0);
    EXPECT_EQ(state.ScrollMaxY(), 0);
    EXPECT_EQ(state.PageLabel(), "\xD2\xB3 0/0");
    EXPECT_EQ(state.PageAt({10, 10}), -1);
}
