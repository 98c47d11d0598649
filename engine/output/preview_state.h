#pragma once
// What the preview window decides, without the window: zoom and layout of the pages,
// the scroll position, the current page and the page label, paging, the keys, and
// which pages are in view. The window feeds it the page area's size and the user's
// actions and draws what it says.

#include "engine/model/enums.h"
#include "engine/output/page_layout.h"
#include "platform/geometry.h"

#include <string>
#include <vector>

namespace nq {

class TnqEMFPages;

// The zoom carried from one preview to the next for as long as the module lives.
struct TnqLastZoom {
    double Zoom = 1.0;
    TnqPreviewZoom Mode = pzDefault;
};
TnqLastZoom& lastZoom();

// The percentages the zoom menu offers, in menu order.
inline constexpr int kZoomPercentages[] = {200, 150, 100, 75, 50, 25, 10};

// The keys the preview handles itself, whatever control has the focus.
enum class TnqPreviewKey {
    Up,
    Down,
    Left,
    Right,
    PageUp,
    PageDown,
    Home,
    End,
    Space,
    Escape,
    Plus,  // "+", also "=" (the same key unshifted) and the keypad's
    Minus, // "-"
    F3,
    O,
    S,
    P,
    F,
    E,
};

// What a key asks of the window beyond moving the view.
enum class TnqPreviewCommand {
    NotHandled, // the key goes on to the focused control
    Handled,    // done: the view moved
    Zoomed,     // done: the zoom changed and the pages were laid out again
    ZoomMenu,
    Close,
    FindAgain,
    Open,
    Save,
    Print,
    Find,
    EditPage,
};

class TnqPreviewState {
public:
    // The pages shown; not owned. nullptr or an empty store: nothing is shown.
    TnqEMFPages* Pages = nullptr;

    int CurrentPage = 1; // from 1
    double Zoom = 1.0;
    TnqPreviewZoom ZoomMode = pzDefault;

    int PageCount() const;

    // The page area's client size; the layout follows it at the next LayoutPages.
    void SetViewSize(int width, int height);
    int ViewWidth() const { return viewWidth_; }
    int ViewHeight() const { return viewHeight_; }

    // Zoom from the mode (the current page's sheet decides the fitting modes), every
    // page's LayoutRect, pages per row and the scroll ranges, then ShowCurrentPage.
    void LayoutPages();
    int PagesPerRow() const { return pagesPerRow_; }

    // Zoom choices: each returns the horizontal scroll to 0, lays out again and keeps
    // the zoom for the next preview.
    void ChooseZoomPercent(int percent);
    void ChooseZoomMode(TnqPreviewZoom mode); // "pzDefault": 100 %
    // Zooms in (positive) or out by that many of the zoom steps, as a percentage choice.
    void ZoomBy(int steps);
    // The zoom button's caption: the percentage followed by "%".
    std::string ZoomCaption() const;
    // The menu's percentage matching the zoom, 0 when none does.
    int CheckedPercent() const;

    // Zoom and mode from the last preview, optionally back to page 1 at the top, and a
    // new layout.
    void ResetView(bool toStart);

    // Scroll positions (the scroll bars' values), kept within their ranges.
    int ScrollX() const { return scrollX_; }
    int ScrollY() const { return scrollY_; }
    int ScrollMaxX() const { return scrollMaxX_; }
    int ScrollMaxY() const { return scrollMaxY_; }
    void SetScrollX(int position);
    // A vertical move by the user also makes the first page reaching 11 pixels below
    // the view's top the current page; true when the current page changed.
    bool SetScrollY(int position, bool byUser = true);
    bool ScrollYBy(int delta) { return SetScrollY(scrollY_ + delta); }
    // Mouse wheel: 10 pixels per notch times the step factor; positive notches turn the
    // wheel away from the user and move the view up.
    bool Wheel(int notches, int stepFactor);

    // Paging: clamped to the pages there are; the view shows the page's top edge.
    void GoToPage(int pageNo);
    void FirstPage() { GoToPage(1); }
    void PriorPage() { GoToPage(CurrentPage - 1); }
    void NextPage() { GoToPage(CurrentPage + 1); }
    void LastPage() { GoToPage(PageCount()); }
    // Scrolls so that the current page's top edge lies 10 pixels below the view's top.
    void ShowCurrentPage();
    // Shows a point of a page (report units of its sheet) 10 pixels from the view's
    // top-left corner, as far as the scroll ranges allow, and makes the page current.
    void ShowPagePoint(int pageIndex, int x, int y);

    // "页 3/12".
    std::string PageLabel() const;

    // A key with or without Ctrl; moves the view itself where the key says so.
    // `canPrint` and `canEdit`: whether Ctrl+P and Ctrl+E may act.
    TnqPreviewCommand HandleKey(TnqPreviewKey key, bool ctrl, bool canPrint, bool canEdit);

    // A page's rectangle on screen (its LayoutRect shifted by the scroll position).
    platform::Rect ScreenRect(int pageIndex) const;
    // The page under a point of the page area, or -1.
    int PageAt(platform::Point p) const;
    // A point of the page area in report units of that page's sheet.
    platform::Point ToPageUnits(int pageIndex, platform::Point p) const;
    // Whether a page on screen is drawn: in the view, near enough to its top. The caller
    // still checks the paint region.
    bool InView(int pageIndex) const;

private:
    std::vector<TnqSheetSize> sheets() const;
    void keepZoom();

    int viewWidth_ = 0;
    int viewHeight_ = 0;
    int pagesPerRow_ = 1;
    int scrollX_ = 0;
    int scrollY_ = 0;
    int scrollMaxX_ = 0;
    int scrollMaxY_ = 0;
};

} // namespace nq
