/*
 * The designer's main window. It wraps a DesignerDocument and the DesignSurface drawing it, shows
 * the page widget in a scroll area under a page tab bar, and builds menus and five toolbars from
 * action tables. Menu entries, toolbar buttons and keys forwarded by the page widget become calls
 * on the document. The document's change signals come back here to repaint the page and update
 * status labels, command states, caption and toolbar values. Secondary windows open through
 * designerWindows() hooks given a DesignerContext. Window and toolbar placement is read from
 * settings on first show and written on close.
 */
#include "designer/designer_form.h"

#include "designer/band_editor_dialogs.h"
#include "designer/control_editor_dialogs.h"
#include "designer/designer_files.h"
#include "designer/designer_page.h"
#include "designer/designer_windows.h"
#include "designer/field_list_dialog.h"
#include "designer/restrictions.h"
#include "designer/surface_rules.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/addin_registry.h"
#include "engine/model/band_view.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/subreport_view.h"
#include "engine/output/qt/show_report.h"
#include "engine/output/window_placement.h"
#include "platform/gbk_codec.h"
#include "platform/qt/qt_text.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/ui.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace nq {
namespace {

// Holds the form last shown or last back from a preview, for activeDesigner(). The destructor
// clears it only while it still names that form, so closing one designer leaves another's entry
// alone.
TnqDesignerForm*& activeDesignerSlot()
{
    static TnqDesignerForm* designer = nullptr;
    return designer;
}

// Qt captions are written here as UTF-8 literals; u() makes QStrings of them. gbk() below turns
// the same kind of literal into the GBK text this file passes to platform::ui() boxes and to file
// filters.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

std::string gbk(const char* utf8)
{
    return platform::utf8ToGbk(utf8);
}

// Copied objects travel on the system clipboard under this type. Paste prefers it, and falls back
// to the bytes kept in clipboard_ when the clipboard holds something else.
constexpr const char* kClipboardMime = "application/x-nq-designer-objects";

// A small toolbar picture: a glyph on a light face, drawn rather than shipped.
QIcon glyphIcon(const QString& glyph, QColor color = QColor(30, 30, 30), int weight = QFont::Bold)
{
    // The font size depends on the glyph's length in UTF-16 units. One or two units ("B", "+页")
    // get 13 pixels; three or more get 8 so they still fit the 20 by 20 square.
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont font = p.font();
    font.setPixelSize(glyph.size() > 2 ? 8 : 13);
    font.setWeight(QFont::Weight(weight));
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

// Frame-line pictures: a square with the named sides drawn thick.
QIcon frameIcon(uint16_t lines)
{
    // The dotted 12 by 12 outline always shows the box. Each of the nqftTop, nqftLeft, nqftBottom
    // and nqftRight bits set in lines adds that side in black, so frameIcon(0) is the outline
    // alone.
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(170, 170, 170), 1, Qt::DotLine));
    p.drawRect(4, 4, 12, 12);
    p.setPen(QPen(Qt::black, 2));
    if (lines & nqftTop)
        p.drawLine(4, 4, 16, 4);
    if (lines & nqftLeft)
        p.drawLine(4, 4, 4, 16);
    if (lines & nqftBottom)
        p.drawLine(4, 16, 16, 16);
    if (lines & nqftRight)
        p.drawLine(16, 4, 16, 16);
    return QIcon(pixmap);
}

// Alignment pictures: the bars of the objects and the line they are aligned on.
QIcon alignIcon(AlignTool tool)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor bar(40, 90, 160);
    // h paints a 4-pixel-high bar and v a 4-pixel-wide one; each case chains its strokes with the
    // comma operator. Where a black line comes before the bars, it marks the edge or centre they
    // line up on.
    auto h = [&](int x, int y, int w) { p.fillRect(x, y, w, 4, bar); };
    auto v = [&](int x, int y, int hgt) { p.fillRect(x, y, 4, hgt, bar); };
    p.setPen(Qt::black);
    switch (tool) {
    case AlignTool::Left:
        p.drawLine(3, 2, 3, 17), h(4, 4, 12), h(4, 11, 7);
        break;
    case AlignTool::Right:
        p.drawLine(16, 2, 16, 17), h(4, 4, 12), h(9, 11, 7);
        break;
    case AlignTool::HCentre:
        p.drawLine(10, 2, 10, 17), h(3, 4, 14), h(6, 11, 8);
        break;
    case AlignTool::HCentreWindow:
        p.drawRect(1, 1, 17, 17), h(6, 8, 8);
        break;
    case AlignTool::HSpread:
        v(2, 5, 10), v(8, 5, 10), v(14, 5, 10);
        break;
    case AlignTool::Top:
        p.drawLine(2, 3, 17, 3), v(4, 4, 12), v(11, 4, 7);
        break;
    case AlignTool::Bottom:
        p.drawLine(2, 16, 17, 16), v(4, 4, 12), v(11, 9, 7);
        break;
    case AlignTool::VCentre:
        p.drawLine(2, 10, 17, 10), v(4, 3, 14), v(11, 6, 8);
        break;
    case AlignTool::VCentreWindow:
        p.drawRect(1, 1, 17, 17), v(8, 6, 8);
        break;
    case AlignTool::VSpread:
        h(5, 2, 10), h(5, 8, 10), h(5, 14, 10);
        break;
    case AlignTool::Chain:
        h(1, 8, 6), p.fillRect(7, 8, 6, 4, QColor(160, 90, 40)), h(13, 8, 6);
        break;
    case AlignTool::MinWidth:
        h(4, 4, 12), h(4, 11, 12), p.drawLine(2, 17, 8, 17);
        break;
    case AlignTool::MaxWidth:
        h(2, 4, 16), h(2, 11, 16), p.drawLine(2, 17, 17, 17);
        break;
    case AlignTool::MinHeight:
        v(4, 4, 12), v(11, 4, 12), p.drawLine(17, 2, 17, 8);
        break;
    case AlignTool::MaxHeight:
        v(4, 2, 16), v(11, 2, 16), p.drawLine(17, 2, 17, 17);
        break;
    }
    return QIcon(pixmap);
}

// Icons from the application's style, used for the file, arrow, help and close buttons of the
// standard toolbar.
QIcon standardIcon(QStyle::StandardPixmap pixmap)
{
    return QApplication::style()->standardIcon(pixmap);
}

// "New template": a description and, if wanted, an icon from a bitmap file.
std::optional<std::pair<StringList, std::optional<std::string>>> galleryEntryWindow(QWidget* parent)
{
    // A modal dialog that returns nullopt on Cancel; SaveFileAs then writes no gallery file.
    QDialog dialog(parent);
    dialog.setWindowTitle(u("New template"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QPlainTextEdit(&dialog);
    layout->addWidget(text);
    auto* iconRow = new QHBoxLayout;
    auto* iconLabel = new QLabel(&dialog);
    iconLabel->setFixedSize(48, 48);
    auto* iconButton = new QPushButton(u("图标..."), &dialog);
    iconRow->addWidget(iconLabel);
    iconRow->addWidget(iconButton);
    layout->addLayout(iconRow);
    std::optional<std::string> icon;
    // The chosen picture is decoded by QImage and saved again as BMP, so the stored icon is a
    // bitmap file image whatever format was read. A cancelled or unreadable choice gives a null
    // image and keeps the icon picked before.
    QObject::connect(iconButton, &QPushButton::clicked, &dialog, [&] {
        const QString name = QFileDialog::getOpenFileName(&dialog, {}, {}, u("位图 (*.bmp)"));
        QImage image(name);
        if (image.isNull())
            return;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        icon = bytes.toStdString();
        iconLabel->setPixmap(QPixmap::fromImage(image).scaled(48, 48, Qt::KeepAspectRatio));
    });
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Each line of the text becomes one description line. An untouched box splits into one empty
    // line; that case becomes an empty list, so the gallery lists the entry under its file name.
    StringList description;
    for (const QString& line : text->toPlainText().split('\n'))
        description.push_back(platform::fromQString(line));
    if (description.size() == 1 && description[0].empty())
        description.clear();
    return std::pair{description, icon};
}

// Shows the exception's text in an error box with only an Ok button.
void showError(const std::exception& e)
{
    platform::ui().messageBox(e.what(), text(TextId::ErrorCaption), platform::MessageIcon::Error,
                              platform::MessageButtons::Ok);
}

} // namespace

TnqDesignerForm* activeDesigner()
{
    return activeDesignerSlot();
}

// Options come from the settings before anything is built, because buildActions reads the grid
// checks and applyButtonStyle the grey-button choice from them.
TnqDesignerForm::TnqDesignerForm(TnqReport& report, DesignerMode mode, QWidget* parent)
    : QMainWindow(parent), doc_(std::make_unique<DesignerDocument>(report, mode)),
      surface_(std::make_unique<DesignSurface>(*doc_))
{
    setObjectName("TnqDesignerForm");
    doc_->Options.Load(platform::settings());
    AskBandType = [this] { return chooseBandType(this, doc_->Report(), doc_->CurrentPageIndex()); };
    AskGalleryEntry = [this] { return galleryEntryWindow(this); };
    // The surface asks AskBandType at the moment it needs a band type, so a replacement set after
    // construction still takes effect. An empty AskBandType gives the surface no band type.
    surface_->ChooseBandType = [this]() -> std::optional<int> {
        return AskBandType ? AskBandType() : std::nullopt;
    };
    surface_->OpenEditor = [this](TnqView& v, bool text) { OpenObjectEditor(v, text); };
    // A report page opens its page options, a dialog page its own editor: both are the
    // page options window, which knows the page's kind.
    surface_->OpenPageOptions = [this] { OpenWindow(DesignerWindow::PageOptions); };
    surface_->ContextMenu = [this](platform::Point p) { showContextMenu(p); };

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabs_ = new QTabBar(central);
    tabs_->setExpanding(false);
    layout->addWidget(tabs_);
    scroll_ = new QScrollArea(central);
    scroll_->setBackgroundRole(QPalette::Dark);
    holder_ = new QWidget;
    scroll_->setWidget(holder_);
    scroll_->setWidgetResizable(false);
    // Watching the viewport lets eventFilter place the panel again whenever the visible area
    // changes size.
    scroll_->viewport()->installEventFilter(this);
    scroll_->verticalScrollBar()->setSingleStep(10);
    scroll_->horizontalScrollBar()->setSingleStep(10);
    page_ = new TnqDesignerPage(*doc_, *surface_, holder_);
    // Keys on the page widget reach HandleKey first. It answers false for keys it leaves to the
    // page.
    page_->KeyHandler = [this](QKeyEvent* e) { return HandleKey(e->key(), e->modifiers()); };
    layout->addWidget(scroll_, 1);
    setCentralWidget(central);

    positionLabel_ = new QLabel(this);
    sizeLabel_ = new QLabel(this);
    nameLabel_ = new QLabel(this);
    positionLabel_->setMinimumWidth(120);
    sizeLabel_->setMinimumWidth(120);
    statusBar()->addWidget(positionLabel_);
    statusBar()->addWidget(sizeLabel_);
    statusBar()->addWidget(nameLabel_, 1);

    // The order matters. Menus and toolbars look their actions up with Action(), and buildToolBars
    // fills the toolbar submenu that buildMenus created.
    buildActions();
    buildMenus();
    buildToolBars();

    // The index is -1 while the bar is empty, and equals the current page when the document chose
    // it. Both cases are skipped, so no second page change starts.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index != doc_->CurrentPageIndex())
            doc_->SetCurrentPage(index);
    });
    tabs_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Outside template mode the tab bar offers no menu, since pages cannot be added or removed
    // there.
    connect(tabs_, &QTabBar::customContextMenuRequested, this, [this](QPoint p) {
        if (doc_->Mode() == DesignerMode::PreparedPage)
            return;
        QMenu menu(this);
        menu.addAction(Action(DesignerAction::AddPage));
        menu.addAction(Action(DesignerAction::AddDialog));
        menu.addAction(Action(DesignerAction::DeletePage));
        menu.exec(tabs_->mapToGlobal(p));
    });

    // The ids are kept so the destructor can disconnect these listeners before the document goes.
    // After an insert, the surface's tool can be back at Select while the toolbar still shows the
    // insert button; setTool then checks the select button again.
    listeners_[0] = doc_->OnObjectsChanged.Connect([this] {
        if (surface_->Tool.Kind == ToolKind::Select && !toolActions_["toolSelect"]->isChecked())
            setTool(surface_->Tool);
        page_->update();
        updateStatus();
        updateCommands();
        updateCaption();
    });
    // A selection change also copies the current object's font, alignment and frame width into the
    // toolbars.
    listeners_[1] = doc_->OnSelectionChanged.Connect([this] {
        page_->update();
        updateStatus();
        updateCommands();
        updateToolBarsFromSelection();
    });
    listeners_[2] = doc_->OnPageChanged.Connect([this] { Refresh(); });

    // applyMode runs after the toolbars exist, since it hides their buttons. The engine's active
    // report and page are set here and again by each Refresh.
    applyMode();
    applyButtonStyle();
    engineState().ActiveReport = &report;
    engineState().ActivePage = &doc_->CurrentPage();
    Refresh();
    resize(1200, 860);
}

TnqDesignerForm::~TnqDesignerForm()
{
    if (activeDesignerSlot() == this)
        activeDesignerSlot() = nullptr;
    // The surface goes before the document it draws; nothing reports to this window now.
    // Floating secondary windows (viewer, field list) follow the document: they go
    // before it does, not after it with the other children.
    std::vector<QPointer<QWidget>> windows;
    // Only direct children that are top-level windows count; toolbars and menus are left to Qt. A
    // window deleted along with an earlier one reads as null through its QPointer, and deleting
    // null does nothing.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() && !qobject_cast<QToolBar*>(child) && !qobject_cast<QMenu*>(child))
            windows.emplace_back(child);
    }
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    // Disconnecting before page_ goes keeps a late signal from repainting or updating a form that
    // is being destroyed.
    doc_->OnObjectsChanged.Disconnect(listeners_[0]);
    doc_->OnSelectionChanged.Disconnect(listeners_[1]);
    doc_->OnPageChanged.Disconnect(listeners_[2]);
    delete page_;
    page_ = nullptr;
}

// Null when buildActions made no action for the id.
QAction* TnqDesignerForm::Action(DesignerAction action) const
{
    const auto it = actions_.find(action);
    return it == actions_.end() ? nullptr : it->second;
}

QToolBar* TnqDesignerForm::ToolBar(const std::string& name) const
{
    const auto it = toolBars_.find(name);
    return it == toolBars_.end() ? nullptr : it->second;
}

// A prepared page never shows a file name of its own. SaveFile uses kUntitled to send an unsaved
// template to Save As.
std::string TnqDesignerForm::FileName() const
{
    if (doc_->Mode() == DesignerMode::PreparedPage || doc_->Report().FileName.empty())
        return kUntitled;
    return doc_->Report().FileName;
}

void TnqDesignerForm::AddTemplateFormat(TemplateFormat format)
{
    formats_.push_back(std::move(format));
}

// Compares the upper-cased end of the path with each registered extension, in registration order,
// and the first match wins. For example "Reports/q.ABC" matches a format registered with ".abc".
// The size check keeps compare in range for paths shorter than the extension.
const TnqDesignerForm::TemplateFormat* TnqDesignerForm::formatFor(const std::string& path) const
{
    const std::string upper = upperCase(path);
    for (const TemplateFormat& f : formats_) {
        const std::string ext = upperCase(f.Extension);
        if (upper.size() >= ext.size() &&
            upper.compare(upper.size() - ext.size(), ext.size(), ext) == 0)
            return &f;
    }
    return nullptr;
}

// Each Spec row ties an id to its caption, shortcut and handler. Cut, Copy and Paste go through
// HandleKey as Shift+Del, Ctrl+Ins and Shift+Ins, so menu, toolbar and keys share one clipboard
// path that also fills the system clipboard.
void TnqDesignerForm::buildActions()
{
    struct Spec {
        DesignerAction id;
        const char* caption;
        QKeySequence key;
        std::function<void()> run;
    };
    const Spec specs[] = {
        {DesignerAction::New, "新建(&N)...", QKeySequence("Ctrl+N"), [this] { NewFromGallery(); }},
        {DesignerAction::NewFromGallery, "新建报表", {}, [this] { NewReport(); }},
        {DesignerAction::Open, "打开(&O)...", QKeySequence("Ctrl+O"), [this] { OpenFile(); }},
        {DesignerAction::Save, "保存(&S)", QKeySequence("Ctrl+S"), [this] { SaveFile(); }},
        {DesignerAction::SaveAs, "保存(&a)...", {}, [this] { SaveFileAs(); }},
        {DesignerAction::Dictionary,
         "数据字典(&D)...",
         {},
         [this] { OpenWindow(DesignerWindow::Dictionary); }},
        {DesignerAction::ReportOptions,
         "报表设置(&R)...",
         {},
         [this] { OpenWindow(DesignerWindow::ReportOptions); }},
        {DesignerAction::PageOptions,
         "页面设置(&P)...",
         {},
         [this] { OpenWindow(DesignerWindow::PageOptions); }},
        {DesignerAction::Preview, "预览(&V)", QKeySequence("Ctrl+P"), [this] { Preview(); }},
        {DesignerAction::Exit, "退出(&x)", {}, [this] { close(); }},
        {DesignerAction::Undo, "取消(&Undo)", QKeySequence("Ctrl+Z"), [this] { doc_->Undo(); }},
        {DesignerAction::Redo, "重做(&Redo)", QKeySequence("Ctrl+Y"), [this] { doc_->Redo(); }},
        {DesignerAction::Cut, "剪切(&U)", QKeySequence("Ctrl+X"),
         [this] { HandleKey(Qt::Key_Delete, Qt::ShiftModifier); }},
        {DesignerAction::Copy, "复制(&C)", QKeySequence("Ctrl+C"),
         [this] { HandleKey(Qt::Key_Insert, Qt::ControlModifier); }},
        {DesignerAction::Paste, "粘贴(&P)", QKeySequence("Ctrl+V"),
         [this] { HandleKey(Qt::Key_Insert, Qt::ShiftModifier); }},
        {DesignerAction::Delete, "删除(&D)", QKeySequence(Qt::Key_Delete),
         [this] { doc_->DeleteSelection(); }},
        {DesignerAction::SelectAll, "全选(&a)", QKeySequence("Ctrl+A"),
         [this] { doc_->SelectAll(); }},
        {DesignerAction::Edit,
         "编辑(&E)...",
         {},
         [this] {
             if (TnqView* v = doc_->CurrentObject())
                 OpenObjectEditor(*v, false);
         }},
        {DesignerAction::AddPage, "添加页(&A)", {}, [this] { doc_->AddPage(); }},
        {DesignerAction::AddDialog, "添加对话框(&f)", {}, [this] { doc_->AddDialogPage(); }},
        {DesignerAction::DeletePage, "删除页(&R)", {}, [this] { DeletePage(); }},
        {DesignerAction::BringToFront, "放到最前面(&f)", {}, [this] { doc_->BringToFront(); }},
        {DesignerAction::SendToBack, "放到最后面(&b)", {}, [this] { doc_->SendToBack(); }},
        {DesignerAction::Options,
         "选项(&O)...",
         {},
         [this] { OpenWindow(DesignerWindow::DesignerOptions); }},
        {DesignerAction::ObjectViewer,
         "对象查看器(&I)",
         {},
         [this] { OpenWindow(DesignerWindow::ObjectViewer); }},
        {DesignerAction::FieldList,
         "插入数据字段",
         {},
         [this] { OpenWindow(DesignerWindow::FieldList); }},
        {DesignerAction::HelpContents, "帮助内容(&H)", QKeySequence(Qt::Key_F1), {}},
        {DesignerAction::HelpTool, "帮助工具(&t)", QKeySequence("Shift+F1"), {}},
        {DesignerAction::About,
         "关于(&A)...",
         {},
         [this] {
             platform::ui().messageBox(gbk("设计器"), gbk("关于"),
                                       platform::MessageIcon::Information,
                                       platform::MessageButtons::Ok);
         }},
        {DesignerAction::Grid,
         "栅格",
         {},
         [this] {
             doc_->Options.GridShow = Action(DesignerAction::Grid)->isChecked();
             page_->update();
         }},
        {DesignerAction::GridAlign,
         "栅格对齐",
         {},
         [this] { doc_->Options.GridAlign = Action(DesignerAction::GridAlign)->isChecked(); }},
        {DesignerAction::FitToGrid, "匹配栅格", {}, [this] { doc_->FitToGrid(); }},
    };
    // Every row gets its QAction, stored by id for Action(). A row without a handler gets a
    // disabled action.
    for (const Spec& spec : specs) {
        auto* action = new QAction(u(spec.caption), this);
        if (!spec.key.isEmpty())
            action->setShortcut(spec.key);
        if (spec.run)
            connect(action, &QAction::triggered, this, [run = spec.run] { run(); });
        else
            action->setEnabled(false); // no help file comes with this system
        actions_[spec.id] = action;
    }
    // A click toggles Grid and GridAlign before their handlers read isChecked into the options;
    // the check starts from the loaded options.
    Action(DesignerAction::Grid)->setCheckable(true);
    Action(DesignerAction::Grid)->setChecked(doc_->Options.GridShow);
    Action(DesignerAction::GridAlign)->setCheckable(true);
    Action(DesignerAction::GridAlign)->setChecked(doc_->Options.GridAlign);
    // Del, the frame and font keys also reach the surface; the menu keeps the others.
    Action(DesignerAction::Delete)->setShortcutContext(Qt::WidgetWithChildrenShortcut);
}

// The menus hold the same QActions as the context menu, so updateCommands enabling or disabling
// one action covers both.
void TnqDesignerForm::buildMenus()
{
    QMenu* file = menuBar()->addMenu(u("文件(&F)"));
    for (DesignerAction a :
         {DesignerAction::New, DesignerAction::Open, DesignerAction::Save, DesignerAction::SaveAs})
        file->addAction(Action(a));
    file->addSeparator();
    for (DesignerAction a : {DesignerAction::Dictionary, DesignerAction::ReportOptions,
                             DesignerAction::PageOptions, DesignerAction::Preview})
        file->addAction(Action(a));
    file->addSeparator();
    file->addAction(Action(DesignerAction::Exit));

    QMenu* edit = menuBar()->addMenu(u("编辑(&E)"));
    for (DesignerAction a : {DesignerAction::Undo, DesignerAction::Redo})
        edit->addAction(Action(a));
    edit->addSeparator();
    for (DesignerAction a :
         {DesignerAction::Cut, DesignerAction::Copy, DesignerAction::Paste, DesignerAction::Delete,
          DesignerAction::SelectAll, DesignerAction::Edit})
        edit->addAction(Action(a));
    edit->addSeparator();
    for (DesignerAction a :
         {DesignerAction::AddPage, DesignerAction::AddDialog, DesignerAction::DeletePage})
        edit->addAction(Action(a));
    edit->addSeparator();
    edit->addAction(Action(DesignerAction::BringToFront));
    edit->addAction(Action(DesignerAction::SendToBack));

    QMenu* tools = menuBar()->addMenu(u("工具(&T)"));
    QMenu* bars = tools->addMenu(u("工具栏(&T)"));
    // buildToolBars finds this submenu again by its object name.
    bars->setObjectName("ToolBarsMenu");
    tools->addAction(Action(DesignerAction::Options));

    QMenu* help = menuBar()->addMenu(u("帮助(&H)"));
    help->addAction(Action(DesignerAction::HelpContents));
    help->addAction(Action(DesignerAction::HelpTool));
    help->addSeparator();
    help->addAction(Action(DesignerAction::About));
}

// Each standard button is a second QAction. It carries the toolbar hint as text and is tied to the
// menu action of the same id, which stays the one that updateCommands and applyMode change.
void TnqDesignerForm::buildToolBars()
{
    auto* standard = addToolBar(u("标准"));
    standard->setObjectName("Standard");
    toolBars_["Standard"] = standard;
    struct Button {
        DesignerAction id;
        const char* hint;
        QIcon icon;
    };
    const Button buttons[] = {
        {DesignerAction::NewFromGallery, "新建报表", standardIcon(QStyle::SP_FileIcon)},
        {DesignerAction::Open, "打开报表", standardIcon(QStyle::SP_DialogOpenButton)},
        {DesignerAction::Save, "保存报表", standardIcon(QStyle::SP_DialogSaveButton)},
        {DesignerAction::Preview, "预览报表", glyphIcon(u("预"))},
        {DesignerAction::Cut, "剪切", glyphIcon(u("剪"))},
        {DesignerAction::Copy, "复制", glyphIcon(u("复"))},
        {DesignerAction::Paste, "粘贴", glyphIcon(u("贴"))},
        {DesignerAction::Undo, "取消最后一次操作", standardIcon(QStyle::SP_ArrowBack)},
        {DesignerAction::Redo, "重做取消的操作", standardIcon(QStyle::SP_ArrowForward)},
        {DesignerAction::BringToFront, "放在最前面", glyphIcon(u("前"))},
        {DesignerAction::SendToBack, "放到最后面", glyphIcon(u("后"))},
        {DesignerAction::SelectAll, "全选", glyphIcon(u("全"))},
        {DesignerAction::AddPage, "添加页", glyphIcon(u("+页"))},
        {DesignerAction::DeletePage, "删除页", glyphIcon(u("-页"))},
        {DesignerAction::PageOptions, "页选项", glyphIcon(u("页"))},
        {DesignerAction::AddDialog, "添加对话框", glyphIcon(u("+框"))},
        {DesignerAction::Grid, "栅格", glyphIcon(u("#"))},
        {DesignerAction::GridAlign, "栅格对齐", glyphIcon(u("对"))},
        {DesignerAction::FitToGrid, "匹配栅格", glyphIcon(u("▦"))},
        {DesignerAction::HelpContents, "显示帮助", standardIcon(QStyle::SP_DialogHelpButton)},
        {DesignerAction::Exit, "关闭", standardIcon(QStyle::SP_DialogCloseButton)},
    };
    for (const Button& b : buttons) {
        QAction* a = Action(b.id);
        a->setIcon(b.icon);
        // The hint of the toolbar button, not the menu caption.
        auto* shown = new QAction(b.icon, u(b.hint), this);
        shown->setToolTip(u(b.hint));
        shown->setCheckable(a->isCheckable());
        shown->setChecked(a->isChecked());
        shown->setEnabled(a->isEnabled());
        connect(shown, &QAction::triggered, a, [a, shown] {
            if (a->isCheckable())
                a->setChecked(shown->isChecked());
            a->trigger();
        });
        // Whenever the menu action changes, its button copies the enabled, checked and visible
        // state.
        connect(a, &QAction::changed, shown, [a, shown] {
            shown->setEnabled(a->isEnabled());
            shown->setChecked(a->isChecked());
            shown->setVisible(a->isVisible());
        });
        standard->addAction(shown);
        // The key is the hint with a "std:" prefix, which keeps it apart from the text and frame
        // keys.
        toolActions_[std::string("std:") + b.hint] = shown;
    }
    buildTextToolBar();
    buildFrameToolBar();
    buildObjectToolBar();
    buildAlignToolBar();

    // The Toolbox row shows the Objects toolbar under its own caption and the Objects row is
    // skipped, so that toolbar is listed once. Each row uses the toolbar's toggleViewAction, which
    // shows or hides it.
    QMenu* bars = menuBar()->findChild<QMenu*>("ToolBarsMenu");
    const std::pair<const char*, const char*> listed[] = {
        {"Frame", "矩形(&R)"},   {"Standard", "标准(&S)"},        {"Text", "文本(&T)"},
        {"Objects", "对象(&O)"}, {"Alignment", "对齐工具栏(&A)"}, {"Toolbox", "工具箱(&l)"},
    };
    for (const auto& [name, caption] : listed) {
        QToolBar* bar = ToolBar(name == std::string("Toolbox") ? "Objects" : name);
        if (!bar || name == std::string("Objects"))
            continue;
        QAction* toggle = bar->toggleViewAction();
        toggle->setText(u(caption));
        bars->addAction(toggle);
    }
    // After the toolbars, the submenu lists the object viewer and field list, the same actions as
    // their commands.
    bars->addAction(Action(DesignerAction::ObjectViewer));
    bars->addAction(Action(DesignerAction::FieldList));
}

void TnqDesignerForm::buildTextToolBar()
{
    auto* bar = new QToolBar(u("文本"), this);
    bar->setObjectName("Text");
    // The break starts the text toolbar on a new row below the standard one.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, bar);
    toolBars_["Text"] = bar;
    fontName_ = new QFontComboBox(bar);
    fontName_->setToolTip(u("字体名称"));
    fontName_->setMaximumWidth(160);
    bar->addWidget(fontName_);
    // updatingToolBars_ is set while updateToolBarsFromSelection copies the selection's values
    // into these boxes. This keeps those programmatic changes from going back to the document as
    // edits.
    connect(fontName_, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        if (!updatingToolBars_)
            doc_->SetFontName(platform::fromQString(f.family()));
    });
    fontSize_ = new QComboBox(bar);
    fontSize_->setToolTip(u("字体大小"));
    fontSize_->setEditable(true);
    for (int size : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        fontSize_->addItem(QString::number(size));
    fontSize_->setCurrentText("10");
    bar->addWidget(fontSize_);
    connect(fontSize_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        bool ok = false;
        const int size = text.toInt(&ok);
        // Typed sizes that are not numbers or lie outside 5 to 72 are ignored; "100" leaves the
        // selection's font as it is.
        if (!updatingToolBars_ && ok && size >= 5 && size <= 72)
            doc_->SetFontSize(size);
    });
    // Registers a text-toolbar button under key in toolActions_, where updateToolBarsFromSelection
    // and updateCommands find it.
    auto add = [&](const char* key, const char* hint, QIcon icon, std::function<void()> run,
                   bool checkable = false) {
        auto* a = bar->addAction(icon, u(hint));
        a->setToolTip(u(hint));
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, [run] { run(); });
        toolActions_[key] = a;
        return a;
    };
    add(
        "bold", "粗体", glyphIcon("B"), [this] { doc_->ToggleFontStyle(fsBold); }, true);
    add(
        "italic", "斜体", glyphIcon("I", Qt::black, QFont::Normal),
        [this] { doc_->ToggleFontStyle(fsItalic); }, true);
    add(
        "underline", "下划线", glyphIcon("U"), [this] { doc_->ToggleFontStyle(fsUnderline); },
        true);
    // The colour dialog starts from the default font colour; a cancelled dialog changes nothing.
    add("fontColor", "字体颜色", glyphIcon("A", QColor(200, 0, 0)), [this] {
        if (auto c = platform::ui().chooseColor(uint32_t(doc_->Defaults.Font.Color)))
            doc_->SetFontColor(int32_t(*c));
    });
    add("highlight", "条件高亮度", glyphIcon(u("亮")),
        [this] { OpenWindow(DesignerWindow::Highlight, doc_->CurrentObject()); });
    bar->addSeparator();
    add("alignLeft", "左对齐", glyphIcon(u("≡◂")),
        [this] { doc_->SetAlignment(nqtaHorizontalMask, nqtaLeft); });
    add("alignRight", "右对齐", glyphIcon(u("▸≡")),
        [this] { doc_->SetAlignment(nqtaHorizontalMask, nqtaRight); });
    add("alignCenter", "中间对齐", glyphIcon(u("≡")),
        [this] { doc_->SetAlignment(nqtaHorizontalMask, nqtaCenter); });
    add(
        "rotate", "转90度", glyphIcon(u("⟲")),
        [this] {
            // Toggles the vertical bit from the current text object's alignment, or from the
            // defaults when no text object is current. With the bit set it passes 0 to clear it,
            // otherwise nqtaVertical to set it, under the single-bit mask.
            const TnqMemoView* m = dynamic_cast<TnqMemoView*>(doc_->CurrentObject());
            const uint32_t current = m ? m->Alignment : doc_->Defaults.Alignment;
            doc_->SetAlignment(nqtaVertical, current & nqtaVertical ? 0 : nqtaVertical);
        },
        true);
    add("alignMiddle", "垂向中间对齐", glyphIcon(u("⊟")),
        [this] { doc_->SetAlignment(nqtaVerticalMask, nqtaMiddle); });
    add("alignTop", "顶端对齐", glyphIcon(u("⊤")),
        [this] { doc_->SetAlignment(nqtaVerticalMask, nqtaTop); });
    add("alignBottom", "底端对齐", glyphIcon(u("⊥")),
        [this] { doc_->SetAlignment(nqtaVerticalMask, nqtaDown); });
    add("alignWidth", "宽度对齐", glyphIcon(u("☰")),
        [this] { doc_->SetAlignment(nqtaHorizontalMask, nqtaJustify); });
}

void TnqDesignerForm::buildFrameToolBar()
{
    auto* bar = new QToolBar(u("矩形"), this);
    bar->setObjectName("Frame");
    addToolBar(Qt::TopToolBarArea, bar);
    toolBars_["Frame"] = bar;
    auto add = [&](const char* key, const char* hint, QIcon icon, std::function<void()> run) {
        auto* a = bar->addAction(icon, u(hint));
        a->setToolTip(u(hint));
        connect(a, &QAction::triggered, this, [run] { run(); });
        toolActions_[key] = a;
    };
    add("frameTop", "顶框线", frameIcon(nqftTop), [this] { doc_->ToggleFrameLine(nqftTop); });
    add("frameLeft", "左框线", frameIcon(nqftLeft), [this] { doc_->ToggleFrameLine(nqftLeft); });
    add("frameBottom", "底框线", frameIcon(nqftBottom),
        [this] { doc_->ToggleFrameLine(nqftBottom); });
    add("frameRight", "右框线", frameIcon(nqftRight), [this] { doc_->ToggleFrameLine(nqftRight); });
    add("frameAll", "有框线", frameIcon(15), [this] { doc_->SetFrameLines(15); });
    add("frameNone", "无框线", frameIcon(0), [this] { doc_->SetFrameLines(0); });
    add("fillColor", "背景色", glyphIcon(u("■"), QColor(240, 200, 60)), [this] {
        // Only the low 24 bits of the default fill colour go to the colour dialog as its starting
        // value.
        if (auto c = platform::ui().chooseColor(uint32_t(doc_->Defaults.FillColor & 0xFFFFFF)))
            doc_->SetFillColor(int32_t(*c));
    });
    add("frameColor", "框线色", glyphIcon(u("□"), QColor(200, 0, 0)), [this] {
        if (auto c = platform::ui().chooseColor(uint32_t(doc_->Defaults.FrameColor)))
            doc_->SetFrameColor(int32_t(*c));
    });
    frameWidth_ = new QComboBox(bar);
    frameWidth_->setToolTip(u("框线宽"));
    frameWidth_->setEditable(true);
    for (const char* w : {"0.1", "0.5", "1", "1.5", "2", "3", "4", "5"})
        frameWidth_->addItem(w);
    frameWidth_->setCurrentText("1");
    bar->addWidget(frameWidth_);
    connect(frameWidth_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        bool ok = false;
        const double w = text.toDouble(&ok);
        // A width applies only when it parses and is above 0 and at most 100; "0" or "abc" are
        // ignored.
        if (!updatingToolBars_ && ok && w > 0 && w <= 100)
            doc_->SetFrameWidth(float(w));
    });
    auto* style = new QToolButton(bar);
    style->setToolTip(u("线型"));
    style->setIcon(glyphIcon(u("┄")));
    style->setPopupMode(QToolButton::InstantPopup);
    auto* styles = new QMenu(style);
    const char* names[] = {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psDouble"};
    // The menu position, 0 to 5, is the frame style value passed to the document.
    for (int i = 0; i < 6; ++i) {
        QAction* a = styles->addAction(names[i]);
        connect(a, &QAction::triggered, this, [this, i] { doc_->SetFrameStyle(uint16_t(i)); });
    }
    style->setMenu(styles);
    bar->addWidget(style);
}

void TnqDesignerForm::buildObjectToolBar()
{
    auto* bar = new QToolBar(u("工具箱"), this);
    bar->setObjectName("Objects");
    addToolBar(Qt::LeftToolBarArea, bar);
    toolBars_["Objects"] = bar;
    // The tool buttons share an exclusive group, so checking one in setTool unchecks the others.
    auto* group = new QActionGroup(this);
    auto add = [&](const char* key, const char* hint, QIcon icon, DesignTool tool) {
        auto* a = bar->addAction(icon, u(hint));
        a->setToolTip(u(hint));
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, tool] { setTool(tool); });
        toolActions_[key] = a;
    };
    add("toolSelect", "选择对象", glyphIcon(u("↖")), {ToolKind::Select});
    add("toolMemo", "插入矩形对象", glyphIcon("ab"), {ToolKind::Memo});
    add("toolBand", "插入 band", glyphIcon(u("▭")), {ToolKind::Band});
    add("toolPicture", "插入图片", glyphIcon(u("图")), {ToolKind::Picture});
    add("toolSubReport", "插入子报表", glyphIcon(u("子")), {ToolKind::SubReport});
    add("toolLine", "画线", glyphIcon(u("╱")), {ToolKind::Line});
    toolActions_["toolSelect"]->setChecked(true);
    if (doc_->Mode() == DesignerMode::PreparedPage)
        return; // add-in tools are not offered on a built page
    // Add-in buttons appear only where their kind fits the page: dialog controls on dialog pages,
    // other add-ins on report pages. Refresh does the same on every page change.
    const bool dialog = doc_->CurrentPage().isDialog();
    for (const TnqAddInEntry& entry : addInRegistry().entries()) {
        const bool control = entry.Kind == AddInKind::DialogControl;
        std::string hint = entry.ButtonHint.empty() ? entry.ClassName : entry.ButtonHint;
        // A dialog control shows its own picture; another add-in the start of its hint.
        QIcon icon = dialogControlIcon(entry.ButtonBitmap);
        if (icon.isNull())
            icon = glyphIcon(platform::toQString(hint).left(2));
        auto* a = bar->addAction(icon, platform::toQString(hint));
        a->setCheckable(true);
        a->setVisible(control == dialog);
        a->setData(platform::toQString(entry.ClassName));
        group->addAction(a);
        // The button names its add-in by class name, which is also the key that setTool and
        // Refresh use after the "addin:" prefix.
        connect(a, &QAction::triggered, this, [this, name = entry.ClassName] {
            setTool({ToolKind::AddIn, name});
        });
        toolActions_["addin:" + entry.ClassName] = a;
    }
}

void TnqDesignerForm::buildAlignToolBar()
{
    auto* bar = new QToolBar(u("对齐工具栏"), this);
    bar->setObjectName("Alignment");
    addToolBar(Qt::BottomToolBarArea, bar);
    toolBars_["Alignment"] = bar;
    const std::pair<AlignTool, const char*> tools[] = {
        {AlignTool::Left, "左边缘对齐"},
        {AlignTool::HCentre, "水平中心对齐"},
        {AlignTool::HCentreWindow, "窗口水平中心对齐"},
        {AlignTool::HSpread, "水平均匀分布"},
        {AlignTool::Right, "右边缘对齐"},
        {AlignTool::Top, "顶端对齐"},
        {AlignTool::VCentre, "垂向中心对齐"},
        {AlignTool::VCentreWindow, "窗口垂向中心对齐"},
        {AlignTool::VSpread, "垂向均匀分布"},
        {AlignTool::Bottom, "底端对齐"},
        {AlignTool::Chain, "水平首尾相接"},
        {AlignTool::MinWidth, "最小宽度对齐"},
        {AlignTool::MaxWidth, "最大宽度对齐"},
        {AlignTool::MinHeight, "最小高度对齐"},
        {AlignTool::MaxHeight, "最大高度对齐"},
    };
    // Each button runs the document's Align with its tool, and is kept under "align:" plus its
    // hint.
    for (const auto& [tool, hint] : tools) {
        auto* a = bar->addAction(alignIcon(tool), u(hint));
        a->setToolTip(u(hint));
        connect(a, &QAction::triggered, this, [this, tool = tool] { doc_->Align(tool); });
        toolActions_[std::string("align:") + hint] = a;
    }
}

// Sets the surface's tool and checks the matching button. An add-in tool checks its add-in button,
// when one exists, and returns before the fixed-key lookup.
void TnqDesignerForm::setTool(DesignTool tool)
{
    surface_->Tool = tool;
    const char* key = "toolSelect";
    switch (tool.Kind) {
    case ToolKind::Memo:
        key = "toolMemo";
        break;
    case ToolKind::Band:
        key = "toolBand";
        break;
    case ToolKind::Picture:
        key = "toolPicture";
        break;
    case ToolKind::SubReport:
        key = "toolSubReport";
        break;
    case ToolKind::Line:
        key = "toolLine";
        break;
    case ToolKind::AddIn:
        if (QAction* a = toolActions_["addin:" + tool.ClassName])
            a->setChecked(true);
        return;
    case ToolKind::Select:
        break;
    }
    toolActions_[key]->setChecked(true);
}

// Only prepared-page mode changes anything here. It disables the page, new and preview commands
// and hides the band, sub-report and field-list entries.
void TnqDesignerForm::applyMode()
{
    if (doc_->Mode() != DesignerMode::PreparedPage)
        return;
    for (DesignerAction a :
         {DesignerAction::AddPage, DesignerAction::AddDialog, DesignerAction::DeletePage,
          DesignerAction::New, DesignerAction::NewFromGallery, DesignerAction::Preview}) {
        Action(a)->setEnabled(false);
    }
    toolActions_["toolBand"]->setVisible(false);
    toolActions_["toolSubReport"]->setVisible(false);
    Action(DesignerAction::FieldList)->setVisible(false);
}

// Called after the options changed: the grid checks, button colours and panel placement follow the
// new values.
void TnqDesignerForm::ApplyOptions()
{
    Action(DesignerAction::Grid)->setChecked(doc_->Options.GridShow);
    Action(DesignerAction::GridAlign)->setChecked(doc_->Options.GridAlign);
    applyButtonStyle();
    Refresh();
}

// Grayed buttons show their pictures in grey and in colour only under the mouse.
void TnqDesignerForm::applyButtonStyle()
{
    const bool grayed = doc_->Options.GrayButtons;
    for (const auto& [name, bar] : toolBars_) {
        for (QAction* a : bar->actions()) {
            QVariant kept = a->property("nqColourIcon");
            if (!kept.isValid()) {
                if (a->icon().isNull())
                    continue;
                a->setProperty("nqColourIcon", QVariant::fromValue(a->icon()));
                kept = a->property("nqColourIcon");
            }
            const QIcon colour = kept.value<QIcon>();
            if (!grayed) {
                a->setIcon(colour);
                continue;
            }
            QIcon gray;
            for (int size : {16, 20, 24, 32}) {
                const QPixmap shown = colour.pixmap(size, size);
                QImage image = shown.toImage().convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < image.height(); ++y) {
                    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                    for (int x = 0; x < image.width(); ++x) {
                        // Each pixel becomes g = 64 + grey*3/4, with its alpha kept. Black maps to
                        // 64 and white to 64 + 191 = 255, so grey pictures never go darker than
                        // 64.
                        const int g = 64 + qGray(line[x]) * 3 / 4;
                        line[x] = qRgba(g, g, g, qAlpha(line[x]));
                    }
                }
                // The grey image is the Normal mode and the colour one the Active mode, for both
                // checked states and four sizes.
                for (QIcon::State state : {QIcon::Off, QIcon::On}) {
                    gray.addPixmap(QPixmap::fromImage(image), QIcon::Normal, state);
                    gray.addPixmap(shown, QIcon::Active, state);
                }
            }
            a->setIcon(gray);
        }
    }
}

// The panel sits 10 pixels from the top at the left that panelLeft gives for the position option.
// The holder is at least the viewport's size, so a small page shows no scroll bars. Example:
// viewport 800 wide, panel 600 at left 100, holder max(710, 800) = 800.
void TnqDesignerForm::placePanel()
{
    page_->UpdatePanelSize();
    const QSize client = scroll_->viewport()->size();
    const int left = panelLeft(client.width(), page_->width(), doc_->Options.Position);
    page_->move(left, 10);
    holder_->resize(std::max(left + page_->width() + 10, client.width()),
                    std::max(10 + page_->height() + 10, client.height()));
    // A dialog page shows on the window face colour, a report page on the dark area.
    scroll_->setBackgroundRole(doc_->CurrentPage().isDialog() ? QPalette::Button : QPalette::Dark);
}

// Only viewport resizes are handled; every event still goes on to the base filter.
bool TnqDesignerForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        placePanel();
    return QMainWindow::eventFilter(watched, event);
}

// The blocker keeps the removal and addition of tabs from changing the document's page through
// currentChanged. A page without a name shows its one-based position, "Page1" for index 0.
void TnqDesignerForm::rebuildTabs()
{
    const QSignalBlocker block(tabs_);
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    TnqReport& report = doc_->Report();
    for (int i = 0; i < report.Pages.Count(); ++i) {
        const TnqPage& page = report.Pages[i];
        const QString name =
            page.Name.empty() ? QString("Page%1").arg(i + 1) : platform::toQString(page.Name);
        tabs_->addTab(name);
    }
    tabs_->setCurrentIndex(doc_->CurrentPageIndex());
}

// Runs after any page change or report replacement. It repoints the engine's active page, rebuilds
// the tabs, places the panel, shows the tool buttons that fit the page kind, returns to the select
// tool and updates every status display.
void TnqDesignerForm::Refresh()
{
    engineState().ActiveReport = &doc_->Report();
    engineState().ActivePage = &doc_->CurrentPage();
    rebuildTabs();
    placePanel();
    const bool dialog = doc_->CurrentPage().isDialog();
    for (auto& [key, action] : toolActions_) {
        if (key.rfind("addin:", 0) != 0)
            continue;
        const TnqAddInEntry* entry = addInRegistry().Find(key.substr(6));
        action->setVisible(entry && (entry->Kind == AddInKind::DialogControl) == dialog);
    }
    // In template mode band and sub-report tools are offered only on report pages; in
    // prepared-page mode applyMode keeps them hidden.
    if (doc_->Mode() == DesignerMode::Template) {
        toolActions_["toolBand"]->setVisible(!dialog);
        toolActions_["toolSubReport"]->setVisible(!dialog);
    }
    setTool({ToolKind::Select});
    updateCaption();
    updateCommands();
    updateStatus();
    updateToolBarsFromSelection();
    page_->update();
}

void TnqDesignerForm::updateCaption()
{
    QString caption = u("设计器") + " - " + platform::toQString(FileName());
    if (doc_->Modified())
        caption += " *";
    setWindowTitle(caption);
}

// Edit needs exactly one selected object. Deleting a page needs template mode and more than one
// page. A window command is enabled only while a hook is registered for its window.
void TnqDesignerForm::updateCommands()
{
    const bool template_ = doc_->Mode() == DesignerMode::Template;
    const bool selected = doc_->SelectionCount() > 0;
    Action(DesignerAction::Undo)->setEnabled(doc_->CanUndo());
    Action(DesignerAction::Redo)->setEnabled(doc_->CanRedo());
    Action(DesignerAction::Cut)->setEnabled(selected);
    Action(DesignerAction::Copy)->setEnabled(selected);
    Action(DesignerAction::Delete)->setEnabled(selected);
    Action(DesignerAction::BringToFront)->setEnabled(selected);
    Action(DesignerAction::SendToBack)->setEnabled(selected);
    Action(DesignerAction::Edit)->setEnabled(doc_->SelectionCount() == 1);
    Action(DesignerAction::DeletePage)->setEnabled(template_ && doc_->Report().Pages.Count() > 1);
    auto offered = [](DesignerWindow w) { return designerWindows().Window(w) != nullptr; };
    Action(DesignerAction::Dictionary)->setEnabled(offered(DesignerWindow::Dictionary));
    Action(DesignerAction::ReportOptions)->setEnabled(offered(DesignerWindow::ReportOptions));
    Action(DesignerAction::PageOptions)->setEnabled(offered(DesignerWindow::PageOptions));
    Action(DesignerAction::Options)->setEnabled(offered(DesignerWindow::DesignerOptions));
    Action(DesignerAction::ObjectViewer)->setEnabled(offered(DesignerWindow::ObjectViewer));
    Action(DesignerAction::FieldList)->setEnabled(offered(DesignerWindow::FieldList));
    toolActions_["highlight"]->setEnabled(offered(DesignerWindow::Highlight));
}

// The three status labels joined by blanks, as they read on screen.
QString TnqDesignerForm::StatusText() const
{
    return positionLabel_->text() + " " + sizeLabel_->text() + " " + nameLabel_->text();
}

// Shows the position and size of the topmost selected object in the designer's units, and empties
// all three labels when nothing is selected.
void TnqDesignerForm::updateStatus()
{
    const DesignUnits units = doc_->Options.Units;
    const TnqView* v = doc_->CurrentObject();
    if (!v) {
        positionLabel_->clear();
        sizeLabel_->clear();
        nameLabel_->clear();
        return;
    }
    positionLabel_->setText(
        QString::fromStdString(formatLength(v->Left, units) + "; " + formatLength(v->Top, units)));
    sizeLabel_->setText(QString::fromStdString(formatLength(v->Width, units) + "; " +
                                               formatLength(v->Height, units)));
    nameLabel_->setText(platform::toQString(v->Name));
}

// Font and rotation come from the current text object, or from the defaults when the current
// object is no text. The frame width box changes only when some object is current.
void TnqDesignerForm::updateToolBarsFromSelection()
{
    const TnqMemoView* m = dynamic_cast<const TnqMemoView*>(doc_->CurrentObject());
    updatingToolBars_ = true;
    const TnqFont& font = m ? m->Font : doc_->Defaults.Font;
    fontName_->setCurrentFont(QFont(platform::toQString(font.Name)));
    fontSize_->setCurrentText(QString::number(font.Size));
    toolActions_["bold"]->setChecked(font.Style & fsBold);
    toolActions_["italic"]->setChecked(font.Style & fsItalic);
    toolActions_["underline"]->setChecked(font.Style & fsUnderline);
    toolActions_["rotate"]->setChecked((m ? m->Alignment : doc_->Defaults.Alignment) &
                                       nqtaVertical);
    if (const TnqView* v = doc_->CurrentObject())
        frameWidth_->setCurrentText(QString::number(double(v->FrameWidth)));
    updatingToolBars_ = false;
}

// The fixed editing commands come first, then the object's own entries. Each entry is copied into
// its handler for RunObjectMenuItem.
void TnqDesignerForm::showContextMenu(platform::Point p)
{
    QMenu menu(this);
    for (DesignerAction a : {DesignerAction::Cut, DesignerAction::Copy, DesignerAction::Paste,
                             DesignerAction::Delete, DesignerAction::SelectAll})
        menu.addAction(Action(a));
    menu.addSeparator();
    menu.addAction(Action(DesignerAction::Edit));
    menu.addAction(Action(DesignerAction::BringToFront));
    menu.addAction(Action(DesignerAction::SendToBack));
    const TnqContextMenu items = doc_->ObjectMenuItems();
    if (!items.empty())
        menu.addSeparator();
    for (const TnqMenuItem& item : items) {
        QAction* a = menu.addAction(platform::toQString(item.Caption));
        a->setCheckable(item.Checkable);
        a->setChecked(item.Checked);
        connect(a, &QAction::triggered, this, [this, item] { doc_->RunObjectMenuItem(item); });
    }
    menu.exec(page_->mapToGlobal(QPoint(p.x, p.y)));
}

// The order decides which editor opens. Ctrl or a text request opens the text editor; a sub-report
// switches to its page; a registered editor for the object's kind comes next; otherwise the view's
// own editor runs, if its contents may be edited, after its state is recorded for undo.
void TnqDesignerForm::OpenObjectEditor(TnqView& view, bool textEditor)
{
    if (textEditor) {
        OpenWindow(DesignerWindow::TextEditor, &view);
        return;
    }
    if (auto* sub = dynamic_cast<TnqSubReportView*>(&view)) {
        doc_->SetCurrentPage(sub->SubPageIndex);
        return;
    }
    if (const DesignerWindowHook* hook = designerWindows().ObjectEditor(objectKind(view))) {
        DesignerContext context{*this, *doc_, &view};
        // A hook answering true means it changed the object, so the document is marked modified
        // and its listeners repaint.
        if ((*hook)(context)) {
            doc_->SetModified(true);
            doc_->NotifyObjectsChanged();
        }
        return;
    }
    if (!mayEditContents(view))
        return;
    doc_->RecordChange({&view});
    view.OpenEditor();
    page_->update();
}

// Returns false when no hook is registered, and otherwise the hook's answer. A change marks the
// document modified and refreshes the window; a dictionary change also tells the dictionary
// listeners, such as the field list.
bool TnqDesignerForm::OpenWindow(DesignerWindow window, TnqView* object)
{
    const DesignerWindowHook* hook = designerWindows().Window(window);
    if (!hook)
        return false;
    DesignerContext context{*this, *doc_, object};
    const bool changed = (*hook)(context);
    if (changed) {
        doc_->SetModified(true);
        Refresh();
        if (window == DesignerWindow::Dictionary)
            doc_->OnDictionaryChanged();
    }
    return changed;
}

// Prepared pages and unmodified templates never ask. Yes returns whether the save succeeded, so a
// failed or cancelled save keeps the designer open. No leaves without saving, and Cancel stays.
bool TnqDesignerForm::ConfirmLeave()
{
    if (doc_->Mode() == DesignerMode::PreparedPage || !doc_->Modified())
        return true;
    const platform::MessageResult answer = platform::ui().messageBox(
        saveChangesQuestion(FileName()), text(TextId::Ok), platform::MessageIcon::Question,
        platform::MessageButtons::YesNoCancel);
    if (answer == platform::MessageResult::Cancel)
        return false;
    if (answer == platform::MessageResult::Yes)
        return SaveFile();
    return true;
}

// The selection is cleared before Clear so it holds no pointers to freed objects. The report then
// gets one empty page and no file name, and Reset returns to page 0 without undo.
void TnqDesignerForm::NewReport()
{
    if (doc_->Mode() == DesignerMode::PreparedPage || !ConfirmLeave())
        return;
    TnqReport& report = doc_->Report();
    doc_->ClearSelection();
    report.Clear();
    report.Pages.Add();
    report.FileName.clear();
    doc_->Reset();
}

// Lists every readable gallery file in GalleryFolder with its icon and first description line, and
// loads the chosen one after ConfirmLeave. Double-clicking an entry accepts the dialog.
void TnqDesignerForm::NewFromGallery()
{
    if (doc_->Mode() == DesignerMode::PreparedPage)
        return;
    QDialog dialog(this);
    dialog.setWindowTitle(u("New report"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(48, 48));
    list->setMinimumSize(420, 260);
    const QString folder = platform::toQString(GalleryFolder());
    // Both spellings are listed since the file system may tell upper from lower case.
    for (const QFileInfo& info : QDir(folder).entryInfoList({"*.nqt", "*.NQT"}, QDir::Files)) {
        // An entry whose name GBK cannot hold could only be read under another name.
        const std::optional<std::string> path = platform::fileNameFromQString(info.filePath());
        if (!path)
            continue;
        try {
            const GalleryEntry entry = readGalleryEntry(*path);
            QIcon icon;
            if (entry.Icon) {
                QPixmap pixmap;
                pixmap.loadFromData(QByteArray::fromStdString(*entry.Icon));
                icon = QIcon(pixmap);
            }
            const QString caption = entry.Description.empty()
                                        ? info.completeBaseName()
                                        : platform::toQString(entry.Description.front());
            auto* item = new QListWidgetItem(icon, caption, list);
            item->setData(Qt::UserRole, info.filePath());
        } catch (const Error&) {
            // A damaged entry is not offered.
        }
    }
    layout->addWidget(list);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(box);
    if (dialog.exec() != QDialog::Accepted || !list->currentItem() || !ConfirmLeave())
        return;
    doc_->ClearSelection();
    try {
        loadGalleryTemplate(
            doc_->Report(),
            platform::fromQString(list->currentItem()->data(Qt::UserRole).toString()));
    } catch (const std::exception& e) {
        doc_->Reset();
        showError(e);
        return;
    }
    doc_->Reset();
}

// An explicit templateFolder_ wins. Otherwise the folder of the current file is used: "/x/y/r.nqf"
// gives "/x/y", "/r.nqf" gives "/", and an untitled report or a bare name gives ".".
std::string TnqDesignerForm::GalleryFolder() const
{
    if (!templateFolder_.empty())
        return templateFolder_;
    // Entries are most often saved beside the template they were made from.
    const std::string name = FileName();
    const size_t slash = name.find_last_of('/');
    if (name == kUntitled || slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

// The filter lists caption and pattern pairs joined by '|', with the registered formats' filters
// after the built-in two.
std::string TnqDesignerForm::openFilter() const
{
    std::string filter =
        gbk("Nequor 表单") + " (*.nqf)|*.nqf|" + gbk("Nequor 字典") + " (*.nqd)|*.nqd";
    for (const TemplateFormat& f : formats_)
        filter += "|" + f.Filter;
    return filter;
}

// A dictionary file merges into the current report without asking and marks it modified. A
// template first needs ConfirmLeave. A registered format clears the report and loads from the
// UTF-8 name, while FileName keeps the GBK path. Any load error resets the document and shows the
// message.
bool TnqDesignerForm::OpenFile(const std::string& chosen)
{
    std::string path = chosen;
    if (path.empty()) {
        const auto name = platform::ui().openFileName({gbk("打开报表"), openFilter(), "nqf", {}});
        if (!name)
            return false;
        path = *name;
    }
    TnqReport& report = doc_->Report();
    try {
        if (designFileKind(path) == DesignFileKind::Dictionary) {
            loadDictionaryFile(report, path);
            doc_->OnDictionaryChanged();
            doc_->SetModified(true);
            updateCaption();
            return true;
        }
        if (doc_->Mode() == DesignerMode::PreparedPage || !ConfirmLeave())
            return false;
        // The objects are about to go: nothing may point at them while the reader shows
        // a message about a damaged file.
        doc_->ClearSelection();
        if (const TemplateFormat* format = formatFor(path)) {
            report.Clear();
            format->Load(report, platform::gbkToUtf8(path));
            report.FileName = path;
        } else {
            openTemplateFile(report, path);
        }
    } catch (const std::exception& e) {
        doc_->Reset();
        showError(e);
        return false;
    }
    doc_->Reset();
    return true;
}

// An untitled template goes to Save As. Otherwise it is saved by the registered format matching
// its name, or as a template file. The modified mark is cleared only after a successful save.
bool TnqDesignerForm::SaveFile()
{
    if (doc_->Mode() == DesignerMode::PreparedPage)
        return false;
    if (FileName() == kUntitled)
        return SaveFileAs();
    TnqReport& report = doc_->Report();
    try {
        if (const TemplateFormat* format = formatFor(report.FileName))
            format->Save(report, platform::gbkToUtf8(report.FileName));
        else
            saveTemplateFile(report, report.FileName);
    } catch (const std::exception& e) {
        showError(e);
        return false;
    }
    doc_->SetModified(false);
    updateCaption();
    return true;
}

// Gallery and dictionary saves leave the file name and modified mark alone, since the report
// itself stays unsaved. Other names use a registered format by suffix, or are forced to .nqf:
// "a/rep.txt" becomes "a/rep.nqf". The path saved becomes the report's file name.
bool TnqDesignerForm::SaveFileAs(const std::string& chosen)
{
    if (doc_->Mode() == DesignerMode::PreparedPage)
        return false;
    std::string path = chosen;
    if (path.empty()) {
        std::string filter = gbk("Nequor 表单") + " (*.nqf)|*.nqf|" + gbk("Nequor 模版") +
                             " (*.nqt)|*.nqt|" + gbk("Nequor 字典") + " (*.nqd)|*.nqd";
        for (const TemplateFormat& f : formats_)
            filter += "|" + f.Filter;
        const auto name = platform::ui().saveFileName({gbk("保存报表"), filter, "nqf", FileName()});
        if (!name)
            return false;
        path = *name;
    }
    TnqReport& report = doc_->Report();
    const DesignFileKind kind = designFileKind(path);
    try {
        if (kind == DesignFileKind::Gallery) {
            const auto entry = AskGalleryEntry ? AskGalleryEntry() : std::nullopt;
            if (!entry)
                return false;
            saveGalleryEntry(report, path, entry->first, entry->second);
            return true;
        }
        if (kind == DesignFileKind::Dictionary) {
            saveDictionaryFile(report, path);
            return true;
        }
        if (const TemplateFormat* format = formatFor(path)) {
            format->Save(report, platform::gbkToUtf8(path));
        } else {
            path = withExtension(path, ".nqf");
            saveTemplateFile(report, path);
        }
    } catch (const std::exception& e) {
        showError(e);
        return false;
    }
    report.FileName = path;
    doc_->SetModified(false);
    updateCaption();
    return true;
}

// The selection is cleared before the report runs. After the preview returns, the document mode
// and this window's slot are set back to designing and this form, and the whole window is
// refreshed.
void TnqDesignerForm::Preview()
{
    if (doc_->Mode() == DesignerMode::PreparedPage)
        return;
    TnqReport& report = doc_->Report();
    doc_->ClearSelection();
    try {
        ShowReport(report);
    } catch (const std::exception& e) {
        showError(e);
    }
    engineState().DocumentMode = DocumentModeKind::Designing;
    activeDesignerSlot() = this;
    Refresh();
}

// One page always stays. Only a Yes answer deletes the current page.
void TnqDesignerForm::DeletePage()
{
    if (doc_->Mode() == DesignerMode::PreparedPage || doc_->Report().Pages.Count() <= 1)
        return;
    if (platform::ui().messageBox(text(TextId::DeletePageQuestion), text(TextId::Ok),
                                  platform::MessageIcon::Question,
                                  platform::MessageButtons::YesNo) == platform::MessageResult::Yes)
        doc_->DeleteCurrentPage();
}

// Ctrl wins over Shift, and Shift over Alt, for the arrows. Ctrl+1 to Ctrl+9 set the frame width
// from the digit: Ctrl+3 gives 3.0. Keys not handled return false, so the page widget may act on
// them.
bool TnqDesignerForm::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    auto direction = [key]() -> std::optional<Direction> {
        switch (key) {
        case Qt::Key_Left:
            return Direction::Left;
        case Qt::Key_Right:
            return Direction::Right;
        case Qt::Key_Up:
            return Direction::Up;
        case Qt::Key_Down:
            return Direction::Down;
        default:
            return std::nullopt;
        }
    }();
    if (direction) {
        if (ctrl)
            doc_->Nudge(*direction, false);
        else if (shift)
            doc_->Nudge(*direction, true);
        else if (alt)
            doc_->MoveToNeighbour(*direction);
        else
            doc_->SelectNearest(*direction);
        return true;
    }
    if (ctrl && key >= Qt::Key_1 && key <= Qt::Key_9) {
        doc_->SetFrameWidth(float(key - Qt::Key_0));
        return true;
    }
    QScrollBar* vertical = scroll_->verticalScrollBar();
    switch (key) {
    case Qt::Key_PageUp:
        vertical->setValue(vertical->value() - 200);
        return true;
    case Qt::Key_PageDown:
        vertical->setValue(vertical->value() + 200);
        return true;
    case Qt::Key_Escape:
        setTool({ToolKind::Select});
        return true;
    case Qt::Key_F11:
        OpenWindow(DesignerWindow::ObjectViewer);
        return true;
    case Qt::Key_Delete:
        if (shift) {
            doc_->CutSelection(clipboard_);
            auto* mime = new QMimeData;
            mime->setData(kClipboardMime, QByteArray::fromStdString(clipboard_));
            // The system clipboard takes ownership of the QMimeData, and clipboard_ keeps the same
            // bytes for pastes when the system clipboard is replaced.
            QApplication::clipboard()->setMimeData(mime);
        } else {
            doc_->DeleteSelection();
        }
        return true;
    case Qt::Key_Insert:
        if (ctrl) {
            clipboard_ = doc_->CopySelection();
            auto* mime = new QMimeData;
            mime->setData(kClipboardMime, QByteArray::fromStdString(clipboard_));
            QApplication::clipboard()->setMimeData(mime);
        } else if (shift) {
            const QMimeData* mime = QApplication::clipboard()->mimeData();
            const std::string bytes = mime && mime->hasFormat(kClipboardMime)
                                          ? mime->data(kClipboardMime).toStdString()
                                          : clipboard_;
            doc_->Paste(bytes);
        } else if (doc_->Mode() == DesignerMode::Template) {
            OpenWindow(DesignerWindow::FieldList);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (TnqView* v = doc_->CurrentObject())
            OpenObjectEditor(*v, ctrl);
        return true;
    default:
        break;
    }
    if (!ctrl)
        return false;
    switch (key) {
    case Qt::Key_F:
        doc_->SetFrameLines(15);
        return true;
    case Qt::Key_D:
        doc_->SetFrameLines(0);
        return true;
    case Qt::Key_G:
        // setChecked does not emit triggered, so the grid option and the repaint are done here as
        // well.
        Action(DesignerAction::Grid)->setChecked(!doc_->Options.GridShow);
        doc_->Options.GridShow = !doc_->Options.GridShow;
        page_->update();
        return true;
    case Qt::Key_B:
        doc_->ToggleFontStyle(fsBold);
        return true;
    case Qt::Key_I:
        doc_->ToggleFontStyle(fsItalic);
        return true;
    case Qt::Key_U:
        doc_->ToggleFontStyle(fsUnderline);
        return true;
    default:
        return false;
    }
}

// Each toolbar reads its own "ToolBar\" section. A floating one keeps at least its minimum size
// and is moved whole into the screen's work area; the area's right and bottom gain 1 because QRect
// gives the last pixel, not the edge past it. A docked one moves only when its stored dock
// differs.
void TnqDesignerForm::RestoreToolBars()
{
    const platform::Settings& settings = platform::settings();
    for (const auto& [name, bar] : toolBars_) {
        const std::string section = "ToolBar\\" + name;
        const bool visible = settings.readBool(section, "isVisible", true);
        if (settings.readBool(section, "isFloat", false)) {
            // A toolbar left floating comes back floating where it was, whole on the
            // screen; it stays in its dock's list, so dragging it back docks it as before.
            const QSize least = bar->minimumSizeHint();
            const int width =
                std::max(settings.readInt(section, "Width", bar->width()), least.width());
            const int height =
                std::max(settings.readInt(section, "Height", bar->height()), least.height());
            QRect placed(settings.readInt(section, "XPosition", x()),
                         settings.readInt(section, "YPosition", y()), width, height);
            if (const QScreen* shown = screen()) {
                const QRect area = shown->availableGeometry();
                const platform::Rect fitted =
                    fitToWorkArea(placed.x(), placed.y(), width, height,
                                  {area.left(), area.top(), area.right() + 1, area.bottom() + 1});
                placed = QRect(fitted.left, fitted.top, fitted.width(), fitted.height());
            }
            bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
            bar->setGeometry(placed);
            bar->setVisible(visible);
            continue;
        }
        bar->setVisible(visible);
        const std::string dock = settings.readString(section, "DockName");
        Qt::ToolBarArea area = Qt::NoToolBarArea;
        if (dock == "TopDock")
            area = Qt::TopToolBarArea;
        else if (dock == "BottomDock")
            area = Qt::BottomToolBarArea;
        else if (dock == "LeftDock")
            area = Qt::LeftToolBarArea;
        else if (dock == "RightDock")
            area = Qt::RightToolBarArea;
        if (area != Qt::NoToolBarArea && area != toolBarArea(bar))
            addToolBar(area, bar);
    }
}

// DockName is written only for a docked toolbar in a known area, so a floating one keeps the dock
// it last had.
void TnqDesignerForm::SaveToolBars() const
{
    platform::Settings& settings = platform::settings();
    for (const auto& [name, bar] : toolBars_) {
        const std::string section = "ToolBar\\" + name;
        settings.writeBool(section, "isFloat", bar->isFloating());
        settings.writeBool(section, "isVisible", bar->isVisible());
        settings.writeInt(section, "XPosition", bar->x());
        settings.writeInt(section, "YPosition", bar->y());
        settings.writeInt(section, "Width", bar->width());
        settings.writeInt(section, "Height", bar->height());
        const char* dock = nullptr;
        switch (toolBarArea(bar)) {
        case Qt::TopToolBarArea:
            dock = "TopDock";
            break;
        case Qt::BottomToolBarArea:
            dock = "BottomDock";
            break;
        case Qt::LeftToolBarArea:
            dock = "LeftDock";
            break;
        case Qt::RightToolBarArea:
            dock = "RightDock";
            break;
        default:
            break;
        }
        if (dock && !bar->isFloating())
            settings.write(section, "DockName", dock);
    }
}

// Every show makes this the active designer. Only the first show restores toolbars, the window's
// place and the secondary windows.
void TnqDesignerForm::showEvent(QShowEvent* event)
{
    activeDesignerSlot() = this;
    engineState().DocumentMode = DocumentModeKind::Designing;
    if (!restoredPlacement_) {
        restoredPlacement_ = true;
        RestoreToolBars();
        // The window's place as it was left, kept whole inside the screen.
        const platform::Settings& settings = platform::settings();
        if (settings.read(kDesignerSection, "Width") && screen()) {
            const QRect area = screen()->availableGeometry();
            const platform::Rect placed =
                fitToWorkArea(settings.readInt(kDesignerSection, "XPosition", x()),
                              settings.readInt(kDesignerSection, "YPosition", y()),
                              settings.readInt(kDesignerSection, "Width", width()),
                              settings.readInt(kDesignerSection, "Height", height()),
                              {area.left(), area.top(), area.right() + 1, area.bottom() + 1});
            setGeometry(placed.left, placed.top, placed.width(), placed.height());
            if (settings.readBool(kDesignerSection, "Maximized", false))
                setWindowState(windowState() | Qt::WindowMaximized);
        }
        // The field list comes back beside the designer when it was left open.
        if (doc_->Mode() == DesignerMode::Template &&
            settings.readBool(kFieldListSection, "isVisible", false))
            QTimer::singleShot(0, this, [this] { OpenWindow(DesignerWindow::FieldList); });
        QMainWindow::showEvent(event);
        DesignerContext context{*this, *doc_, nullptr};
        designerWindows().RestoreWindows(context);
        return;
    }
    QMainWindow::showEvent(event);
}

// A cancelled ConfirmLeave keeps the window open and writes no settings. normalGeometry saves the
// unmaximized place, so a maximized window comes back at its normal size and is then maximized
// again.
void TnqDesignerForm::closeEvent(QCloseEvent* event)
{
    if (!ConfirmLeave()) {
        event->ignore();
        return;
    }
    doc_->Options.Save(platform::settings());
    SaveToolBars();
    platform::Settings& settings = platform::settings();
    if (doc_->Mode() == DesignerMode::Template)
        settings.writeBool(kFieldListSection, "isVisible", fieldListShown(*this));
    const QRect normal = normalGeometry();
    settings.writeInt(kDesignerSection, "XPosition", normal.x());
    settings.writeInt(kDesignerSection, "YPosition", normal.y());
    settings.writeInt(kDesignerSection, "Width", normal.width());
    settings.writeInt(kDesignerSection, "Height", normal.height());
    settings.writeBool(kDesignerSection, "Maximized", isMaximized());
    event->accept();
}

} // namespace nq
