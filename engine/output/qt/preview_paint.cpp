// The preview's page area: painting the pages in view, and the mouse on them.

#include "engine/model/report.h"
#include "engine/output/page_layout.h"
#include "engine/output/qt/preview_form.h"
#include "engine/prepared/emf_pages.h"
#include "platform/qt/qt_canvas.h"

#include <QCursor>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QWidget>
#include <cmath>
#include <vector>

namespace nq {
namespace {

// platform::Rect stores edges, while QRect takes an origin and a size, so the size comes from the
// rect's own width() and height().
QRect toQRect(const platform::Rect& r)
{
    return QRect(r.left, r.top, r.width(), r.height());
}

// Cursor numbers as object event handlers set them.
Qt::CursorShape cursorShape(int cursor)
{
    // Any number not listed, including 0, falls back to the arrow.
    switch (cursor) {
    case -21:
        return Qt::PointingHandCursor;
    case -3:
        return Qt::CrossCursor;
    case -4:
        return Qt::IBeamCursor;
    case -11:
        return Qt::WaitCursor;
    case -20:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// A soft shadow along the right and bottom edges, darkest next to the page.
void drawShadow(QPainter& painter, const QRect& page)
{
    // Three lines along each edge, each one pixel further out and one shade lighter. For k = 0,
    // the bottom line runs from left+2 to right()+1 at bottom()+1. Starting 2+k pixels in from the
    // corner keeps the shadow off the page's top-left.
    const QColor shades[] = {QColor(40, 40, 40), QColor(80, 80, 80), QColor(105, 105, 105)};
    for (int k = 0; k < 3; ++k) {
        painter.setPen(shades[k]);
        const int right = page.right() + 1 + k;
        const int bottom = page.bottom() + 1 + k;
        painter.drawLine(page.left() + 2 + k, bottom, right, bottom);
        painter.drawLine(right, page.top() + 2 + k, right, bottom - 1);
    }
}

} // namespace

// Painting takes five steps. First, each page's screen rect and visibility are worked out. Next,
// grey is filled outside the interiors of visible pages. Then each visible page is framed in white
// with a border and shadow. After that, every page is handed to pages.Draw. Last, the found text
// is marked.
void TnqPreviewForm::PaintPages(QPainter& painter, const QRegion& region)
{
    // With no pages, the area gets the widget's window colour even when paintingAllowed_ is false,
    // because that check comes later.
    if (!Pages() || Pages()->Count() == 0) {
        painter.fillRect(region.boundingRect(), PageArea()->palette().window());
        return;
    }
    if (!paintingAllowed_)
        return;

    TnqEMFPages& pages = *Pages();
    const int count = pages.Count();
    std::vector<QRect> screen(static_cast<size_t>(count));
    QRegion insides;
    for (int i = 0; i < count; ++i) {
        screen[size_t(i)] = toQRect(state_.ScreenRect(i));
        // The shadow belongs to the page when deciding whether it shows.
        const bool visible =
            state_.InView(i) && region.intersects(screen[size_t(i)].adjusted(0, 0, 3, 3));
        // Visible is stored on the page itself. The later loops, the mark test and Draw's empty
        // target all read it.
        pages.Item(i).Visible = visible;
        if (visible)
            insides += screen[size_t(i)].adjusted(1, 1, -1, -1);
    }

    // The clip is region minus the interiors, so grey never covers page interiors; it then goes
    // back to the whole region for the frames.
    painter.setClipRegion(region - insides);
    painter.fillRect(region.boundingRect(), QColor(128, 128, 128));
    painter.setClipRegion(region);
    for (int i = 0; i < count; ++i) {
        if (!pages.Item(i).Visible)
            continue;
        const QRect& r = screen[size_t(i)];
        painter.fillRect(r, Qt::white);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // The -1 keeps the 1-pixel outline inside r, since an outlined QRect reaches one pixel
        // past its right and bottom edges.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        drawShadow(painter, r);
    }

    painter.setRenderHint(QPainter::TextAntialiasing);
    {
        // The canvas is scoped, so it is gone before the mark below paints on the painter
        // directly.
        platform::QtCanvas canvas(painter);
        for (int i = 0; i < count; ++i) {
            const TnqPreparedPage& page = pages.Item(i);
            // Hidden pages still go to Draw, but with an empty target.
            const platform::Rect target =
                page.Visible ? PageDrawTarget(page, state_.ScreenRect(i), state_.Zoom)
                             : platform::Rect{};
            pages.Draw(i, canvas, target);
        }
    }

    if (markedPage_ >= 0 && markedPage_ < count && pages.Item(markedPage_).Visible) {
        // The text found last, outlined where it stands.
        const platform::Rect page = state_.ScreenRect(markedPage_);
        const double zoom = state_.Zoom;
        // Box coordinates are page units times zoom, with the top-left floored and the
        // bottom-right ceiled so the box covers the text. It is then padded 2 pixels before and 1
        // after. For example, Left 10 at zoom 1.5 gives 15, so the box starts at page.left + 13.
        const QRect hit(QPoint(page.left + int(std::floor(markedBox_.Left * zoom)) - 2,
                               page.top + int(std::floor(markedBox_.Top * zoom)) - 2),
                        QPoint(page.left + int(std::ceil(markedBox_.Right * zoom)) + 1,
                               page.top + int(std::ceil(markedBox_.Bottom * zoom)) + 1));
        // The outline is drawn without antialiasing.
        painter.setRenderHint(QPainter::Antialiasing, false);
        // An alpha of 70 out of 255 leaves the text under the mark readable.
        painter.fillRect(hit, QColor(255, 220, 0, 70));
        painter.setPen(QPen(QColor(230, 120, 0), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(hit);
    }
}

void TnqPreviewForm::MousePress(QPoint p, bool left)
{
    if (!left)
        return;
    // Only left presses count. A press that ObjectAt takes returns at once; any other press starts
    // a drag from p. The cursor value it fills in is not used here.
    const int page = hasPages() ? state_.PageAt({p.x(), p.y()}) : -1;
    if (page >= 0) {
        const platform::Point units = state_.ToPageUnits(page, {p.x(), p.y()});
        int cursor = 0;
        if (Pages()->ObjectAt(page, units, true, cursor))
            return;
    }
    dragging_ = true;
    dragFrom_ = p;
}

void TnqPreviewForm::MouseMove(QPoint p, bool leftHeld)
{
    // Scroll moves opposite to the pointer, so the page follows the hand. For example, dragging 10
    // pixels right lowers ScrollX by 10. Resetting dragFrom_ each time keeps the deltas step by
    // step.
    if (dragging_ && leftHeld) {
        const int oldX = state_.ScrollX();
        const int oldY = state_.ScrollY();
        const QPoint moved = p - dragFrom_;
        dragFrom_ = p;
        state_.SetScrollX(oldX - moved.x());
        state_.SetScrollY(oldY - moved.y());
        viewMoved(oldX, oldY, false);
        return;
    }
    // Any move without the left button held ends a drag, even if no release arrived.
    dragging_ = false;
    // The cursor is tracked only when the report has a mouse-over handler.
    if (!report_ || !report_->OnMouseOverObject || !hasPages())
        return;
    const int page = state_.PageAt({p.x(), p.y()});
    int cursor = 0;
    bool hit = false;
    if (page >= 0)
        hit = Pages()->ObjectAt(page, state_.ToPageUnits(page, {p.x(), p.y()}), false, cursor);
    PageArea()->setCursor(hit ? cursorShape(cursor) : Qt::ArrowCursor);
}

void TnqPreviewForm::MouseRelease(QPoint p, bool right)
{
    // A release always ends a drag; a right release also opens the popup at the screen position of
    // p.
    dragging_ = false;
    if (right)
        popupAt(PageArea()->mapToGlobal(p), true);
}

} // namespace nq
