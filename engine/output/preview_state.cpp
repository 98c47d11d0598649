/*
 * Holds the preview's view state over the prepared pages in Pages: zoom and its mode, current
 * page, scroll position and view size. It turns keys, wheel and clicks into scrolling, page
 * changes or commands for the caller. LayoutPages computes the zoom and page rectangles with
 * page_layout and stores each page's rectangle in its LayoutRect; scrolling, hit testing and
 * InView read those rectangles, so they reflect the last layout. Zoom choices go into one shared
 * lastZoom, which ResetView restores.
 */
#include "engine/output/preview_state.h"

#include "engine/core/string_table.h"
#include "engine/prepared/emf_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nq {
namespace {

int roundToInt(double v)
{
    return int(std::nearbyint(v));
}

// Pages further down than this are not drawn; a taller view draws down to its bottom.
constexpr int kDrawDepth = 2000;

} // namespace

TnqLastZoom& lastZoom()
{
    // A function-local static, so every preview shares one value; keepZoom writes it and ResetView
    // reads it.
    static TnqLastZoom zoom;
    return zoom;
}

int TnqPreviewState::PageCount() const
{
    // Null Pages counts as no pages, so the page-walking methods do nothing.
    return Pages ? Pages->Count() : 0;
}

void TnqPreviewState::SetViewSize(int width, int height)
{
    viewWidth_ = std::max(width, 0);
    viewHeight_ = std::max(height, 0);
}

std::vector<TnqSheetSize> TnqPreviewState::sheets() const
{
    std::vector<TnqSheetSize> list;
    list.reserve(size_t(PageCount()));
    for (int i = 0; i < PageCount(); ++i) {
        const TnqPrinterMetrics& m = Pages->Item(i).Metrics;
        list.push_back({m.SheetWidth, m.SheetHeight});
    }
    return list;
}

void TnqPreviewState::LayoutPages()
{
    const int count = PageCount();
    // With no pages only the scroll state is reset; Zoom and the rectangles are left as they are.
    if (count == 0) {
        pagesPerRow_ = 1;
        scrollX_ = scrollY_ = scrollMaxX_ = scrollMaxY_ = 0;
        return;
    }
    // Clamped first, because the fit modes size the zoom from the current page's sheet.
    CurrentPage = std::clamp(CurrentPage, 1, count);
    const std::vector<TnqSheetSize> list = sheets();
    // Fit modes recompute the zoom on every layout, so a resized view refits; pzDefault keeps
    // Zoom.
    Zoom = ZoomForMode(ZoomMode, Zoom, viewWidth_, viewHeight_, list[size_t(CurrentPage - 1)]);
    const TnqPageLayout layout = nq::LayoutPages(list, Zoom, ZoomMode, viewWidth_, viewHeight_);
    pagesPerRow_ = layout.PagesPerRow;
    for (int i = 0; i < count; ++i)
        Pages->Item(i).LayoutRect = layout.Rects[size_t(i)];
    scrollMaxX_ = layout.ScrollMaxX;
    scrollMaxY_ = layout.ScrollMaxY;
    // A smaller layout can shrink the limits below the old position.
    scrollX_ = std::clamp(scrollX_, 0, scrollMaxX_);
    scrollY_ = std::clamp(scrollY_, 0, scrollMaxY_);
    // Every layout scrolls vertically back to the current page's top.
    ShowCurrentPage();
}

void TnqPreviewState::keepZoom()
{
    lastZoom().Zoom = Zoom;
    lastZoom().Mode = ZoomMode;
}

void TnqPreviewState::ChooseZoomPercent(int percent)
{
    // pzDefault stops the next layout from overriding the chosen percent.
    ZoomMode = pzDefault;
    Zoom = percent / 100.0;
    scrollX_ = 0;
    LayoutPages();
    keepZoom();
}

void TnqPreviewState::ChooseZoomMode(TnqPreviewZoom mode)
{
    if (mode == pzDefault) {
        ChooseZoomPercent(100);
        return;
    }
    ZoomMode = mode;
    scrollX_ = 0;
    LayoutPages();
    keepZoom();
}

void TnqPreviewState::ZoomBy(int steps)
{
    if (steps == 0)
        return;
    double zoom = Zoom;
    // Each step starts from the last result: 0.8 with steps 2 goes 80 to 100 to 125.
    for (int i = 0; i < std::abs(steps); ++i)
        zoom = NextZoomPercent(zoom, steps) / 100.0;
    ChooseZoomPercent(int(std::nearbyint(zoom * 100)));
}

std::string TnqPreviewState::ZoomCaption() const
{
    return std::to_string(roundToInt(Zoom * 100)) + "%";
}

int TnqPreviewState::CheckedPercent() const
{
    const int percent = roundToInt(Zoom * 100);
    for (int p : kZoomPercentages)
        if (p == percent)
            return p;
    // 0 when the zoom matches none of kZoomPercentages.
    return 0;
}

void TnqPreviewState::ResetView(bool toStart)
{
    Zoom = lastZoom().Zoom;
    ZoomMode = lastZoom().Mode;
    // Without toStart the page and scroll are kept, clamped by the layout.
    if (toStart) {
        CurrentPage = 1;
        scrollX_ = scrollY_ = 0;
    }
    LayoutPages();
}

void TnqPreviewState::SetScrollX(int position)
{
    scrollX_ = std::clamp(position, 0, scrollMaxX_);
}

bool TnqPreviewState::SetScrollY(int position, bool byUser)
{
    scrollY_ = std::clamp(position, 0, scrollMaxY_);
    if (!byUser)
        return false;
    const int line = scrollY_ + 11;
    for (int i = 0; i < PageCount(); ++i) {
        const TnqRect& r = Pages->Item(i).LayoutRect;
        if (r.Top < line && line < r.Bottom) {
            const bool changed = CurrentPage != i + 1;
            CurrentPage = i + 1;
            return changed;
        }
    }
    return false;
}

bool TnqPreviewState::Wheel(int notches, int stepFactor)
{
    // Positive notches scroll up, 10 pixels per notch times stepFactor: 1 notch at factor 3 moves
    // -30.
    return ScrollYBy(-notches * 10 * stepFactor);
}

void TnqPreviewState::GoToPage(int pageNo)
{
    if (PageCount() == 0)
        return;
    CurrentPage = std::clamp(pageNo, 1, PageCount());
    ShowCurrentPage();
}

void TnqPreviewState::ShowCurrentPage()
{
    if (PageCount() == 0 || CurrentPage < 1 || CurrentPage > PageCount())
        return;
    // Not by the user, so the current page is not recomputed from the new scroll position.
    SetScrollY(Pages->Item(CurrentPage - 1).LayoutRect.Top - 10, false);
}

void TnqPreviewState::ShowPagePoint(int pageIndex, int x, int y)
{
    if (pageIndex < 0 || pageIndex >= PageCount())
        return;
    CurrentPage = pageIndex + 1;
    const TnqRect& r = Pages->Item(pageIndex).LayoutRect;
    // Page units times the zoom give the point's offset from the page's corner; the 10 pixels keep
    // the gap above and to the left in view.
    SetScrollY(roundToInt(y * Zoom) + r.Top - 10, false);
    SetScrollX(roundToInt(x * Zoom) + r.Left - 10);
}

std::string TnqPreviewState::PageLabel() const
{
    // Reads "0/0" with no pages.
    return text(TextId::PreviewPageLabel) + " " + std::to_string(PageCount() ? CurrentPage : 0) +
           "/" + std::to_string(PageCount());
}

TnqPreviewCommand TnqPreviewState::HandleKey(TnqPreviewKey key, bool ctrl, bool canPrint,
                                             bool canEdit)
{
    using Key = TnqPreviewKey;
    using Command = TnqPreviewCommand;
    switch (key) {
    case Key::Up:
        ScrollYBy(-10);
        return Command::Handled;
    case Key::Down:
        ScrollYBy(10);
        return Command::Handled;
    case Key::Left:
        SetScrollX(scrollX_ - 10);
        return Command::Handled;
    case Key::Right:
        SetScrollX(scrollX_ + 10);
        return Command::Handled;
    case Key::PageUp:
        if (ctrl)
            PriorPage();
        else
            ScrollYBy(-200);
        return Command::Handled;
    case Key::PageDown:
        if (ctrl)
            NextPage();
        else
            ScrollYBy(200);
        return Command::Handled;
    case Key::Home:
        // Home and End without Ctrl go back to the caller unhandled.
        if (!ctrl)
            return Command::NotHandled;
        SetScrollY(0);
        return Command::Handled;
    case Key::End:
        if (!ctrl)
            return Command::NotHandled;
        LastPage();
        return Command::Handled;
    case Key::Space:
        return Command::ZoomMenu;
    case Key::Escape:
        return Command::Close;
    case Key::Plus:
        ZoomBy(1);
        return Command::Zoomed;
    case Key::Minus:
        ZoomBy(-1);
        return Command::Zoomed;
    case Key::F3:
        return Command::FindAgain;
    case Key::O:
        // Letter keys act only with Ctrl; Print and EditPage also need their permission flags.
        return ctrl ? Command::Open : Command::NotHandled;
    case Key::S:
        return ctrl ? Command::Save : Command::NotHandled;
    case Key::P:
        return ctrl && canPrint ? Command::Print : Command::NotHandled;
    case Key::F:
        return ctrl ? Command::Find : Command::NotHandled;
    case Key::E:
        return ctrl && canEdit ? Command::EditPage : Command::NotHandled;
    }
    return Command::NotHandled;
}

platform::Rect TnqPreviewState::ScreenRect(int pageIndex) const
{
    const TnqRect& r = Pages->Item(pageIndex).LayoutRect;
    // Layout space to view pixels by subtracting the scroll; the index is not range-checked.
    return {r.Left - scrollX_, r.Top - scrollY_, r.Right - scrollX_, r.Bottom - scrollY_};
}

int TnqPreviewState::PageAt(platform::Point p) const
{
    for (int i = 0; i < PageCount(); ++i)
        if (ScreenRect(i).contains(p))
            return i;
    return -1;
}

platform::Point TnqPreviewState::ToPageUnits(int pageIndex, platform::Point p) const
{
    const platform::Rect screen = ScreenRect(pageIndex);
    // Screen pixels divided by the zoom give page units, the reverse of ShowPagePoint's scaling.
    return {roundToInt((p.x - screen.left) / Zoom), roundToInt((p.y - screen.top) / Zoom)};
}

bool TnqPreviewState::InView(int pageIndex) const
{
    const platform::Rect r = ScreenRect(pageIndex);
    // A page counts as in view while its top lies within max(2000, view height) and its bottom is
    // not above the view: in a view 800 high, a page starting at 1900 still counts.
    return r.top <= std::max(kDrawDepth, viewHeight_) && r.bottom >= 0;
}

} // namespace nq
