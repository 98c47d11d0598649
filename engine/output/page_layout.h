#pragma once
// Where the preview puts pages on screen: the zoom that fits the chosen mode, how many
// pages go into a row, every page's rectangle in layout space and how far the view can
// scroll. All lengths are screen pixels unless they say report units.

#include "engine/model/enums.h"
#include "engine/model/geometry.h"
#include "platform/geometry.h"

#include <vector>

namespace nq {

struct TnqPrinterMetrics;
struct TnqPreparedPage;

// A sheet's size in report units.
struct TnqSheetSize {
    int Width = 0;
    int Height = 0;
};

struct TnqPageLayout {
    double Zoom = 1.0;
    int PagesPerRow = 1;
    std::vector<TnqRect> Rects; // one per page, in layout space
    int ScrollMaxX = 0;
    int ScrollMaxY = 0;
};

// The zoom a mode asks for in a page area of `viewWidth` by `viewHeight` pixels, for
// the current page's sheet; "pzDefault" keeps `zoom`, as does a sheet without size.
// "pzOnePage" shows the whole page: the smaller of the zooms that fit its height and
// its width.
double ZoomForMode(TnqPreviewZoom mode, double zoom, int viewWidth, int viewHeight,
                   TnqSheetSize currentSheet);

// The percentages zooming in and out steps through (keys, Ctrl+wheel).
inline constexpr int kZoomSteps[] = {10, 25, 50, 75, 100, 125, 150, 200, 300, 400};

// The next step above (`direction` > 0) or below the zoom, which need not be a step
// itself; the first or last step where there is none further.
int NextZoomPercent(double zoom, int direction);

// Pages per row at `zoom`: as many as fit side by side, 10 pixels apart and from the
// edges, counted row by row; "pzOnePage" places one and "pzTwoPages" two.
int PagesPerRow(const std::vector<TnqSheetSize>& sheets, double zoom, TnqPreviewZoom mode,
                int viewWidth);

// Lays out all pages in rows: a lone page per row narrower than the view is centred.
TnqPageLayout LayoutPages(const std::vector<TnqSheetSize>& sheets, double zoom, TnqPreviewZoom mode,
                          int viewWidth, int viewHeight);

// Where a page is drawn inside its screen rectangle: the whole rectangle for a page
// placed 1:1 on its sheet; for a page stretched into its margins, the printable area
// inside the margins.
platform::Rect PageDrawTarget(const TnqPreparedPage& page, const platform::Rect& screen,
                              double zoom);

// Where a page prints on the printer canvas, in device pixels from the printable area's
// corner: the whole sheet, or the area inside the margins.
platform::Rect PagePrintTarget(const TnqPreparedPage& page);

// Page units (report units of the page's objects) of a point given in report units of
// the sheet, and back: the identity for a page placed 1:1 on its sheet.
TnqRect SheetBoxOfPageBox(const TnqPreparedPage& page, const TnqRect& pageBox);

} // namespace nq
