/*
 * Keeps the report being edited, the index of the current page, the selection (pointers into that
 * page's object list), the undo and redo lists and the defaults that new objects take. Most edits
 * follow one order: collect the selected objects a permission check allows, record an undo entry
 * of their state before the change, change them, then tell the listeners through OnObjectsChanged
 * or OnSelectionChanged. Undo and redo entries carry a page index and are applied only while that
 * page is current. The clipboard form is a byte stream: a marker string, a count, then per object
 * its type, class name, record size and record bytes.
 */
#include "designer/designer_document.h"

#include "designer/restrictions.h"
#include "designer/surface_rules.h"
#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/model/band_view.h"
#include "engine/model/control.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/rich_view.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace nq {
namespace {

// Paste compares the first string of the clipboard with this marker and leaves the page alone when
// it differs.
constexpr const char* kClipboardMagic = "NQDESIGNER-OBJECTS";

bool isBand(const TnqView* v)
{
    return v->ObjectType == otBand;
}

// Integer midpoint, truncated by the division: Left 10 and Width 5 give x = 12.
platform::Point centre(const TnqView& v)
{
    return {v.Left + v.Width / 2, v.Top + v.Height / 2};
}

} // namespace

// A report with no pages gets one here, so CurrentPage has a page to return from the start.
DesignerDocument::DesignerDocument(TnqReport& report, DesignerMode mode)
    : report_(report), mode_(mode)
{
    if (report_.Pages.Count() == 0)
        report_.Pages.Add();
}

// Indexes without a range check; SetCurrentPage, DeleteCurrentPage and Reset keep currentPage_
// within the page list.
TnqPage& DesignerDocument::CurrentPage() const
{
    return report_.Pages[currentPage_];
}

// An index out of range or equal to the current one changes nothing and sends no notification. The
// selection is cleared before the switch because its pointers belong to the old page's objects.
void DesignerDocument::SetCurrentPage(int index)
{
    if (index < 0 || index >= report_.Pages.Count() || index == currentPage_)
        return;
    ClearSelection();
    currentPage_ = index;
    engineState().ActivePage = &CurrentPage();
    OnPageChanged();
    OnDictionaryChanged(); // a new report brings its own dictionary
}

// After Add the new last index always differs from the current one, so SetCurrentPage does switch
// to it.
void DesignerDocument::AddPage()
{
    report_.Pages.Add();
    SetModified(true);
    SetCurrentPage(report_.Pages.Count() - 1);
}

// Same as AddPage, but the new page is marked as a dialog page before the switch.
void DesignerDocument::AddDialogPage()
{
    TnqPage& page = report_.Pages.Add();
    page.PageKind = ptDialog;
    SetModified(true);
    SetCurrentPage(report_.Pages.Count() - 1);
}

// The only page is never removed; false tells the caller nothing happened. The engine's active
// page is cleared first when it is this page, then set to the page that takes its place: deleting
// index 2 of three pages leaves min(2, 1) = 1 current.
bool DesignerDocument::DeleteCurrentPage()
{
    if (report_.Pages.Count() <= 1)
        return false;
    ClearSelection();
    const int index = currentPage_;
    if (engineState().ActivePage == &CurrentPage())
        engineState().ActivePage = nullptr;
    report_.Pages.Delete(index);
    // Entries keep page indices: those after the removed page would land on the wrong one.
    undo_.Clear();
    redo_.Clear();
    currentPage_ = std::min(index, report_.Pages.Count() - 1);
    engineState().ActivePage = &CurrentPage();
    SetModified(true);
    OnPageChanged();
    return true;
}

// Returns to page 0 with an empty history and the modified flag off, and installs this report and
// page in the engine state; the selection is emptied without a selection notification, only
// OnPageChanged is sent.
void DesignerDocument::Reset()
{
    if (report_.Pages.Count() == 0)
        report_.Pages.Add();
    selected_.clear();
    undo_.Clear();
    redo_.Clear();
    currentPage_ = 0;
    modified_ = false;
    engineState().ActiveReport = &report_;
    engineState().ActivePage = &CurrentPage();
    OnPageChanged();
}

// Linear search over the selection, so membership costs one pass per call.
bool DesignerDocument::IsSelected(const TnqView& view) const
{
    return std::find(selected_.begin(), selected_.end(), &view) != selected_.end();
}

// Walks the page from its end, so of several selected objects the one latest in the page list
// wins; null when nothing selected is on the current page.
TnqView* DesignerDocument::CurrentObject() const
{
    if (selected_.empty())
        return nullptr;
    const TnqPage& page = CurrentPage();
    for (auto it = page.Objects.rbegin(); it != page.Objects.rend(); ++it) {
        if (IsSelected(**it))
            return it->get();
    }
    return nullptr;
}

// Needs at least two selected objects. The object with the largest right edge wins, ties go to the
// larger bottom edge, and on a full tie the first in list order stays: right 100 and bottom 50
// against right 100 and bottom 80 picks the second.
TnqView* DesignerDocument::CornerObject() const
{
    if (selected_.size() < 2)
        return nullptr;
    TnqView* corner = nullptr;
    for (TnqView* v : SelectedInListOrder()) {
        if (!corner) {
            corner = v;
            continue;
        }
        const int right = v->Left + v->Width;
        const int cornerRight = corner->Left + corner->Width;
        if (right > cornerRight ||
            (right == cornerRight && v->Top + v->Height > corner->Top + corner->Height))
            corner = v;
    }
    return corner;
}

// Empty unless two or more objects are selected. Left and top are the smallest over the whole
// selection; right and bottom come from the corner object alone.
platform::Rect DesignerDocument::SelectionRect() const
{
    const TnqView* corner = CornerObject();
    if (!corner)
        return {};
    int left = INT_MAX;
    int top = INT_MAX;
    for (const TnqView* v : selected_) {
        left = std::min(left, v->Left);
        top = std::min(top, v->Top);
    }
    return {left, top, corner->Left + corner->Width, corner->Top + corner->Height};
}

// Without add the selection is replaced; a view already selected is not added twice. The
// notification is sent even when nothing changed.
void DesignerDocument::Select(TnqView& view, bool add)
{
    if (!add)
        selected_.clear();
    if (!IsSelected(view))
        selected_.push_back(&view);
    NotifySelectionChanged();
}

// Notifies even when the view was not selected.
void DesignerDocument::Deselect(TnqView& view)
{
    std::erase(selected_, &view);
    NotifySelectionChanged();
}

void DesignerDocument::Toggle(TnqView& view)
{
    if (IsSelected(view))
        Deselect(view);
    else
        Select(view, true);
}

// Silent when already empty, so repeated clears send one notification at most.
void DesignerDocument::ClearSelection()
{
    if (selected_.empty())
        return;
    selected_.clear();
    NotifySelectionChanged();
}

// Takes every object of the page, bands included, in list order.
void DesignerDocument::SelectAll()
{
    selected_.clear();
    for (const auto& object : CurrentPage().Objects)
        selected_.push_back(object.get());
    NotifySelectionChanged();
}

// Follows page order, not the order of selection; selected pointers not found on the current page
// are left out.
std::vector<TnqView*> DesignerDocument::SelectedInListOrder() const
{
    std::vector<TnqView*> out;
    for (const auto& object : CurrentPage().Objects) {
        if (IsSelected(*object))
            out.push_back(object.get());
    }
    return out;
}

// Any new edit ends the redo history and marks the report modified.
void DesignerDocument::RecordEntry(UndoEntry entry)
{
    undo_.Add(std::move(entry));
    redo_.Clear();
    SetModified(true);
}

// Each Record call ignores an empty list, so no empty undo step is ever stored.
void DesignerDocument::RecordChange(const std::vector<TnqView*>& objects)
{
    if (!objects.empty())
        RecordEntry(changedEntry(currentPage_, objects));
}

void DesignerDocument::RecordInsert(const std::vector<TnqView*>& objects)
{
    if (!objects.empty())
        RecordEntry(insertedEntry(currentPage_, objects));
}

void DesignerDocument::RecordDelete(const std::vector<TnqView*>& objects)
{
    if (!objects.empty())
        RecordEntry(deletedEntry(currentPage_, CurrentPage(), objects));
}

void DesignerDocument::RecordZOrder(const std::vector<TnqView*>& objects)
{
    if (!objects.empty())
        RecordEntry(zOrderEntry(currentPage_, CurrentPage(), objects));
}

// Shared by Undo and Redo: the last entry of `from` is taken, applied to the current page, and
// what applyUndoEntry returns goes onto `to`. An entry made on another page is refused and stays
// in place until that page is current again. The selection is emptied because the entry may delete
// or recreate objects.
bool DesignerDocument::apply(TnqUndoList& from, TnqUndoList& to)
{
    const UndoEntry* last = from.Last();
    if (!last || last->PageIndex != currentPage_)
        return false;
    const UndoEntry entry = *from.Take();
    selected_.clear();
    to.Add(applyUndoEntry(CurrentPage(), entry));
    SetModified(true);
    NotifySelectionChanged();
    NotifyObjectsChanged();
    return true;
}

bool DesignerDocument::Undo()
{
    return apply(undo_, redo_);
}

bool DesignerDocument::Redo()
{
    return apply(redo_, undo_);
}

void DesignerDocument::SetModified(bool modified)
{
    modified_ = modified;
}

// Keeps selection order and drops each object the permission function refuses.
std::vector<TnqView*> DesignerDocument::modifiable(bool (*allowed)(const TnqView&)) const
{
    std::vector<TnqView*> out;
    for (TnqView* v : selected_) {
        if (allowed(*v))
            out.push_back(v);
    }
    return out;
}

// Objects that may not be deleted stay on the page and stay selected. The entry is recorded before
// deletion, while the objects still exist; each pointer leaves selected_ before its object is
// destroyed.
void DesignerDocument::DeleteSelection()
{
    std::vector<TnqView*> doomed;
    for (TnqView* v : SelectedInListOrder()) {
        if (mayDelete(*v))
            doomed.push_back(v);
    }
    if (doomed.empty())
        return;
    RecordDelete(doomed);
    TnqPage& page = CurrentPage();
    for (TnqView* v : doomed) {
        std::erase(selected_, v);
        page.DeleteObject(page.IndexOfObject(*v));
    }
    NotifySelectionChanged();
    NotifyObjectsChanged();
}

// Writes the marker, the object count, then per object its type byte, class name, record length
// and record, all in page order.
std::string DesignerDocument::CopySelection() const
{
    std::vector<TnqView*> objects = SelectedInListOrder();
    ByteWriter writer;
    writer.writeString(kClipboardMagic);
    writer.writeI32(int32_t(objects.size()));
    for (TnqView* v : objects) {
        const ObjectCopy copy = copyObject(*v);
        writer.writeByte(copy.ObjectType);
        writer.writeString(copy.ClassName);
        writer.writeI32(int32_t(copy.Record.size()));
        writer.writeBytes(copy.Record);
    }
    return writer.take();
}

// The whole selection goes to the clipboard, but DeleteSelection removes only the objects it may
// delete.
void DesignerDocument::CutSelection(std::string& clipboard)
{
    if (selected_.empty())
        return;
    clipboard = CopySelection();
    DeleteSelection();
}

// The whole stream is read before any object is made, so a short or malformed clipboard or a
// negative record size adds nothing. A count of zero also returns false.
bool DesignerDocument::Paste(const std::string& clipboard)
{
    std::vector<ObjectCopy> copies;
    try {
        ByteReader reader(clipboard);
        if (reader.readString(24) != kClipboardMagic)
            return false;
        const int32_t count = reader.readI32();
        for (int32_t i = 0; i < count; ++i) {
            ObjectCopy copy;
            copy.ObjectType = reader.readByte();
            copy.ClassName = reader.readString(24);
            const int32_t size = reader.readI32();
            if (size < 0)
                return false;
            copy.Record = reader.readBytes(size_t(size));
            copies.push_back(std::move(copy));
        }
    } catch (const Error&) {
        return false; // not objects of the designer
    }
    TnqPage& page = CurrentPage();
    std::vector<TnqView*> pasted;
    for (const ObjectCopy& copy : copies) {
        std::unique_ptr<TnqView> view = restoreObject(copy, false);
        // An empty name or one already used anywhere in the report is replaced by a fresh name
        // from the object's stem.
        if (report_.FindObject(view->Name) || view->Name.empty())
            view->Name = report_.GenerateName(view->NameStem);
        pasted.push_back(&page.AddObject(std::move(view)));
    }
    if (pasted.empty())
        return false;
    // Bands are moved ahead before the insert is recorded, and the pasted objects become the whole
    // selection.
    orderBandsFirst(page);
    RecordInsert(pasted);
    selected_ = pasted;
    NotifySelectionChanged();
    NotifyObjectsChanged();
    return true;
}

// The partition puts unselected objects first and selected ones last, each group in its old order:
// [A, B*, C, D*] becomes [A, C, B, D]. orderBandsFirst then moves bands back ahead of everything
// else.
void DesignerDocument::BringToFront()
{
    std::vector<TnqView*> moving = SelectedInListOrder();
    if (moving.empty())
        return;
    RecordZOrder(moving);
    TnqPage& page = CurrentPage();
    std::stable_partition(page.Objects.begin(), page.Objects.end(),
                          [this](const auto& o) { return !IsSelected(*o); });
    orderBandsFirst(page);
    NotifyObjectsChanged();
}

// Mirror of BringToFront: [A, B*, C, D*] becomes [B, D, A, C], and bands are moved ahead again, so
// no selected object goes below a band.
void DesignerDocument::SendToBack()
{
    std::vector<TnqView*> moving = SelectedInListOrder();
    if (moving.empty())
        return;
    RecordZOrder(moving);
    TnqPage& page = CurrentPage();
    std::stable_partition(page.Objects.begin(), page.Objects.end(),
                          [this](const auto& o) { return IsSelected(*o); });
    orderBandsFirst(page);
    NotifyObjectsChanged();
}

// One unit per call. With resize, Left and Up shrink the width or height, never below zero: a
// width of 0 nudged left stays 0.
void DesignerDocument::Nudge(Direction d, bool resize)
{
    std::vector<TnqView*> objects = modifiable(resize ? &maySize : &mayMove);
    if (objects.empty())
        return;
    RecordChange(objects);
    const int dx = d == Direction::Left ? -1 : d == Direction::Right ? 1 : 0;
    const int dy = d == Direction::Up ? -1 : d == Direction::Down ? 1 : 0;
    for (TnqView* v : objects) {
        if (resize) {
            v->Width = std::max(0, v->Width + dx);
            v->Height = std::max(0, v->Height + dy);
        } else {
            v->Left += dx;
            v->Top += dy;
        }
    }
    NotifyObjectsChanged();
}

// Works only with exactly one object selected. Candidates are non-band objects whose centre lies
// strictly ahead; the one with the smallest straight-line distance between centres wins, not the
// one least far ahead. From (50,50) to the right, a centre at (60,100) is about 51 away and one at
// (90,50) is 40, so the second is chosen.
bool DesignerDocument::SelectNearest(Direction d)
{
    if (selected_.size() != 1)
        return false;
    const TnqView& from = *selected_.front();
    const platform::Point c = centre(from);
    TnqView* best = nullptr;
    double bestDistance = 0;
    for (const auto& object : CurrentPage().Objects) {
        TnqView* v = object.get();
        if (v == &from || isBand(v))
            continue;
        const platform::Point o = centre(*v);
        const int ahead = d == Direction::Left    ? c.x - o.x
                          : d == Direction::Right ? o.x - c.x
                          : d == Direction::Up    ? c.y - o.y
                                                  : o.y - c.y;
        if (ahead <= 0)
            continue;
        const double distance = std::hypot(double(o.x - c.x), double(o.y - c.y));
        if (!best || distance < bestDistance) {
            best = v;
            bestDistance = distance;
        }
    }
    if (!best)
        return false;
    Select(*best);
    return true;
}

// Moves the single selected object until it touches the nearest object it would hit. Facing means
// the two spans overlap on the other axis. Going right, an object at Left 30 with Width 20 facing
// objects at Left 50 and 40 gets places 30 and 20 and moves to 20. False when nothing faces it or
// it already touches.
bool DesignerDocument::MoveToNeighbour(Direction d)
{
    if (selected_.size() != 1 || !mayMove(*selected_.front()))
        return false;
    TnqView& moving = *selected_.front();
    const bool horizontal = d == Direction::Left || d == Direction::Right;
    std::optional<int> target;
    for (const auto& object : CurrentPage().Objects) {
        const TnqView* v = object.get();
        if (v == &moving || isBand(v))
            continue;
        // Only objects that the moving one would run into.
        const bool facing =
            horizontal ? v->Top < moving.Top + moving.Height && moving.Top < v->Top + v->Height
                       : v->Left < moving.Left + moving.Width && moving.Left < v->Left + v->Width;
        if (!facing)
            continue;
        int place = 0;
        switch (d) {
        case Direction::Right:
            if (v->Left < moving.Left + moving.Width)
                continue;
            place = v->Left - moving.Width;
            if (!target || place < *target)
                target = place;
            break;
        case Direction::Left:
            if (v->Left + v->Width > moving.Left)
                continue;
            place = v->Left + v->Width;
            if (!target || place > *target)
                target = place;
            break;
        case Direction::Down:
            if (v->Top < moving.Top + moving.Height)
                continue;
            place = v->Top - moving.Height;
            if (!target || place < *target)
                target = place;
            break;
        case Direction::Up:
            if (v->Top + v->Height > moving.Top)
                continue;
            place = v->Top + v->Height;
            if (!target || place > *target)
                target = place;
            break;
        }
    }
    if (!target || *target == (horizontal ? moving.Left : moving.Top))
        return false;
    RecordChange({&moving});
    (horizontal ? moving.Left : moving.Top) = *target;
    NotifyObjectsChanged();
    return true;
}

void DesignerDocument::Align(AlignTool tool)
{
    // When applyAlignment reports no change, the kept entry is dropped and nothing is recorded.
    const std::vector<TnqView*> targets = alignTargets(tool, selected_, CurrentPage());
    if (targets.empty())
        return;
    // Kept before the tool runs, so that one undo turns the whole alignment back.
    UndoEntry before = changedEntry(currentPage_, targets);
    const platform::Size panel = PanelSize();
    if (!applyAlignment(tool, selected_, CurrentPage(), panel.cx, panel.cy))
        return;
    RecordEntry(std::move(before));
    NotifyObjectsChanged();
}

// The default is updated even with nothing selected, so later inserted objects take the new width.
void DesignerDocument::SetFrameWidth(float width)
{
    Defaults.FrameWidth = width;
    std::vector<TnqView*> objects = modifiable(&mayModify);
    if (objects.empty())
        return;
    RecordChange(objects);
    for (TnqView* v : objects)
        v->FrameWidth = width;
    NotifyObjectsChanged();
}

// Only the low four bits of each object's FrameTyp are replaced; higher bits stay. Bands are left
// out, while the defaults take the whole value.
void DesignerDocument::SetFrameLines(uint16_t frameTyp)
{
    std::vector<TnqView*> objects;
    for (TnqView* v : modifiable(&mayModify)) {
        if (!isBand(v))
            objects.push_back(v);
    }
    Defaults.FrameTyp = frameTyp;
    if (objects.empty())
        return;
    RecordChange(objects);
    for (TnqView* v : objects)
        v->FrameTyp = uint16_t((v->FrameTyp & ~0x0F) | (frameTyp & 0x0F));
    NotifyObjectsChanged();
}

void DesignerDocument::ToggleFrameLine(uint16_t line)
{
    const TnqView* current = CurrentObject();
    const uint16_t base = current && !isBand(current) ? current->FrameTyp : Defaults.FrameTyp;
    SetFrameLines(uint16_t((base ^ line) & 0x0F));
}

void DesignerDocument::SetFrameColor(int32_t color)
{
    Defaults.FrameColor = color;
    std::vector<TnqView*> objects = modifiable(&mayModify);
    if (objects.empty())
        return;
    RecordChange(objects);
    for (TnqView* v : objects)
        v->FrameColor = color;
    NotifyObjectsChanged();
}

// Unlike the other frame setters, the defaults are not changed.
void DesignerDocument::SetFrameStyle(uint16_t style)
{
    std::vector<TnqView*> objects = modifiable(&mayModify);
    if (objects.empty())
        return;
    RecordChange(objects);
    for (TnqView* v : objects)
        v->FrameStyle = style;
    NotifyObjectsChanged();
}

// Each object is fitted only in the ways it may change: position, size or both. nearbyint rounds
// halves to even in the default rounding mode, so with grid 8 the value 12 becomes 16 and 20 also
// becomes 16. A grid of zero or less does nothing.
void DesignerDocument::FitToGrid()
{
    const int grid = Options.GridSize;
    std::vector<TnqView*> objects;
    for (TnqView* v : selected_) {
        if (mayMove(*v) || maySize(*v))
            objects.push_back(v);
    }
    if (objects.empty() || grid <= 0)
        return;
    RecordChange(objects);
    auto round = [grid](int v) { return int(std::nearbyint(double(v) / grid)) * grid; };
    for (TnqView* v : objects) {
        if (mayMove(*v)) {
            v->Left = round(v->Left);
            v->Top = round(v->Top);
        }
        if (maySize(*v)) {
            v->Width = round(v->Width);
            v->Height = round(v->Height);
        }
    }
    NotifyObjectsChanged();
}

void DesignerDocument::SetFillColor(int32_t color)
{
    Defaults.FillColor = color;
    std::vector<TnqView*> objects = modifiable(&mayModify);
    if (objects.empty())
        return;
    RecordChange(objects);
    for (TnqView* v : objects)
        v->FillColor = color;
    NotifyObjectsChanged();
}

namespace {

// Memo views among the objects that the user may modify; others are skipped without notice.
std::vector<TnqMemoView*> memos(const std::vector<TnqView*>& objects)
{
    std::vector<TnqMemoView*> out;
    for (TnqView* v : objects) {
        if (auto* memo = dynamic_cast<TnqMemoView*>(v); memo && mayModify(*v))
            out.push_back(memo);
    }
    return out;
}

} // namespace

// One undo entry covers the edit of all texts, taken before any of them changes.
void DesignerDocument::editSelectedTexts(const std::function<void(TnqMemoView&)>& edit)
{
    std::vector<TnqMemoView*> texts = memos(selected_);
    if (texts.empty())
        return;
    RecordChange({texts.begin(), texts.end()});
    for (TnqMemoView* m : texts)
        edit(*m);
    NotifyObjectsChanged();
}

// With no text selected, only the default style is toggled.
void DesignerDocument::ToggleFontStyle(int style)
{
    std::vector<TnqMemoView*> texts = memos(selected_);
    if (texts.empty()) {
        Defaults.Font.Style = int16_t(Defaults.Font.Style ^ style);
        return;
    }
    RecordChange({texts.begin(), texts.end()});
    // All take the opposite of what the first has, so they end alike.
    const bool on = (texts.front()->Font.Style & style) == 0;
    for (TnqMemoView* m : texts)
        m->Font.Style = int16_t(on ? (m->Font.Style | style) : (m->Font.Style & ~style));
    Defaults.Font.Style = texts.front()->Font.Style;
    NotifyObjectsChanged();
}

void DesignerDocument::SetFontName(const std::string& name)
{
    Defaults.Font.Name = name;
    editSelectedTexts([&](TnqMemoView& m) { m.Font.Name = name; });
}

void DesignerDocument::SetFontSize(int size)
{
    Defaults.Font.Size = size;
    editSelectedTexts([&](TnqMemoView& m) { m.Font.Size = size; });
}

void DesignerDocument::SetFontColor(int32_t color)
{
    Defaults.Font.Color = color;
    editSelectedTexts([&](TnqMemoView& m) { m.Font.Color = color; });
}

// Only the bits in mask change: mask 0x3 and value 0x2 on alignment 0x5 give 0x6.
void DesignerDocument::SetAlignment(uint32_t mask, uint32_t value)
{
    Defaults.Alignment = (Defaults.Alignment & ~mask) | (value & mask);
    editSelectedTexts(
        [&](TnqMemoView& m) { m.Alignment = (m.Alignment & ~mask) | (value & mask); });
}

// The engine state points at this report and page while the object is created. When creation
// fails, null is returned and nothing is recorded.
TnqView* DesignerDocument::InsertObject(uint8_t objectType, const std::string& className,
                                        const platform::Rect& frame)
{
    TnqPage& page = CurrentPage();
    engineState().ActiveReport = &report_;
    engineState().ActivePage = &page;
    TnqView* view = report_.CreateObject(page, objectType, className);
    if (!view)
        return nullptr;
    view->Left = frame.left;
    view->Top = frame.top;
    view->Width = frame.width();
    view->Height = frame.height();
    // A dialog control keeps its own look (the window face), not the text defaults.
    const bool control = dynamic_cast<TnqControl*>(view) != nullptr;
    // Lines take the line width and keep their fill; bands, subreports and dialog controls take
    // none of the frame or fill defaults.
    if (objectType != otBand && objectType != otSubReport && !control) {
        view->FrameWidth = objectType == otLine ? Defaults.LineWidth : Defaults.FrameWidth;
        view->FrameColor = Defaults.FrameColor;
        if (objectType != otLine)
            view->FillColor = Defaults.FillColor;
    }
    if (auto* memo = dynamic_cast<TnqMemoView*>(view)) {
        memo->FrameTyp = Defaults.FrameTyp;
        memo->Font = Defaults.Font;
        memo->Alignment = Defaults.Alignment;
    }
    RecordInsert({view});
    Select(*view);
    NotifyObjectsChanged();
    return view;
}

// The name comes from the band type's caption stem rather than the object type's default.
TnqView* DesignerDocument::InsertBand(int bandType, const platform::Rect& frame, int panelWidth)
{
    TnqPage& page = CurrentPage();
    engineState().ActiveReport = &report_;
    engineState().ActivePage = &page;
    auto* band = static_cast<TnqBandView*>(report_.CreateObject(page, otBand));
    band->setBandType(uint8_t(bandType));
    band->NameStem = bandNameStem(bandType);
    band->Name = report_.GenerateName(band->NameStem);
    band->Left = frame.left;
    band->Top = frame.top;
    band->Width = frame.width();
    band->Height = frame.height();
    const bool cross = bandType >= btCrossHeader && bandType <= btCrossFooter;
    // A cross band reaching within 10 units of the panel width is narrowed to 40: with panelWidth
    // 600, a width of 595 exceeds 590 and becomes 40.
    if (cross && band->Width > panelWidth - 10)
        band->Width = 40;
    orderBandsFirst(page);
    RecordInsert({band});
    Select(*band);
    NotifyObjectsChanged();
    return band;
}

// Empty when nothing is selected or the current object may not be modified.
TnqContextMenu DesignerDocument::ObjectMenuItems() const
{
    TnqContextMenu items;
    if (TnqView* current = CurrentObject(); current && mayModify(*current))
        current->FillContextMenu(items);
    return items;
}

// The change of every modifiable selected object is recorded before the item runs. The Restore
// guard puts the previous hook back on leaving the scope, also when OnClick throws.
void DesignerDocument::RunObjectMenuItem(const TnqMenuItem& item)
{
    const std::vector<TnqView*> objects = modifiable(&mayModify);
    if (objects.empty() || !item.OnClick)
        return;
    RecordChange(objects);
    // The entry reaches the selection through the hook only while it runs.
    struct Restore {
        SelectionHook previous;
        ~Restore() { installSelectionHook(std::move(previous)); }
    } restore{installSelectionHook([this] { return SelectedInListOrder(); })};
    item.OnClick();
    NotifyObjectsChanged();
}

platform::Size DesignerDocument::PanelSize() const
{
    return panelSize(CurrentPage(), Options.UnlimitedHeight);
}

void DesignerDocument::NotifyObjectsChanged()
{
    OnObjectsChanged();
}

void DesignerDocument::NotifySelectionChanged()
{
    OnSelectionChanged();
}

// Ids grow by one per connection and are never reused within a signal.
int DocumentSignal::Connect(Listener listener)
{
    const int id = next_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

// An unknown id removes nothing.
void DocumentSignal::Disconnect(int id)
{
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void DocumentSignal::operator()() const
{
    // Listeners may come and go while they are told: walk the ids known now and call
    // each one that is still connected.
    std::vector<int> ids;
    ids.reserve(listeners_.size());
    for (const auto& l : listeners_)
        ids.push_back(l.first);
    // Listeners connected during the call are not in the id list and are first told on the next
    // call; an empty listener is skipped.
    for (int id : ids) {
        const auto it = std::find_if(listeners_.begin(), listeners_.end(),
                                     [id](const auto& l) { return l.first == id; });
        if (it == listeners_.end() || !it->second)
            continue;
        // A copy: the listener may disconnect itself and free its own closure.
        const Listener call = it->second;
        call();
    }
}

// Ranks: overlay bands 0, other bands 1, cross bands 2, all other objects 3. The sort is stable,
// so objects keep their order within a rank.
void orderBandsFirst(TnqPage& page)
{
    auto rank = [](const std::unique_ptr<TnqView>& v) {
        if (v->ObjectType != otBand)
            return 3;
        const int type = static_cast<const TnqBandView&>(*v).bandType();
        if (type == btOverlay)
            return 0;
        if (type >= btCrossHeader && type <= btCrossFooter)
            return 2;
        return 1;
    };
    std::stable_sort(page.Objects.begin(), page.Objects.end(),
                     [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
}

// Spaces are dropped and a lower-case letter after a space is raised, so a caption "page header"
// gives "pageHeader"; the first letter is kept as it is.
std::string bandNameStem(int bandType)
{
    const std::string& caption = bandTypeCaption(bandType);
    std::string stem;
    bool upper = false;
    for (char c : caption) {
        if (c == ' ') {
            upper = true;
            continue;
        }
        if (upper && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        upper = false;
        stem += c;
    }
    return stem;
}

} // namespace nq
