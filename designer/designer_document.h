#pragma once
// What the designer works on, without any window: the report, the current page, the
// selection, undo and redo, the defaults new objects take and every command that changes
// objects (delete, cut, copy, paste, z-order, nudging, alignment, frames and fonts).
// The windows call these and repaint when told that something changed.

#include "designer/alignment.h"
#include "designer/designer_options.h"
#include "designer/undo_list.h"
#include "engine/core/gbk_text.h"
#include "engine/model/context_menu.h"
#include "engine/model/enums.h"
#include "engine/model/font.h"
#include "platform/geometry.h"

#include <functional>
#include <string>
#include <vector>

namespace nq {

class TnqMemoView;

class TnqPage;
class TnqReport;
class TnqView;

// The values last chosen on the text and frame toolbars, which new objects take.
struct NewObjectDefaults {
    float FrameWidth = 1.0f;
    float LineWidth = 1.0f;
    int32_t FrameColor = clBlack;
    int32_t FillColor = clNone;
    uint16_t FrameTyp = nqftNone;
    TnqFont Font;
    uint32_t Alignment = nqtaLeft;
};

// Template mode edits a report template; prepared-page mode one built page, without the
// commands that add pages, bands or sub-reports, make a new report or preview.
enum class DesignerMode { Template, PreparedPage };

enum class Direction { Left, Right, Up, Down };

// A change several windows follow at once: the form, the object viewer, the field list.
// A listener may disconnect itself (or another) while being told; one connected while the
// others are told hears only the next change.
class DocumentSignal {
public:
    using Listener = std::function<void()>;
    // The id to disconnect it with (never 0).
    int Connect(Listener listener);
    void Disconnect(int id);
    size_t Count() const { return listeners_.size(); }
    // Tells every listener, in the order they connected.
    void operator()() const;

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int next_ = 1;
};

class DesignerDocument {
public:
    DesignerDocument(TnqReport& report, DesignerMode mode = DesignerMode::Template);

    TnqReport& Report() const { return report_; }
    DesignerMode Mode() const { return mode_; }
    DesignerOptions Options;
    NewObjectDefaults Defaults;

    // Pages.
    int CurrentPageIndex() const { return currentPage_; }
    TnqPage& CurrentPage() const;
    void SetCurrentPage(int index);
    void AddPage();       // a report page with the printer model's default paper
    void AddDialogPage(); // a dialog page
    // Removes the current page (only while there is more than one).
    bool DeleteCurrentPage();
    // Called after the report was replaced (opened, new): page 0, no selection, no undo.
    void Reset();

    // Selection, in the order it was made.
    const std::vector<TnqView*>& Selected() const { return selected_; }
    int SelectionCount() const { return int(selected_.size()); }
    bool IsSelected(const TnqView& view) const;
    TnqView* FirstSelected() const { return selected_.empty() ? nullptr : selected_.front(); }
    // The selected object highest in z-order.
    TnqView* CurrentObject() const;
    // Two or more selected: the object with the largest right edge (then bottom edge).
    TnqView* CornerObject() const;
    // Two or more selected: from the smallest Left and Top to the corner object's edges.
    platform::Rect SelectionRect() const;
    void Select(TnqView& view, bool add = false);
    void Deselect(TnqView& view);
    void Toggle(TnqView& view);
    void ClearSelection();
    void SelectAll();
    // The selection in page-list order.
    std::vector<TnqView*> SelectedInListOrder() const;

    // Undo. Record* keep the state before a change; call them first.
    void RecordChange(const std::vector<TnqView*>& objects);
    void RecordInsert(const std::vector<TnqView*>& objects);
    void RecordDelete(const std::vector<TnqView*>& objects);
    void RecordZOrder(const std::vector<TnqView*>& objects);
    // An entry made beforehand (a drag keeps its copies when the button goes down).
    void RecordEntry(UndoEntry entry);
    bool CanUndo() const { return !undo_.Empty(); }
    bool CanRedo() const { return !redo_.Empty(); }
    // Applies the newest entry when it belongs to the current page.
    bool Undo();
    bool Redo();
    const TnqUndoList& UndoList() const { return undo_; }
    const TnqUndoList& RedoList() const { return redo_; }

    // Modified since the last save.
    bool Modified() const { return modified_; }
    void SetModified(bool modified);

    // Commands on the selection; each records its undo entry and honours restrictions.
    void DeleteSelection();
    std::string CopySelection() const; // the clipboard's bytes
    void CutSelection(std::string& clipboard);
    // Pastes objects copied before (on this page or another, in this report or another),
    // with new names and IDs, selected.
    bool Paste(const std::string& clipboard);
    void BringToFront();
    void SendToBack();
    // Ctrl+arrow: moves by one pixel; Shift+arrow: resizes by one pixel.
    void Nudge(Direction d, bool resize);
    // Arrow alone: the nearest non-band object in that direction becomes the selection.
    bool SelectNearest(Direction d);
    // Alt+arrow: moves the one selected object until it touches the nearest object.
    bool MoveToNeighbour(Direction d);
    void Align(AlignTool tool);
    void SetFrameWidth(float width);
    void SetFrameLines(uint16_t frameTyp); // 0 all off, 15 all on, or single toggles
    void ToggleFrameLine(uint16_t line);
    void SetFrameColor(int32_t color);
    void SetFrameStyle(uint16_t style);
    // Moves and sizes the selection onto the grid.
    void FitToGrid();
    void SetFillColor(int32_t color);
    void ToggleFontStyle(int style); // fsBold, fsItalic, fsUnderline on text objects
    void SetFontName(const std::string& name);
    void SetFontSize(int size);
    void SetFontColor(int32_t color);
    void SetAlignment(uint32_t mask, uint32_t value);

    // Inserting a new object (surface and field list): with the current defaults, named,
    // selected alone, recorded for undo.
    TnqView* InsertObject(uint8_t objectType, const std::string& className,
                          const platform::Rect& frame);
    // A band of that type, the page's list then ordered bands first.
    TnqView* InsertBand(int bandType, const platform::Rect& frame, int panelWidth);

    // The context menu's own entries of the topmost selected object (FillContextMenu),
    // when that object may be changed.
    TnqContextMenu ObjectMenuItems() const;
    // Runs one of those entries: one undo entry for the selected objects that may change,
    // then the entry, which acts on the whole selection.
    void RunObjectMenuItem(const TnqMenuItem& item);

    // The panel of the current page.
    platform::Size PanelSize() const;

    // Told after any change of objects, selection or page (the page also after the
    // report was replaced).
    DocumentSignal OnObjectsChanged;
    DocumentSignal OnSelectionChanged;
    DocumentSignal OnPageChanged;
    // Told after the data dictionary was edited or replaced (the field list lists it).
    DocumentSignal OnDictionaryChanged;

    void NotifyObjectsChanged();
    void NotifySelectionChanged();

private:
    bool apply(TnqUndoList& from, TnqUndoList& to);
    std::vector<TnqView*> modifiable(bool (*allowed)(const TnqView&)) const;
    // One undo entry for the selected texts that may change, then `edit` on each.
    void editSelectedTexts(const std::function<void(TnqMemoView&)>& edit);

    TnqReport& report_;
    DesignerMode mode_;
    int currentPage_ = 0;
    std::vector<TnqView*> selected_;
    TnqUndoList undo_;
    TnqUndoList redo_;
    bool modified_ = false;
};

// Band objects first, the overlay band first of all, cross bands after the other bands;
// otherwise the order stays.
void orderBandsFirst(TnqPage& page);

// The name stem of a band type: its caption without blanks, the letter after a blank
// upper-cased.
std::string bandNameStem(int bandType);

} // namespace nq
