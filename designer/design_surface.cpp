/*
 * Turns mouse input on a design page into selecting, inserting, moving, resizing and splitting a
 * shared edge of report objects. MouseDown picks a mode from the tool, the modifiers and what lies
 * under the pointer (through cursorAt), and keeps each selected object's geometry plus a copy of
 * it. MouseMove applies grid-quantised steps for that mode. MouseUp finishes it, either inserting
 * through the document or recording one undo entry from the kept copies. Frame, Line and
 * SplitEdgeX expose the drag in progress for drawing, and hoverFrame_ previews where an insertion
 * would land.
 */
#include "designer/design_surface.h"

#include "designer/designer_document.h"
#include "designer/object_copy.h"
#include "designer/restrictions.h"
#include "designer/surface_rules.h"
#include "engine/model/addin_registry.h"
#include "engine/model/object_factory.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/subreport_view.h"
#include "engine/model/view.h"

#include <cmath>
#include <cstdlib>

namespace nq {
namespace {

bool isBand(const TnqView* v)
{
    return v->ObjectType == otBand;
}

// Orders the corners so that left ≤ right and top ≤ bottom whatever the drag direction: (30,10)
// and (10,20) give {10,10,30,20}.
platform::Rect normalised(platform::Point a, platform::Point b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

int rounded(double v)
{
    // nearbyint follows the current rounding mode, which by default rounds halves to even, so 2.5
    // gives 2.
    return int(std::nearbyint(v));
}

SurfaceCursor markCursor(Mark mark)
{
    switch (mark) {
    case Mark::TopLeft:
    case Mark::BottomRight:
        return SurfaceCursor::SizeNWSE;
    case Mark::TopRight:
    case Mark::BottomLeft:
        return SurfaceCursor::SizeNESW;
    case Mark::Top:
    case Mark::Bottom:
        return SurfaceCursor::SizeVertical;
    // Side marks fall through to the horizontal size cursor after the switch.
    case Mark::LeftSide:
    case Mark::RightSide:
        break;
    }
    return SurfaceCursor::SizeHorizontal;
}

} // namespace

DesignSurface::DesignSurface(DesignerDocument& document) : doc_(document) {}

DesignSurface::~DesignSurface() = default;

bool DesignSurface::aligning(Modifiers m) const
{
    // Alt inverts the grid-align option: with GridAlign on, an Alt drag is free; with it off, an
    // Alt drag snaps.
    return doc_.Options.GridAlign != m.Alt;
}

SurfaceCursor DesignSurface::cursorAt(platform::Point p, int reach, int* mark, TnqView** splitLeft,
                                      TnqView** splitRight) const
{
    // With one object selected, only its size marks are tested. With several, the corner object's
    // bottom-right mark comes first, then edges shared by two selected objects.
    if (doc_.SelectionCount() == 1) {
        const TnqView& v = *doc_.Selected().front();
        // The first mark within reach wins, and its index goes out through mark.
        for (const MarkAt& m : selectionMarks(v, true)) {
            if (onMark(p, m.at, reach)) {
                if (mark)
                    *mark = int(m.mark);
                return markCursor(m.mark);
            }
        }
        return SurfaceCursor::Arrow;
    }
    if (doc_.SelectionCount() < 2)
        return SurfaceCursor::Arrow;
    // With several objects selected, the only size handle is the bottom-right corner of the
    // document's corner object, which resizes the whole selection.
    if (const TnqView* corner = doc_.CornerObject()) {
        if (onMark(p, {corner->Left + corner->Width, corner->Top + corner->Height}, reach))
            return SurfaceCursor::SizeNWSE;
    }
    TnqView* hovered = objectAt(doc_.CurrentPage(), p);
    // Bands and lines never take part in a split, and the pointer must be on a selected object.
    if (!hovered || !doc_.IsSelected(*hovered) || isBand(hovered) || hovered->ObjectType == otLine)
        return SurfaceCursor::Arrow;
    // The pointer must also lie within the hovered object's vertical extent, with top and bottom
    // included.
    if (p.y < hovered->Top || p.y > hovered->Top + hovered->Height)
        return SurfaceCursor::Arrow;
    for (TnqView* other : doc_.Selected()) {
        if (other == hovered || isBand(other))
            continue;
        // The hovered object's right edge against the other's left, or the other way.
        TnqView* left = nullptr;
        TnqView* right = nullptr;
        // Only exact adjacency counts. Hovered at Left 10 with Width 40 and the other at Left 50
        // makes the hovered object the left one.
        if (hovered->Left + hovered->Width == other->Left) {
            left = hovered;
            right = other;
        } else if (other->Left + other->Width == hovered->Left) {
            left = other;
            right = hovered;
        } else {
            continue;
        }
        // The shared edge is right->Left; the pointer must be within 2 pixels of it, so x 48 to 52
        // in the example above.
        if (std::abs(p.x - right->Left) <= 2) {
            if (splitLeft)
                *splitLeft = left;
            if (splitRight)
                *splitRight = right;
            return SurfaceCursor::Split;
        }
    }
    return SurfaceCursor::Arrow;
}

SurfaceCursor DesignSurface::HoverCursor(platform::Point p) const
{
    // The line tool always shows the pencil and an inserting tool the cross, whatever lies under
    // the pointer.
    if (Tool.Kind == ToolKind::Line)
        return SurfaceCursor::Pencil;
    if (Tool.inserts())
        return SurfaceCursor::Cross;
    // Hover uses a reach of 2 while MouseDown uses 3, so a press just outside a highlighted mark
    // still grabs it.
    return cursorAt(p, 2, nullptr, nullptr, nullptr);
}

// Resizing recomputes from these snapshots, not from the live values, so rounding never
// accumulates. The copies become the undo entry in finishDrag.
void DesignSurface::keepGeometry()
{
    kept_.clear();
    before_.clear();
    for (TnqView* v : doc_.Selected()) {
        kept_.push_back({v, v->Left, v->Top, v->Width, v->Height});
        before_.push_back(copyObject(*v));
    }
    keptSelection_ = doc_.SelectionRect();
}

void DesignSurface::MouseDown(platform::Point p, Modifiers m, bool right)
{
    // Each press starts afresh: the hover frame is hidden, the totals are zeroed and the
    // band-carry check is re-armed.
    hoverFrame_.reset();
    mode_ = Mode::None;
    firstStep_ = true;
    moved_ = false;
    total_ = {0, 0};
    TnqPage& page = doc_.CurrentPage();
    if (!right) {
        // Ctrl without an inserting tool starts an unsnapped rubber band; with an inserting tool
        // the frame is snapped and becomes the new object.
        if (m.Ctrl || Tool.inserts()) {
            inserting_ = Tool.inserts();
            const platform::Point start =
                inserting_ ? snapToGrid(p, doc_.Options.GridSize, aligning(m)) : p;
            press_ = origin_ = current_ = start;
            doc_.ClearSelection();
            mode_ = Mode::Frame;
            return;
        }
        if (Tool.Kind == ToolKind::Line) {
            const platform::Point start = lineStart(p, page, doc_.Options.GridSize, aligning(m));
            press_ = origin_ = current_ = start;
            doc_.ClearSelection();
            mode_ = Mode::Line;
            return;
        }
        int mark = -1;
        TnqView* splitLeft = nullptr;
        TnqView* splitRight = nullptr;
        // A size mark or split edge takes precedence over picking an object unless Shift is held;
        // with Shift the press falls through to toggling the selection.
        const SurfaceCursor cursor = cursorAt(p, 3, &mark, &splitLeft, &splitRight);
        if (cursor != SurfaceCursor::Arrow && !m.Shift) {
            keepGeometry();
            press_ = origin_ = current_ = p;
            if (cursor == SurfaceCursor::Split) {
                mode_ = Mode::SplitEdge;
                splitLeft_ = splitLeft;
                splitRight_ = splitRight;
            } else if (doc_.SelectionCount() == 1) {
                mode_ = Mode::ResizeOne;
                // phase_ keeps the grabbed mark's index for resizeOne.
                phase_ = mark;
            } else {
                mode_ = Mode::ResizeSelection;
            }
            return;
        }
    }
    // The right button skips the tool and handle checks: it only selects, then opens the context
    // menu.
    TnqView* hit = objectAt(page, p);
    if (hit) {
        // Shift toggles. Pressing an object that is already selected keeps the whole selection, so
        // a group drags together.
        if (m.Shift && !right)
            doc_.Toggle(*hit);
        else if (!doc_.IsSelected(*hit))
            doc_.Select(*hit);
    } else {
        doc_.ClearSelection();
    }
    // Taken after the selection changed, so the snapshots match what will move.
    keepGeometry();
    press_ = origin_ = current_ = p;
    if (right) {
        if (ContextMenu)
            ContextMenu(p);
        return;
    }
    // Empty space starts a rubber band. A hit starts a move only if something is still selected,
    // since Shift may have just deselected it.
    if (!hit) {
        inserting_ = false;
        mode_ = Mode::Frame;
    } else if (doc_.SelectionCount() > 0) {
        mode_ = Mode::Move;
    }
}

void DesignSurface::MouseMove(platform::Point p, Modifiers m)
{
    const int grid = doc_.Options.GridSize;
    switch (mode_) {
    case Mode::None:
        // Idle movement with an inserting tool on a non-dialog page previews the default-sized
        // frame at the snapped pointer.
        if (Tool.inserts() && !doc_.CurrentPage().isDialog()) {
            const platform::Size size = defaultInsertionSize(
                grid, doc_.Defaults.Font.Size, Tool.Kind == ToolKind::Band, doc_.PanelSize().cx);
            const platform::Point at = snapToGrid(p, grid, aligning(m));
            hoverFrame_ = platform::Rect{at.x, at.y, at.x + size.cx, at.y + size.cy};
        } else {
            hoverFrame_.reset();
        }
        return;
    case Mode::Frame:
        current_ = inserting_ ? snapToGrid(p, grid, aligning(m)) : p;
        return;
    // The split edge follows the pointer unsnapped; widths change only at MouseUp.
    case Mode::SplitEdge:
        current_ = p;
        return;
    default:
        break;
    }
    // press_ advances only by the applied step, so whatever quantiseStep leaves out stays pending
    // for the next move.
    const platform::Point step = quantiseStep({p.x - press_.x, p.y - press_.y}, grid, aligning(m));
    if (step.x == 0 && step.y == 0)
        return;
    press_ = {press_.x + step.x, press_.y + step.y};
    // total_ sums the steps since the press; resizing re-applies it to the kept geometry each
    // time.
    total_ = {total_.x + step.x, total_.y + step.y};
    switch (mode_) {
    case Mode::Line:
        current_ = press_;
        return;
    case Mode::Move: {
        if (firstStep_) {
            firstStep_ = false;
            // A band dragged alone carries the objects that lie inside it.
            if (doc_.SelectionCount() == 1 && isBand(doc_.Selected().front()) &&
                mayMove(*doc_.Selected().front()) && !m.Alt) {
                const TnqView& band = *doc_.Selected().front();
                for (const auto& object : doc_.CurrentPage().Objects) {
                    TnqView* v = object.get();
                    // Only objects lying wholly inside the band are carried. They join the
                    // selection and the snapshots, so undo restores them too.
                    if (isBand(v) || v->Left < band.Left || v->Top < band.Top ||
                        v->Left + v->Width > band.Left + band.Width ||
                        v->Top + v->Height > band.Top + band.Height)
                        continue;
                    doc_.Select(*v, true);
                    kept_.push_back({v, v->Left, v->Top, v->Width, v->Height});
                    before_.push_back(copyObject(*v));
                }
            }
        }
        // When any band is selected, horizontal steps are dropped for every selected object.
        bool bandSelected = false;
        for (const TnqView* v : doc_.Selected())
            bandSelected = bandSelected || isBand(v);
        for (TnqView* v : doc_.Selected()) {
            // Objects that may not move stay put while the others move.
            if (!mayMove(*v))
                continue;
            if (!bandSelected)
                v->Left += step.x;
            v->Top += step.y;
            moved_ = true;
        }
        doc_.NotifyObjectsChanged();
        return;
    }
    case Mode::ResizeOne:
        resizeOne(total_);
        return;
    case Mode::ResizeSelection:
        resizeSelection(total_);
        return;
    default:
        return;
    }
}

void DesignSurface::resizeOne(platform::Point total)
{
    if (kept_.empty())
        return;
    const Kept& k = kept_.front();
    TnqView& v = *k.view;
    if (!maySize(v))
        return;
    // The edges are rebuilt from the kept geometry plus the total drag. With TopLeft on kept 10,20
    // 40×30 and total (5,−3), the result is Left 15, Top 17, Width 35, Height 33.
    int left = k.left;
    int right = k.left + k.width;
    int top = k.top;
    int bottom = k.top + k.height;
    switch (Mark(phase_)) {
    case Mark::TopLeft:
        left += total.x;
        top += total.y;
        break;
    case Mark::TopRight:
        right += total.x;
        top += total.y;
        break;
    case Mark::BottomLeft:
        left += total.x;
        bottom += total.y;
        break;
    case Mark::BottomRight:
        right += total.x;
        bottom += total.y;
        break;
    case Mark::Top:
        top += total.y;
        break;
    case Mark::Bottom:
        bottom += total.y;
        break;
    case Mark::LeftSide:
        left += total.x;
        break;
    case Mark::RightSide:
        right += total.x;
        break;
    }
    // An edge dragged across the opposite one flips the object: sizes stay positive and
    // the kept opposite edge becomes the near one.
    v.Left = std::min(left, right);
    v.Width = std::abs(right - left);
    v.Top = std::min(top, bottom);
    v.Height = std::abs(bottom - top);
    moved_ = true;
    doc_.NotifyObjectsChanged();
}

void DesignSurface::resizeSelection(platform::Point total)
{
    const platform::Rect& s = keptSelection_;
    const int newWidth = s.width() + total.x;
    const int newHeight = s.height() + total.y;
    // A drag that would make the selection negative is ignored for this step, and the objects keep
    // their last sizes.
    if (newWidth < 0 || newHeight < 0)
        return;
    // A selection of zero width or height is not scaled on that axis.
    const double kx = s.width() > 0 ? double(newWidth) / s.width() : 1.0;
    const double ky = s.height() > 0 ? double(newHeight) / s.height() : 1.0;
    for (const Kept& k : kept_) {
        TnqView& v = *k.view;
        if (!maySize(v))
            continue;
        // Each edge is rounded, not each width, so that neighbours stay neighbours.
        const int left = s.left + rounded((k.left - s.left) * kx);
        // With s.left 0 and kx 1.5, neighbours at 0..10 and 10..20 get edges 0, 15, 15 and 30, so
        // the shared edge lands on the same value.
        const int right = s.left + rounded((k.left - s.left + k.width) * kx);
        const int top = s.top + rounded((k.top - s.top) * ky);
        const int bottom = s.top + rounded((k.top - s.top + k.height) * ky);
        v.Left = left;
        v.Width = right - left;
        v.Top = top;
        v.Height = bottom - top;
    }
    moved_ = true;
    doc_.NotifyObjectsChanged();
}

void DesignSurface::MouseUp(platform::Point p, Modifiers m)
{
    // mode_ is cleared first, so Frame() and Line() report no drag in progress during and after
    // finishing.
    const Mode mode = mode_;
    mode_ = Mode::None;
    switch (mode) {
    case Mode::Frame:
        // A rubber band keeps the last move point; an insertion frame is snapped to the release
        // point.
        current_ = inserting_ ? snapToGrid(p, doc_.Options.GridSize, aligning(m)) : current_;
        if (inserting_)
            finishFrame();
        else
            finishRubberBand();
        break;
    case Mode::Line:
        finishLine();
        break;
    case Mode::SplitEdge:
        current_ = p;
        finishSplit();
        break;
    case Mode::Move:
    case Mode::ResizeOne:
    case Mode::ResizeSelection:
        finishDrag();
        break;
    case Mode::None:
        break;
    }
}

void DesignSurface::finishFrame()
{
    // A frame of zero width or height counts as a click and gets a default size at the click
    // point.
    platform::Rect r = normalised(origin_, current_);
    TnqPage& page = doc_.CurrentPage();
    const bool dialog = page.isDialog();
    const bool prepared = doc_.Mode() == DesignerMode::PreparedPage;
    const platform::Size panel = doc_.PanelSize();
    const bool click = r.width() == 0 || r.height() == 0;
    auto sized = [&](platform::Size size) {
        return platform::Rect{r.left, r.top, r.left + size.cx, r.top + size.cy};
    };
    const int grid = doc_.Options.GridSize;
    const int fontSize = doc_.Defaults.Font.Size;
    TnqView* view = nullptr;
    bool control = false;
    switch (Tool.Kind) {
    case ToolKind::Band: {
        // No band is inserted on a prepared page or a dialog page, or without a type chooser;
        // cancelling the chooser inserts nothing.
        if (prepared || dialog || !ChooseBandType)
            return;
        const std::optional<int> type = ChooseBandType();
        if (!type)
            return;
        // A band made by a click spans the panel, as the insertion frame showed it.
        if (click)
            r = sized(defaultInsertionSize(grid, fontSize, true, panel.cx));
        view = doc_.InsertBand(*type, r, panel.cx);
        break;
    }
    case ToolKind::Memo:
        if (click)
            r = sized(defaultInsertionSize(grid, fontSize, false, panel.cx));
        view = doc_.InsertObject(otMemo, {}, r);
        break;
    case ToolKind::Picture:
        if (click)
            r = sized({36, 36});
        view = doc_.InsertObject(otPicture, {}, r);
        break;
    case ToolKind::SubReport: {
        if (prepared || dialog)
            return;
        if (click)
            r = sized({36, 36});
        TnqReport& report = doc_.Report();
        // A page is appended first, and its index, the last one, becomes the sub-report's page.
        report.Pages.Add();
        const int subPage = report.Pages.Count() - 1;
        view = doc_.InsertObject(otSubReport, {}, r);
        if (auto* sub = dynamic_cast<TnqSubReportView*>(view))
            sub->SubPageIndex = subPage;
        break;
    }
    case ToolKind::AddIn: {
        const TnqAddInEntry* entry = addInRegistry().Find(Tool.ClassName);
        if (!entry)
            return;
        // Dialog-control add-ins skip the editor that would otherwise open after insertion.
        control = entry->Kind == AddInKind::DialogControl;
        view = doc_.InsertObject(otAddIn, Tool.ClassName, r);
        if (view && click && !dialog) {
            view->Width = 36;
            view->Height = 36;
        } else if (view && click && dialog) {
            // A control keeps its own default size; only its place is the click's.
            std::unique_ptr<TnqView> fresh = CreateObject(otAddIn, Tool.ClassName);
            view->Width = fresh->Width;
            view->Height = fresh->Height;
        }
        break;
    }
    case ToolKind::Select:
    case ToolKind::Line:
        return;
    }
    // One object per choice of a tool: the arrow comes back.
    if (view)
        Tool = {};
    // Ctrl in the editor call is false here; the editor opens only when the options ask for it and
    // something was inserted.
    if (view && doc_.Options.EditAfterInsert && !control && OpenEditor)
        OpenEditor(*view, false);
}

void DesignSurface::finishLine()
{
    // A drag of zero length makes no line.
    if (current_ == origin_)
        return;
    const int dx = current_.x - origin_.x;
    const int dy = current_.y - origin_.y;
    platform::Rect r;
    // Lines are only vertical or horizontal; the longer axis wins, and a tie goes vertical. From
    // (10,10) to (13,40) gives x 10 from y 10 to 40.
    if (std::abs(dy) >= std::abs(dx))
        r = {origin_.x, std::min(origin_.y, current_.y), origin_.x,
             std::min(origin_.y, current_.y) + std::abs(dy)};
    else
        r = {std::min(origin_.x, current_.x), origin_.y,
             std::min(origin_.x, current_.x) + std::abs(dx), origin_.y};
    // The tool is reset only when the insertion succeeded.
    if (doc_.InsertObject(otLine, {}, r))
        Tool = {};
}

void DesignSurface::finishRubberBand()
{
    const platform::Rect r = normalised(origin_, current_);
    // Touching counts: rectangles that overlap or only share an edge both meet the band.
    auto meets = [&r](const TnqView& v) {
        return v.Left <= r.right && v.Left + v.Width >= r.left && v.Top <= r.bottom &&
               v.Top + v.Height >= r.top;
    };
    std::vector<TnqView*> objects;
    std::vector<TnqView*> bands;
    for (const auto& object : doc_.CurrentPage().Objects) {
        if (!meets(*object))
            continue;
        (isBand(object.get()) ? bands : objects).push_back(object.get());
    }
    doc_.ClearSelection();
    // Bands are selected only when no other object was caught, so a frame over both picks the
    // objects and not the bands behind them.
    for (TnqView* v : objects.empty() ? bands : objects)
        doc_.Select(*v, true);
}

void DesignSurface::finishSplit()
{
    if (!splitLeft_ || !splitRight_)
        return;
    // The left object widens by d while the right one shifts and narrows by d, keeping them
    // adjacent. Both widths must stay positive, so d −45 against a left width of 40 is refused.
    const int d = current_.x - origin_.x;
    TnqView& left = *splitLeft_;
    TnqView& right = *splitRight_;
    // Cleared before any early return, so SplitEdgeX stops reporting the drag.
    splitLeft_ = splitRight_ = nullptr;
    if (d == 0 || !maySize(left) || !mayMove(right) || !maySize(right) || left.Width + d <= 0 ||
        right.Width - d <= 0)
        return;
    doc_.RecordChange({&left, &right});
    left.Width += d;
    right.Left += d;
    right.Width -= d;
    doc_.NotifyObjectsChanged();
}

void DesignSurface::finishDrag()
{
    bool changed = false;
    // A click without movement leaves every kept geometry equal and records no undo entry;
    // otherwise the press-time copies form one entry.
    for (const Kept& k : kept_) {
        const TnqView& v = *k.view;
        changed = changed || v.Left != k.left || v.Top != k.top || v.Width != k.width ||
                  v.Height != k.height;
    }
    if (changed)
        doc_.RecordEntry({UndoKind::Changed, doc_.CurrentPageIndex(), before_});
    kept_.clear();
    before_.clear();
    doc_.NotifyObjectsChanged();
    doc_.NotifySelectionChanged();
}

// Ctrl is passed on to the editor. With nothing selected, the page options open instead; with
// several selected, nothing opens.
void DesignSurface::DoubleClick(Modifiers m)
{
    mode_ = Mode::None;
    if (doc_.SelectionCount() == 1) {
        if (OpenEditor)
            OpenEditor(*doc_.CurrentObject(), m.Ctrl);
    } else if (doc_.SelectionCount() == 0 && OpenPageOptions) {
        OpenPageOptions();
    }
}

void DesignSurface::MouseLeave()
{
    if (mode_ == Mode::None)
        hoverFrame_.reset();
}

platform::Rect DesignSurface::droppedFieldFrame(platform::Point p) const
{
    // Placed 4 pixels up and left of the drop point and snapped by GridAlign alone, since no
    // modifiers are known here.
    const platform::Point at =
        snapToGrid({p.x - 4, p.y - 4}, doc_.Options.GridSize, doc_.Options.GridAlign);
    const platform::Size size =
        defaultInsertionSize(doc_.Options.GridSize, doc_.Defaults.Font.Size, false, 0);
    return {at.x, at.y, at.x + size.cx, at.y + size.cy};
}

void DesignSurface::FieldDragOver(platform::Point p)
{
    hoverFrame_ = droppedFieldFrame(p);
}

TnqView* DesignSurface::DropField(platform::Point p, const std::string& field)
{
    TnqView* view = doc_.InsertObject(otMemo, {}, droppedFieldFrame(p));
    // The memo text is the field name in brackets, e.g. "Name" becomes "[Name]".
    if (view)
        view->Memo = {"[" + field + "]"};
    hoverFrame_.reset();
    return view;
}

std::optional<platform::Rect> DesignSurface::Frame() const
{
    if (mode_ != Mode::Frame)
        return std::nullopt;
    return normalised(origin_, current_);
}

std::optional<std::pair<platform::Point, platform::Point>> DesignSurface::Line() const
{
    if (mode_ != Mode::Line)
        return std::nullopt;
    const int dx = current_.x - origin_.x;
    const int dy = current_.y - origin_.y;
    // Same axis choice as finishLine, so the preview matches the line that will be made.
    if (std::abs(dy) >= std::abs(dx))
        return std::pair{origin_, platform::Point{origin_.x, current_.y}};
    return std::pair{origin_, platform::Point{current_.x, origin_.y}};
}

std::optional<int> DesignSurface::SplitEdgeX() const
{
    if (mode_ != Mode::SplitEdge || !splitRight_)
        return std::nullopt;
    // The preview edge is the right object's left plus the horizontal drag so far.
    return splitRight_->Left + (current_.x - origin_.x);
}

} // namespace nq
