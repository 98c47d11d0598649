#pragma once
// The preview window (TnqPreviewForm): the user's hub once a report is built. It takes
// the report's prepared pages while it shows them and lets the user zoom, scroll and
// page through them, open and save prepared-report files, print, search text, change
// the page setup and add or delete pages. Its decisions live in TnqPreviewState and
// TnqTextSearch; this class wires them to the screen.

#include "engine/output/preview_state.h"
#include "engine/output/text_search.h"

#include <QDialog>
#include <QPoint>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QPainter;
class QRegion;
class QScrollBar;
class QToolButton;

namespace nq {

class TnqEMFPages;
class TnqReport;
class TnqView;

enum class TnqPreviewButtonId {
    Zoom,
    Zoom100,
    OnePage,
    PageWidth,
    First,
    Prior,
    Next,
    Last,
    Open,
    Save,
    Export,
    Print,
    PageSetup,
    Find,
    Help,
    Close,
};

// The items of the zoom and page popup menu, in menu order.
enum class TnqPreviewMenuItem {
    Zoom200,
    Zoom150,
    Zoom100,
    Zoom75,
    Zoom50,
    Zoom25,
    Zoom10,
    PageWidth,
    OnePage,
    TwoPages,
    EditPage,
    AddPage,
    DeletePage,
};

// Lets the user edit one prepared page in the report designer; installed by the
// designer. Without it "编辑页" is not offered.
using TnqPreparedPageEditor = std::function<void(TnqReport& report, int pageIndex)>;
void SetPreparedPageEditor(TnqPreparedPageEditor editor);
TnqPreparedPageEditor& preparedPageEditorHook();

class TnqPreviewForm : public QDialog {
public:
    explicit TnqPreviewForm(QWidget* parent = nullptr);
    ~TnqPreviewForm() override;

    // Takes the report's pages (the report gets an empty store) and gives them back.
    void ConnectReport(TnqReport& report);
    void DisconnectReport();
    TnqReport* Report() const { return report_; }
    TnqEMFPages* Pages() const { return pages_.get(); }

    void ApplyReportSettings();
    void ResetView(bool toStart);
    void LayoutPages();
    void UpdatePageLabel();
    // ConnectReport, settings, view; then modal (returns when closed) or modeless.
    void ShowWindow(TnqReport& report);

    TnqPreviewState& State() { return state_; }
    TnqTextSearch& Search() { return search_; }

    // Commands of the toolbar, the menu and the keys.
    void ChooseZoomPercent(int percent);
    void ChooseZoomMode(TnqPreviewZoom mode);
    // Zooms in (positive) or out by that many zoom steps: "+" and "-", Ctrl+wheel.
    void ZoomBy(int steps);
    void GoToPage(int pageNo);
    void LoadFile();
    void SaveFile();
    // The pages into a file of a registered export format, chosen by its extension.
    void ExportFile();
    void PrintReport();
    void FindText();
    void FindAgain();
    // What the search dialog does on "确认".
    void StartSearch(const std::string& text, bool caseSensitive, bool fromCurrentPage);
    void PageSetup();
    void EditPage();
    void AddPage();
    void DeletePage();
    void ShowZoomMenu();
    void ClosePreview();

    // Embedding (TnqPreview): the page area with its bars and label, and the toolbar.
    QWidget* Panel() const;
    QWidget* Toolbar() const;
    void SetToolbarInWindow(bool inWindow) { toolbarInWindow_ = inWindow; }
    void SetPageChanged(std::function<void(int pageNo)> callback);
    void SetWheelStep(int factor) { wheelStep_ = factor; }
    int WheelStep() const { return wheelStep_; }
    void SetPopupMenu(QMenu* menu) { hostMenu_ = menu; }
    void SetChildWindow(bool child) { childWindow_ = child; }

    // The controls, for tests.
    QToolButton* Button(TnqPreviewButtonId id) const;
    QAction* MenuAction(TnqPreviewMenuItem item) const;
    QMenu* PopupMenu() const;
    QLabel* PageLabel() const;
    QWidget* PageArea() const;
    QScrollBar* VerticalBar() const;
    QScrollBar* HorizontalBar() const;
    // Pages that keep live objects now.
    int LivePages() const;
    // The last hit marked on a page (page from 0, or -1), in sheet units.
    int MarkedPage() const { return markedPage_; }

    // The page area calls these.
    void PaintPages(QPainter& painter, const QRegion& region);
    void MousePress(QPoint p, bool left);
    void MouseMove(QPoint p, bool leftHeld);
    void MouseRelease(QPoint p, bool right);
    // Notches of the wheel, away from the user positive; with Ctrl they zoom.
    void Wheel(int notches, bool ctrl = false);
    void AreaResized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    struct Widgets;

    void buildWidgets();
    void showZoomState();
    // After anything moved the view: scroll bars, pixels or a repaint, the label.
    void viewMoved(int oldX, int oldY, bool relaid);
    void scrollBarMoved(bool vertical, int value);
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void popupAt(QPoint globalPos, bool withPageItems);
    void releaseAllPages();
    void restorePlacement();
    void savePlacement();
    bool canPrint() const;
    bool canEditPages() const;
    bool hasPages() const;
    bool rebuild();
    void markHit();

    std::unique_ptr<Widgets> w_;
    TnqReport* report_ = nullptr;
    std::shared_ptr<TnqEMFPages> pages_;
    TnqPreviewState state_;
    TnqTextSearch search_;
    std::function<void(int)> pageChanged_;
    QMenu* hostMenu_ = nullptr;
    bool toolbarInWindow_ = true;
    bool childWindow_ = false;
    bool paintingAllowed_ = true;
    bool syncingBars_ = false;
    int wheelStep_ = 1;
    bool dragging_ = false;
    QPoint dragFrom_;
    int markedPage_ = -1;
    TnqRect markedBox_;
    bool placementRestored_ = false;
};

} // namespace nq
