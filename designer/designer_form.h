#pragma once
// The report designer's window (TnqDesignerForm): menus, the five toolbars, the page
// tabs, the scrolling design surface and the status bar in the chosen units. It edits a
// template (template mode) or one built page (prepared-page mode, from the preview's
// "编辑页"). Its decisions live in DesignerDocument and DesignSurface; files go through
// designer_files. The secondary windows plug in through designerWindows().

#include "designer/design_surface.h"
#include "designer/designer_document.h"
#include "designer/designer_windows.h"

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QScrollArea;
class QTabBar;
class QToolBar;

namespace nq {

class TnqDesignerPage;

enum class DesignerAction {
    New,
    NewFromGallery,
    Open,
    Save,
    SaveAs,
    Dictionary,
    ReportOptions,
    PageOptions,
    Preview,
    Exit,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    Delete,
    SelectAll,
    Edit,
    AddPage,
    AddDialog,
    DeletePage,
    BringToFront,
    SendToBack,
    Options,
    ObjectViewer,
    FieldList,
    HelpContents,
    HelpTool,
    About,
    Grid,
    GridAlign,
    FitToGrid,
};

class TnqDesignerForm : public QMainWindow {
public:
    TnqDesignerForm(TnqReport& report, DesignerMode mode = DesignerMode::Template,
                    QWidget* parent = nullptr);
    ~TnqDesignerForm() override;

    DesignerDocument& Document() { return *doc_; }
    DesignSurface& Surface() { return *surface_; }
    TnqDesignerPage* Page() const { return page_; }
    QAction* Action(DesignerAction action) const;
    QToolBar* ToolBar(const std::string& name) const;
    QTabBar* Tabs() const { return tabs_; }
    QString StatusText() const;

    // The file name shown in the caption and saved to: the report's, or "Untitled".
    std::string FileName() const;

    // Reading and writing templates of other forms than .nqf (nqdesigner's JSON form):
    // chosen by the extension, with ".nqf" built in. The designer's file names are GBK
    // (designer_files.h); Load and Save are given the file system's name.
    struct TemplateFormat {
        std::string Extension; // ".json"
        std::string Filter;    // "JSON (*.json)|*.json"
        std::function<void(TnqReport&, const std::string&)> Load;
        std::function<void(TnqReport&, const std::string&)> Save;
    };
    void AddTemplateFormat(TemplateFormat format);
    // The folder whose .nqt entries the "New report" window lists: the one set, else the
    // folder of the template being designed, else the current folder.
    void SetTemplateFolder(std::string folder) { templateFolder_ = std::move(folder); }
    std::string GalleryFolder() const;
    // Asked for the description and icon of a gallery entry ("New template"); nothing
    // cancels. The default opens that window.
    std::function<std::optional<std::pair<StringList, std::optional<std::string>>>()>
        AskGalleryEntry;
    // Asked for the band type of the band tool ("插入新 band"); the default opens that window.
    std::function<std::optional<int>()> AskBandType;

    // Commands (menus, toolbars, keys).
    void NewReport();      // an empty report with one page
    void NewFromGallery(); // the "New report" window
    bool OpenFile(const std::string& path = {});
    bool SaveFile();
    bool SaveFileAs(const std::string& path = {});
    void Preview();
    void DeletePage();
    void OpenObjectEditor(TnqView& view, bool textEditor);
    bool OpenWindow(DesignerWindow window, TnqView* object = nullptr);
    // Asks "保存变动 到 ...?" when modified: false when the user cancels.
    bool ConfirmLeave();
    // The key handling of the surface; true when handled.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    // After the report or the page changed: tabs, panel, toolbars, caption, repaint.
    void Refresh();
    // After the designer's options changed: grid buttons, button colours, units, page
    // position and band titles take effect at once.
    void ApplyOptions();
    // Restores the toolbars' places from the settings store and saves them.
    void RestoreToolBars();
    void SaveToolBars() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    void buildMenus();
    void buildToolBars();
    void buildTextToolBar();
    void buildFrameToolBar();
    void buildObjectToolBar();
    void buildAlignToolBar();
    void applyMode();
    void applyButtonStyle();
    void placePanel();
    void updateCaption();
    void updateCommands();
    void updateStatus();
    void updateToolBarsFromSelection();
    void rebuildTabs();
    void showContextMenu(platform::Point p);
    void setTool(DesignTool tool);
    const TemplateFormat* formatFor(const std::string& path) const;
    std::string openFilter() const;

    std::unique_ptr<DesignerDocument> doc_;
    std::unique_ptr<DesignSurface> surface_;
    TnqDesignerPage* page_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* holder_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QLabel* positionLabel_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QFontComboBox* fontName_ = nullptr;
    QComboBox* fontSize_ = nullptr;
    QComboBox* frameWidth_ = nullptr;
    std::map<DesignerAction, QAction*> actions_;
    std::map<std::string, QToolBar*> toolBars_;
    std::map<std::string, QAction*> toolActions_; // text, frame, tool buttons by role
    std::vector<TemplateFormat> formats_;
    std::string templateFolder_;
    std::string clipboard_;
    bool updatingToolBars_ = false;
    bool restoredPlacement_ = false;
    int listeners_[3] = {}; // objects, selection, page
};

// The designer open now (the one object editors record undo points with), or nullptr.
TnqDesignerForm* activeDesigner();

} // namespace nq
