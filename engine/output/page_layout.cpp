/*
 * Computes where the preview puts pages. ZoomForMode picks a zoom from the current page's sheet,
 * PagesPerRow counts how many sheets fit across the view, and LayoutPages places every page as a
 * rectangle in layout space and derives the scroll limits from them. PageDrawTarget,
 * PagePrintTarget and SheetBoxOfPageBox map a prepared page between its sheet, its margins and
 * device pixels. Each of the three returns the screen rectangle, the whole sheet or the box
 * unchanged when the page's MarginsUsed is nonzero. Layout keeps a 10-pixel gap between pages and
 * from the view's edges.
 */
#include "engine/output/page_layout.h"

#include "engine/prepared/prepared_page.h"

#include <algorithm>
#include <cmath>

namespace nq {
namespace {

int roundToInt(double v)
{
    // std::nearbyint rounds in the current rounding mode, by default to nearest with halves to
    // even, so 2.5 becomes 2.
    return int(std::nearbyint(v));
}

// Far below any real view: a page area a few pixels across still gets a positive zoom.
constexpr double kSmallestZoom = 0.01;

} // namespace

double ZoomForMode(TnqPreviewZoom mode, double zoom, int viewWidth, int viewHeight,
                   TnqSheetSize sheet)
{
    double fitted = zoom;
    switch (mode) {
    case pzPageWidth:
        if (sheet.Width > 0)
            fitted = double(viewWidth - 20) / sheet.Width;
        break;
    case pzOnePage:
        // The whole page: the tighter of the zooms that fit its height and its width (a
        // wide view may hold the height of a page whose width it cannot).
        if (sheet.Height > 0)
            fitted = double(viewHeight - 20) / sheet.Height;
        if (sheet.Height > 0 && sheet.Width > 0)
            fitted = std::min(fitted, double(viewWidth - 20) / sheet.Width);
        break;
    case pzTwoPages:
        if (sheet.Width > 0)
            fitted = double(viewWidth - 30) / (2.0 * sheet.Width);
        break;
    case pzDefault:
        break;
    }
    // A view narrower than its margins gives a zero or negative fit (a view 15 wide gives -5 /
    // width), so the result is clamped to a small positive zoom.
    return std::max(fitted, kSmallestZoom);
}

int NextZoomPercent(double zoom, int direction)
{
    // Comparing whole percents lets a zoom of 0.999 count as 100, so zooming in goes to 125 and
    // not back to 100.
    const int percent = roundToInt(zoom * 100);
    if (direction > 0) {
        for (int step : kZoomSteps)
            if (step > percent)
                return step;
        // At or above the largest step the zoom stays at that step; any direction of 0 or below
        // takes the downward branch.
        return kZoomSteps[std::size(kZoomSteps) - 1];
    }
    for (auto step = std::rbegin(kZoomSteps); step != std::rend(kZoomSteps); ++step)
        if (*step < percent)
            return *step;
    return kZoomSteps[0];
}

int PagesPerRow(const std::vector<TnqSheetSize>& sheets, double zoom, TnqPreviewZoom mode,
                int viewWidth)
{
    if (mode == pzOnePage)
        return 1;
    if (mode == pzTwoPages)
        return 2;
    // Each sheet's right edge is x + width + 10, so a sheet fits only with a 10-pixel gap to the
    // view's edge. Example: view 500, sheets 200 wide at this zoom: 10+200+10 = 220, then
    // 220+200+10 = 430, giving two in the row.
    int x = 10;
    int n = 0;
    int most = 0;
    for (const TnqSheetSize& sheet : sheets) {
        const int right = roundToInt(sheet.Width * zoom) + x + 10;
        if (right > viewWidth) {
            most = std::max(most, n);
            x = 10;
            n = 0;
        } else {
            x = right;
            ++n;
        }
    }
    most = std::max(most, n);
    // At least one per row, even when no sheet fits or there are none.
    return std::max(most, 1);
}

TnqPageLayout LayoutPages(const std::vector<TnqSheetSize>& sheets, double zoom, TnqPreviewZoom mode,
                          int viewWidth, int viewHeight)
{
    TnqPageLayout layout;
    layout.Zoom = zoom;
    layout.PagesPerRow = PagesPerRow(sheets, zoom, mode, viewWidth);
    layout.Rects.reserve(sheets.size());

    int y = 10;
    int right = 0;
    int bottom = 0;
    // Rows hold PagesPerRow pages each; the last row may hold fewer.
    for (size_t rowStart = 0; rowStart < sheets.size(); rowStart += size_t(layout.PagesPerRow)) {
        const size_t rowEnd = std::min(sheets.size(), rowStart + size_t(layout.PagesPerRow));
        int x = 10;
        int rowHeight = 0;
        for (size_t i = rowStart; i < rowEnd; ++i) {
            const int w = roundToInt(sheets[i].Width * zoom);
            const int h = roundToInt(sheets[i].Height * zoom);
            // A single page per row is centred: view 800, page 600 wide gives left = 100.
            const int left = (layout.PagesPerRow == 1 && w < viewWidth) ? (viewWidth - w) / 2 : x;
            layout.Rects.push_back({left, y, left + w, y + h});
            x += w + 10;
            rowHeight = std::max(rowHeight, h);
            right = std::max(right, left + w);
            bottom = std::max(bottom, y + h);
        }
        // The next row starts 10 pixels below the tallest page of this row.
        y += rowHeight + 10;
    }
    const int overX = right - viewWidth;
    const int overY = bottom - viewHeight;
    // Content reaching past the view scrolls by its overhang plus a 10-pixel margin: bottom 1500
    // in a view 1000 high gives 510.
    layout.ScrollMaxX = overX < 0 ? 0 : overX + 10;
    layout.ScrollMaxY = overY < 0 ? 0 : overY + 10;
    return layout;
}

platform::Rect PageDrawTarget(const TnqPreparedPage& page, const platform::Rect& screen,
                              double zoom)
{
    if (page.MarginsUsed != 0)
        return screen;
    const TnqPrinterMetrics& m = page.Metrics;
    const TnqRect& margins = page.Margins;
    // The printer's offset plus the margin, both in report units, is scaled by the zoom into
    // screen pixels.
    const int left = screen.left + roundToInt((m.OffsetX + margins.Left) * zoom);
    const int top = screen.top + roundToInt((m.OffsetY + margins.Top) * zoom);
    return {left, top, left + roundToInt((m.AreaWidth - margins.Left - margins.Right) * zoom),
            top + roundToInt((m.AreaHeight - margins.Top - margins.Bottom) * zoom)};
}

platform::Rect PagePrintTarget(const TnqPreparedPage& page)
{
    const TnqPrinterMetrics& m = page.Metrics;
    // The whole sheet is measured from the printable area's corner, so the sheet's own corner lies
    // at negative coordinates.
    if (page.MarginsUsed != 0)
        return {-m.OffsetXDev, -m.OffsetYDev, m.SheetWidthDev - m.OffsetXDev,
                m.SheetHeightDev - m.OffsetYDev};
    const TnqRect& margins = page.Margins;
    const auto scaled = [](int margin, int dev, int units) {
        // Converts a margin in report units to device pixels by the area's ratio: margin 100, 4800
        // device pixels over 2000 units gives 240. A zero unit size yields 0.
        return units != 0 ? roundToInt(double(margin) * dev / units) : 0;
    };
    return {scaled(margins.Left, m.AreaWidthDev, m.AreaWidth),
            scaled(margins.Top, m.AreaHeightDev, m.AreaHeight),
            m.AreaWidthDev - scaled(margins.Right, m.AreaWidthDev, m.AreaWidth),
            m.AreaHeightDev - scaled(margins.Bottom, m.AreaHeightDev, m.AreaHeight)};
}

TnqRect SheetBoxOfPageBox(const TnqPreparedPage& page, const TnqRect& box)
{
    const TnqPrinterMetrics& m = page.Metrics;
    if (page.MarginsUsed != 0 || m.SheetWidth <= 0 || m.SheetHeight <= 0)
        return box;
    const TnqRect& margins = page.Margins;
    // The sheet is squeezed into the area inside the margins: area 2000, margins 100 and 100,
    // sheet 2100 gives kx = 1800/2100, so x = 2100 maps to 1800 plus the left margin and offset.
    const double kx = double(m.AreaWidth - margins.Left - margins.Right) / m.SheetWidth;
    const double ky = double(m.AreaHeight - margins.Top - margins.Bottom) / m.SheetHeight;
    const int dx = margins.Left + m.OffsetX;
    const int dy = margins.Top + m.OffsetY;
    return {roundToInt(box.Left * kx) + dx, roundToInt(box.Top * ky) + dy,
            roundToInt(box.Right * kx) + dx, roundToInt(box.Bottom * ky) + dy};
}

} // namespace nq
