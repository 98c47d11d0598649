/*
 * A Qt widget that paints the document's current page and passes mouse, key and drag input to the
 * DesignSurface, which holds the editing state. Painting goes in layers: paper and grid, the
 * objects with their script and highlight marks, the margin and column lines, the selection
 * handles, then the XOR frames and the line being drawn. Each input handler forwards the point and
 * modifiers and then calls update(), so the next paint shows the surface's new state. Fields
 * dragged in arrive under FieldMimeType and go to DropField.
 */
#include "designer/designer_page.h"

#include "designer/design_surface.h"
#include "designer/designer_document.h"
#include "designer/surface_rules.h"
#include "engine/core/engine_state.h"
#include "engine/model/band_view.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/view.h"
#include "platform/color.h"
#include "platform/qt/qt_canvas.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace nq {
namespace {

Modifiers modifiersOf(Qt::KeyboardModifiers m)
{
    // The surface's Modifiers take shift, ctrl and alt in that order.
    return {(m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0,
            (m & Qt::AltModifier) != 0};
}

platform::Point pointOf(QPoint p)
{
    return {p.x(), p.y()};
}

QColor qcolor(int32_t color)
{
    // The colour goes through resolveColor before its red, green and blue are split out.
    const platform::Color c = platform::resolveColor(platform::Color(color));
    return {platform::redOf(c), platform::greenOf(c), platform::blueOf(c)};
}

QCursor pencilCursor()
{
    // A hand-drawn 16×16 pencil; the hotspot (1, 14) is the polygon's first point, the tip at the
    // lower left.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(250, 220, 120));
    const QPoint shape[] = {{1, 14}, {3, 10}, {12, 1}, {14, 3}, {5, 12}};
    p.drawPolygon(shape, 5);
    p.end();
    return QCursor(pixmap, 1, 14);
}

} // namespace

TnqDesignerPage::TnqDesignerPage(DesignerDocument& document, DesignSurface& surface,
                                 QWidget* parent)
    : QWidget(parent), doc_(document), surface_(surface)
{
    // Mouse tracking lets button-less moves reach the surface for hover frames and cursors.
    // StrongFocus lets a click give the page the keys. The opaque attribute relies on paintEvent
    // filling the whole area it repaints.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The size is set here and in UpdatePanelSize alone, so it must be called again whenever the
    // document's panel size changes.
    UpdatePanelSize();
}

const char* TnqDesignerPage::FieldMimeType()
{
    return "application/x-nq-field";
}

void TnqDesignerPage::UpdatePanelSize()
{
    const platform::Size size = doc_.PanelSize();
    setFixedSize(size.cx, size.cy);
}

void TnqDesignerPage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // While a template is being replaced the report may hold no page for a moment.
    if (doc_.CurrentPageIndex() >= doc_.Report().Pages.Count()) {
        painter.fillRect(event->rect(), Qt::white);
        return;
    }
    paintBackground(painter, event->rect());
    paintObjects(painter);
    paintBounds(painter);
    // Handles are left out while a button is down, so a drag shows frames only.
    if (!surface_.ButtonDown())
        paintMarks(painter);
    paintFrames(painter);
}

void TnqDesignerPage::paintBackground(QPainter& painter, const QRect& area)
{
    const TnqPage& page = doc_.CurrentPage();
    // Only a dialog page shows its own Color; report pages are drawn on white.
    const QColor paper = page.isDialog() ? qcolor(page.Color) : QColor(Qt::white);
    painter.fillRect(area, paper);
    if (!doc_.Options.GridShow)
        return;
    const int grid = doc_.Options.GridSize;
    // Dots every 8 pixels (and halfway for the 4-pixel grid), or every 18 pixels.
    const int step = grid == 18 ? 18 : grid == 8 ? 8 : 4;
    painter.setPen(Qt::black);
    // Rounding down to a multiple of the step keeps the dots on the page grid whatever area is
    // repainted: a left edge of 13 with step 8 starts at 8.
    const int x0 = area.left() / step * step;
    const int y0 = area.top() / step * step;
    for (int y = y0; y <= area.bottom(); y += step) {
        for (int x = x0; x <= area.right(); x += step)
            painter.drawPoint(x, y);
    }
}

void TnqDesignerPage::paintObjects(QPainter& painter)
{
    // Objects draw in designing mode against this report and page, so the shared engine state is
    // set before the loop.
    EngineState& state = engineState();
    state.DocumentMode = DocumentModeKind::Designing;
    state.ActiveReport = &doc_.Report();
    state.ActivePage = &doc_.CurrentPage();
    // With contents hidden while moving, selected objects are skipped during a drag; paintFrames
    // draws them as outlines instead.
    const bool framesOnly = surface_.ButtonDown() && !doc_.Options.ShowContentsWhileMoving;
    platform::QtCanvas canvas(painter);
    for (const auto& object : doc_.CurrentPage().Objects) {
        if (framesOnly && doc_.IsSelected(*object))
            continue;
        if (!doc_.Options.BandTitles && dynamic_cast<const TnqBandView*>(object.get())) {
            // Without titles a band shows as its light strip outline alone.
            painter.save();
            painter.setPen(QColor(0xC0, 0xC0, 0xC0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(object->Left, object->Top, object->Width, object->Height);
            painter.restore();
            continue;
        }
        // Each Draw runs between a save and a restore of the canvas, so the state one object sets
        // is undone before the next one draws.
        canvas.save();
        try {
            object->Draw(canvas);
        } catch (const std::exception&) {
            // An object that cannot draw itself shows as its frame only.
        }
        canvas.restore();
    }
    painter.save();
    // A second pass after all drawing keeps the marks on top: green at (1, 1) for a script, red at
    // (1, 10) for a memo's highlight condition.
    for (const auto& object : doc_.CurrentPage().Objects) {
        const TnqView& v = *object;
        // Small corner marks for objects with a script or a highlight condition.
        if (!v.Script.empty())
            painter.fillRect(v.Left + 1, v.Top + 1, 6, 6, QColor(0, 128, 0));
        if (auto* memo = dynamic_cast<const TnqMemoView*>(&v);
            memo && !memo->HighlightCondition.empty())
            painter.fillRect(v.Left + 1, v.Top + 10, 6, 6, QColor(200, 0, 0));
    }
    painter.restore();
}

void TnqDesignerPage::paintBounds(QPainter& painter)
{
    const TnqPage& page = doc_.CurrentPage();
    // Dialog pages get no margin or column lines.
    if (page.isDialog())
        return;
    painter.save();
    if (page.marginsUsed()) {
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(page.leftMargin(), page.topMargin(), page.rightEdge() - page.leftMargin(),
                         page.bottomEdge() - page.topMargin());
    }
    if (page.Columns >= 2) {
        // With a right edge of 700, a left margin of 20, 3 columns and a gap of 10: (700 - 20 - 2
        // * 10) / 3 = 220, so the columns start at 20, 250 and 480.
        const int width =
            (page.rightEdge() - page.leftMargin() - (page.Columns - 1) * page.ColumnGap) /
            page.Columns;
        painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
        int x = page.leftMargin();
        for (int i = 0; i < page.Columns; ++i) {
            // Each column box runs from y = -1 to the full widget height, so it shows as two
            // dotted edges down the whole panel.
            painter.drawRect(x, -1, width, height() + 1);
            x += width + page.ColumnGap;
        }
    }
    painter.restore();
}

void TnqDesignerPage::paintMarks(QPainter& painter)
{
    painter.save();
    // XOR drawing inverts whatever lies below, so the handles stay visible on light and dark
    // objects alike.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const TnqView* corner = doc_.CornerObject();
    // selectionMarks is told whether exactly one object is selected, which can change the handles
    // it returns.
    const bool single = doc_.SelectionCount() == 1;
    for (const TnqView* v : doc_.Selected()) {
        for (const MarkAt& m : selectionMarks(*v, single)) {
            // The bottom-right handle of the corner object gets its own colour, so it stands out
            // from the other handles.
            const bool cornerMark = v == corner && m.mark == Mark::BottomRight;
            painter.fillRect(m.at.x - 2, m.at.y - 2, 5, 5,
                             cornerMark ? QColor(0x00, 0x80, 0x80) : QColor(Qt::white));
        }
    }
    painter.restore();
}

void TnqDesignerPage::paintFrames(QPainter& painter)
{
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    painter.setBrush(Qt::NoBrush);
    auto frame = [&](const platform::Rect& r) {
        // A rubber band one pixel wide or less is drawn as a corner-to-corner line, so it still
        // shows.
        if (r.width() <= 1 || r.height() <= 1)
            painter.drawLine(r.left, r.top, r.right, r.bottom);
        else
            painter.drawRect(r.left, r.top, r.width(), r.height());
    };
    // A drag frame wins over the hover frame; at most one of the two is drawn.
    if (auto r = surface_.Frame())
        frame(*r);
    else if (auto hover = surface_.HoverFrame())
        frame(*hover);
    if (surface_.ButtonDown() && !doc_.Options.ShowContentsWhileMoving) {
        for (const TnqView* v : doc_.Selected())
            frame({v->Left, v->Top, v->Left + v->Width + 1, v->Top + v->Height + 1});
    }
    if (auto x = surface_.SplitEdgeX())
        painter.drawLine(*x, 0, *x, height());
    // Normal painting resumes here, so the line under construction is drawn solid instead of
    // XORed.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (auto line = surface_.Line()) {
        // The pen is at least one pixel wide even when the default LineWidth is thinner.
        painter.setPen(QPen(Qt::black, std::max(1.0f, doc_.Defaults.LineWidth)));
        painter.drawLine(line->first.x, line->first.y, line->second.x, line->second.y);
    }
    painter.restore();
}

void TnqDesignerPage::updateCursor(QPoint p)
{
    switch (surface_.HoverCursor(pointOf(p))) {
    case SurfaceCursor::Arrow:
        setCursor(Qt::ArrowCursor);
        break;
    case SurfaceCursor::Cross:
        setCursor(Qt::CrossCursor);
        break;
    case SurfaceCursor::Pencil:
        setCursor(pencilCursor());
        break;
    case SurfaceCursor::SizeNWSE:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case SurfaceCursor::SizeNESW:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case SurfaceCursor::SizeVertical:
        setCursor(Qt::SizeVerCursor);
        break;
    case SurfaceCursor::SizeHorizontal:
        setCursor(Qt::SizeHorCursor);
        break;
    case SurfaceCursor::Split:
        setCursor(Qt::SplitHCursor);
        break;
    }
}

void TnqDesignerPage::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    // The Ctrl state at the press is kept because the double-click handler sends it instead of the
    // double-click's own.
    ctrlAtPress_ = (event->modifiers() & Qt::ControlModifier) != 0;
    // Only left and right presses reach the surface, and MouseDown is told which one it got.
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    surface_.MouseDown(pointOf(event->position().toPoint()), modifiersOf(event->modifiers()),
                       event->button() == Qt::RightButton);
    update();
}

void TnqDesignerPage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    surface_.MouseMove(pointOf(p), modifiersOf(event->modifiers()));
    // While a button is down the cursor keeps the shape it had when the drag started.
    if (!surface_.ButtonDown())
        updateCursor(p);
    update();
}

void TnqDesignerPage::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left release reaches MouseUp; a right press gets no matching MouseUp from this
    // widget.
    if (event->button() != Qt::LeftButton)
        return;
    surface_.MouseUp(pointOf(event->position().toPoint()), modifiersOf(event->modifiers()));
    updateCursor(event->position().toPoint());
    update();
}

void TnqDesignerPage::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    Modifiers m = modifiersOf(event->modifiers());
    m.Ctrl = ctrlAtPress_;
    surface_.DoubleClick(m);
    update();
}

void TnqDesignerPage::leaveEvent(QEvent*)
{
    surface_.MouseLeave();
    update();
}

void TnqDesignerPage::keyPressEvent(QKeyEvent* event)
{
    // The form's KeyHandler sees the key first; if it reports the key handled, the page repaints,
    // and otherwise QWidget's default handling runs.
    if (KeyHandler && KeyHandler(event)) {
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TnqDesignerPage::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag with no field payload is refused here, so Qt sends no move or drop events for it.
    if (event->mimeData()->hasFormat(FieldMimeType()))
        event->acceptProposedAction();
}

void TnqDesignerPage::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasFormat(FieldMimeType()))
        return;
    event->acceptProposedAction();
    // The surface is given the hover point, so the repaint can show where the field would land.
    surface_.FieldDragOver(pointOf(event->position().toPoint()));
    update();
}

void TnqDesignerPage::dragLeaveEvent(QDragLeaveEvent* event)
{
    // Leaving during a drag clears the surface's hover state, just as the mouse leaving does.
    surface_.MouseLeave();
    update();
    QWidget::dragLeaveEvent(event);
}

void TnqDesignerPage::dropEvent(QDropEvent* event)
{
    const QByteArray field = event->mimeData()->data(FieldMimeType());
    // An empty payload is ignored and the drop is not accepted.
    if (field.isEmpty())
        return;
    surface_.DropField(pointOf(event->position().toPoint()), field.toStdString());
    event->acceptProposedAction();
    update();
}

} // namespace nq
