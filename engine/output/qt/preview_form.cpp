/*
 * Builds and drives the preview window: a toolbar, a page area with scroll bars, small paging
 * buttons and a page label, and a popup menu of zoom choices and page-editing items. Each command
 * follows the same path: it gives state_ the area's size, lets the TnqPreviewState zoom, scroll or
 * page, and then calls viewMoved. viewMoved copies the state's scroll range and position into the
 * bars, scrolls or repaints the area and refreshes the label. PreviewArea forwards paint, resize,
 * mouse and wheel events to the form, and an application-wide event filter sends key presses in
 * the window to handleKey. ConnectReport moves the report's prepared pages into pages_ and
 * DisconnectReport hands them back, so ShowWindow connects before it applies settings or resets
 * the view.
 */
#include "engine/output/qt/preview_form.h"

#include "engine/core/engine_state.h"
#include "engine/core/string_table.h"
#include "engine/model/report.h"
#include "engine/output/qt/preview_icons.h"
#include "engine/output/window_placement.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"
#include "platform/measuring_canvas.h"
#include "platform/printer.h"
#include "platform/qt/qt_text.h"
#include "platform/services.h"
#include "platform/settings.h"

#include <QActionGroup>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <QWheelEvent>
#include <QWindow>
#include <array>
#include <map>

namespace nq {
namespace {

// Looks up a string-table text by id and converts it to a QString; used for every caption, hint
// and help text of the window.
QString qtext(TextId id)
{
    return platform::toQString(text(id));
}

// Shorthand for the single process-wide editor slot, so checks such as bool(pageEditor()) read the
// slot that SetPreparedPageEditor fills.
TnqPreparedPageEditor& pageEditor()
{
    return preparedPageEditorHook();
}

// Settings section for the window's position, size and maximised flag; restorePlacement reads, and
// savePlacement writes, the same keys under it.
const char* const kPlacementSection = "Form\\TnqPreviewForm";

// The page area: paints pages and passes the mouse on to the window.
class PreviewArea : public QWidget {
public:
    explicit PreviewArea(TnqPreviewForm& form) : form_(form)
    {
        // Every pixel is painted by the window: nothing to erase first, nothing flickers.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // With tracking on, moves arrive even with no button held, so MouseMove sees hovering as
        // well as dragging.
        setMouseTracking(true);
        // The area takes focus by click or tab, and showEvent gives it focus when the window
        // appears.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        // Only the damaged region is passed on, so after a pixel scroll just the uncovered strip
        // needs painting.
        form_.PaintPages(painter, event->region());
    }
    void resizeEvent(QResizeEvent*) override { form_.AreaResized(); }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Only the left button sets the flag; presses of other buttons reach MousePress with left
        // false.
        form_.MousePress(e->position().toPoint(), e->button() == Qt::LeftButton);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // A move event carries no pressed button of its own, so buttons(), the held set, tells
        // whether the left button is down during a drag.
        form_.MouseMove(e->position().toPoint(), e->buttons() & Qt::LeftButton);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        form_.MouseRelease(e->position().toPoint(), e->button() == Qt::RightButton);
    }
    void wheelEvent(QWheelEvent* e) override
    {
        // Angle deltas come in units where 120 is one notch, and high-resolution wheels send
        // fractions of it. The remainder carries over between events: deltas of 40, 40 and 40 give
        // one notch on the third event, and a delta of 200 gives one notch and keeps 80.
        wheelAngle_ += e->angleDelta().y();
        const int notches = wheelAngle_ / 120;
        // Integer division truncates toward zero, so a delta of -200 gives -1 notch and keeps -80;
        // the remainder stays below 120 in size either way.
        wheelAngle_ -= notches * 120;
        if (notches != 0)
            form_.Wheel(notches, e->modifiers() & Qt::ControlModifier);
        // Accepted even when no full notch is reached, so partial turns do not propagate to parent
        // widgets.
        e->accept();
    }

private:
    TnqPreviewForm& form_;
    int wheelAngle_ = 0;
};

// A sunken vertical line between groups of toolbar buttons; the layout it is added to becomes its
// owner.
QFrame* separator()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Help topics of the controls, numbered as the help file numbers them.
struct HelpTopic {
    int number;
    TextId text;
};

} // namespace

// A function-local static gives every preview window the same editor. It is constructed on first
// use and stays empty until SetPreparedPageEditor installs one.
TnqPreparedPageEditor& preparedPageEditorHook()
{
    static TnqPreparedPageEditor editor;
    return editor;
}

void SetPreparedPageEditor(TnqPreparedPageEditor editor)
{
    // Replaces any earlier editor. An empty function hides the edit-page item and turns off the
    // editing key the next time the menu or the settings are applied.
    pageEditor() = std::move(editor);
}

// Plain pointers to the controls, kept out of the header. Every control has a Qt parent that
// deletes it with the dialog, so this struct only refers to them.
struct TnqPreviewForm::Widgets {
    QWidget* toolbar = nullptr;
    std::map<TnqPreviewButtonId, QToolButton*> buttons;
    QFrame* zoomSeparator = nullptr;
    QFrame* closeSeparator = nullptr;
    QWidget* panel = nullptr;
    PreviewArea* area = nullptr;
    QScrollBar* vbar = nullptr;
    QScrollBar* hbar = nullptr;
    QToolButton* smallPrior = nullptr;
    QToolButton* smallNext = nullptr;
    QLabel* label = nullptr;
    QMenu* menu = nullptr;
    // Menu actions in the order of TnqPreviewMenuItem, which MenuAction uses as the index;
    // buildWidgets fills them in that order.
    std::array<QAction*, 13> items{};
    QAction* pageItemsSeparator = nullptr;
};

TnqPreviewForm::TnqPreviewForm(QWidget* parent) : QDialog(parent), w_(std::make_unique<Widgets>())
{
    // Makes the dialog a top-level window with minimise, maximise and close buttons.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(qtext(TextId::PreviewCaption));
    buildWidgets();
    // The application-wide filter sees key presses of every widget; eventFilter narrows them to
    // this window's widgets.
    qApp->installEventFilter(this);
}

TnqPreviewForm::~TnqPreviewForm()
{
    // The filter is removed first, so no key press reaches a form that is being destroyed.
    qApp->removeEventFilter(this);
    if (report_ && pages_)
        releaseAllPages();
}

void TnqPreviewForm::buildWidgets()
{
    using Id = TnqPreviewButtonId;
    w_->toolbar = new QWidget;
    auto* bar = new QHBoxLayout(w_->toolbar);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(1);
    // Creates one auto-raised toolbar button with its icon, its tooltip and a what's-this text
    // prefixed by the help topic number. It records the button under its id so later code can find
    // it. NoFocus keeps a click on the button from taking focus away from the page area.
    const auto button = [&](Id id, TextId hint, int helpTopic, TextId helpText) {
        auto* b = new QToolButton;
        b->setAutoRaise(true);
        b->setIcon(previewIcon(id));
        b->setIconSize(QSize(24, 24));
        b->setToolTip(qtext(hint));
        b->setWhatsThis(QString::number(helpTopic) + ": " + qtext(helpText));
        b->setFocusPolicy(Qt::NoFocus);
        w_->buttons[id] = b;
        bar->addWidget(b);
        return b;
    };
    QToolButton* zoom = button(Id::Zoom, TextId::HintZoom, 200, TextId::HelpTopicZoom);
    // The zoom button also shows the zoom caption that showZoomState sets; the minimum width
    // leaves room for that text.
    zoom->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    zoom->setMinimumWidth(78);
    bar->addWidget(w_->zoomSeparator = separator());
    // The three fitting buttons are checkable, so showZoomState can mark the one that matches the
    // current mode.
    for (Id id : {Id::Zoom100, Id::OnePage, Id::PageWidth})
        button(id,
               id == Id::Zoom100   ? TextId::HintZoom100
               : id == Id::OnePage ? TextId::HintOnePage
                                   : TextId::HintPageWidth,
               200, TextId::HelpTopicZoom)
            ->setCheckable(true);
    bar->addWidget(separator());
    button(Id::First, TextId::HintFirstPage, 201, TextId::HelpTopicOpen);
    button(Id::Prior, TextId::HintPriorPage, 201, TextId::HelpTopicOpen);
    button(Id::Next, TextId::HintNextPage, 201, TextId::HelpTopicOpen);
    button(Id::Last, TextId::HintLastPage, 201, TextId::HelpTopicOpen);
    bar->addWidget(separator());
    button(Id::Open, TextId::HintOpen, 201, TextId::HelpTopicOpen);
    button(Id::Save, TextId::HintSave, 202, TextId::HelpTopicSave);
    button(Id::Export, TextId::HintExport, 202, TextId::HintExport);
    button(Id::Print, TextId::HintPrint, 203, TextId::HelpTopicPrint);
    button(Id::PageSetup, TextId::HintPageSetup, 203, TextId::HelpTopicPrint);
    bar->addWidget(separator());
    button(Id::Find, TextId::HintFind, 204, TextId::HelpTopicFind);
    button(Id::Help, TextId::HintHelp, 205, TextId::HelpTopicClose);
    bar->addWidget(w_->closeSeparator = separator());
    button(Id::Close, TextId::HintClose, 205, TextId::HelpTopicClose);
    bar->addStretch();

    connect(zoom, &QToolButton::clicked, this, [this] { ShowZoomMenu(); });
    connect(w_->buttons[Id::Zoom100], &QToolButton::clicked, this,
            [this] { ChooseZoomMode(pzDefault); });
    connect(w_->buttons[Id::OnePage], &QToolButton::clicked, this,
            [this] { ChooseZoomMode(pzOnePage); });
    connect(w_->buttons[Id::PageWidth], &QToolButton::clicked, this,
            [this] { ChooseZoomMode(pzPageWidth); });
    // Pages are numbered from 1 here: First asks for page 1, Last for PageCount(), and Prior and
    // Next step one page from CurrentPage.
    connect(w_->buttons[Id::First], &QToolButton::clicked, this, [this] { GoToPage(1); });
    connect(w_->buttons[Id::Prior], &QToolButton::clicked, this,
            [this] { GoToPage(state_.CurrentPage - 1); });
    connect(w_->buttons[Id::Next], &QToolButton::clicked, this,
            [this] { GoToPage(state_.CurrentPage + 1); });
    connect(w_->buttons[Id::Last], &QToolButton::clicked, this,
            [this] { GoToPage(state_.PageCount()); });
    connect(w_->buttons[Id::Open], &QToolButton::clicked, this, [this] { LoadFile(); });
    connect(w_->buttons[Id::Save], &QToolButton::clicked, this, [this] { SaveFile(); });
    connect(w_->buttons[Id::Export], &QToolButton::clicked, this, [this] { ExportFile(); });
    connect(w_->buttons[Id::Print], &QToolButton::clicked, this, [this] { PrintReport(); });
    connect(w_->buttons[Id::PageSetup], &QToolButton::clicked, this, [this] { PageSetup(); });
    connect(w_->buttons[Id::Find], &QToolButton::clicked, this, [this] { FindText(); });
    // Help enters what's-this mode, so the next click on a control shows its numbered help text.
    connect(w_->buttons[Id::Help], &QToolButton::clicked, this,
            [] { QWhatsThis::enterWhatsThisMode(); });
    connect(w_->buttons[Id::Close], &QToolButton::clicked, this, [this] { ClosePreview(); });

    // The page area with its bars, the small paging buttons and the page label.
    w_->panel = new QWidget;
    w_->area = new PreviewArea(*this);
    w_->vbar = new QScrollBar(Qt::Vertical);
    w_->hbar = new QScrollBar(Qt::Horizontal);
    for (QScrollBar* b : {w_->vbar, w_->hbar}) {
        // Only an initial range: viewMoved replaces it with the state's scroll maximum every time
        // the view moves. The step sizes stay.
        b->setRange(0, 32000);
        b->setSingleStep(10);
        b->setPageStep(200);
        b->setFocusPolicy(Qt::NoFocus);
    }
    // User moves go to scrollBarMoved. Value changes made by viewMoved itself are dropped there
    // through syncingBars_.
    connect(w_->vbar, &QScrollBar::valueChanged, this, [this](int v) { scrollBarMoved(true, v); });
    connect(w_->hbar, &QScrollBar::valueChanged, this, [this](int v) { scrollBarMoved(false, v); });
    const auto smallButton = [&](Qt::ArrowType arrow, TextId hint) {
        auto* b = new QToolButton;
        b->setArrowType(arrow);
        b->setFixedHeight(16);
        // The small paging buttons are as wide as the vertical bar, so they stack under it in the
        // same column.
        b->setFixedWidth(w_->vbar->sizeHint().width());
        b->setToolTip(qtext(hint));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    w_->smallPrior = smallButton(Qt::UpArrow, TextId::HintPriorPage);
    w_->smallNext = smallButton(Qt::DownArrow, TextId::HintNextPage);
    connect(w_->smallPrior, &QToolButton::clicked, this,
            [this] { GoToPage(state_.CurrentPage - 1); });
    connect(w_->smallNext, &QToolButton::clicked, this,
            [this] { GoToPage(state_.CurrentPage + 1); });
    w_->label = new QLabel;
    w_->label->setMinimumWidth(90);
    w_->label->setWhatsThis("206: " + qtext(TextId::HelpTopicPageLabel));

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(w_->vbar, 1);
    right->addSpacing(1);
    right->addWidget(w_->smallPrior);
    right->addWidget(w_->smallNext);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    bottom->addWidget(w_->label);
    bottom->addWidget(w_->hbar, 1);
    // The area sits top-left, with the bar and the paging buttons in a column to its right. The
    // label and the horizontal bar fill a bottom row that spans both columns.
    auto* grid = new QGridLayout(w_->panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(w_->area, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->addLayout(bottom, 1, 0, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(w_->toolbar);
    layout->addWidget(w_->panel, 1);

    // The popup menu: zoom choices, then the page-editing items.
    w_->menu = new QMenu(this);
    auto* group = new QActionGroup(w_->menu);
    // At most one zoom item can be checked, but all may be unchecked, which showZoomState needs
    // when the zoom matches no item.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    size_t item = 0;
    for (int percent : kZoomPercentages) {
        QAction* a = w_->menu->addAction(QString::number(percent) + "%");
        connect(a, &QAction::triggered, this, [this, percent] { ChooseZoomPercent(percent); });
        w_->items[item++] = a;
    }
    const std::pair<TextId, TnqPreviewZoom> fitting[] = {{TextId::MenuPageWidth, pzPageWidth},
                                                         {TextId::MenuOnePage, pzOnePage},
                                                         {TextId::MenuTwoPages, pzTwoPages}};
    // The binding is copied into a named capture, because C++17 lambdas cannot capture structured
    // bindings.
    for (auto [caption, mode] : fitting) {
        QAction* a = w_->menu->addAction(qtext(caption));
        connect(a, &QAction::triggered, this, [this, mode = mode] { ChooseZoomMode(mode); });
        w_->items[item++] = a;
    }
    // Only the zoom and fitting items become checkable and join the group; the page items added
    // after them are plain commands.
    for (size_t i = 0; i < item; ++i) {
        w_->items[i]->setCheckable(true);
        group->addAction(w_->items[i]);
    }
    // The separator and the three page items have their visibility set by ApplyReportSettings and
    // again by popupAt each time the menu opens.
    w_->pageItemsSeparator = w_->menu->addSeparator();
    w_->items[item++] =
        w_->menu->addAction(qtext(TextId::MenuEditPage), this, [this] { EditPage(); });
    w_->items[item++] =
        w_->menu->addAction(qtext(TextId::MenuAddPage), this, [this] { AddPage(); });
    w_->items[item++] =
        w_->menu->addAction(qtext(TextId::MenuDeletePage), this, [this] { DeletePage(); });

    // Fills the label from state_ once at construction, before any report is connected;
    // pageChanged_ is still empty at that point.
    UpdatePageLabel();
}

QWidget* TnqPreviewForm::Panel() const
{
    return w_->panel;
}
QWidget* TnqPreviewForm::Toolbar() const
{
    return w_->toolbar;
}
QToolButton* TnqPreviewForm::Button(TnqPreviewButtonId id) const
{
    // at() finds every id, because buildWidgets creates a button for each value of
    // TnqPreviewButtonId.
    return w_->buttons.at(id);
}
QAction* TnqPreviewForm::MenuAction(TnqPreviewMenuItem item) const
{
    // No bounds check: the index relies on items being filled in enum order.
    return w_->items[size_t(item)];
}
QMenu* TnqPreviewForm::PopupMenu() const
{
    return w_->menu;
}
QLabel* TnqPreviewForm::PageLabel() const
{
    return w_->label;
}
QWidget* TnqPreviewForm::PageArea() const
{
    return w_->area;
}
QScrollBar* TnqPreviewForm::VerticalBar() const
{
    return w_->vbar;
}
QScrollBar* TnqPreviewForm::HorizontalBar() const
{
    return w_->hbar;
}

void TnqPreviewForm::SetPageChanged(std::function<void(int)> callback)
{
    // The callback gets the current page from UpdatePageLabel, which runs after every move of the
    // view.
    pageChanged_ = std::move(callback);
}

bool TnqPreviewForm::hasPages() const
{
    // True only when a store exists and holds at least one page.
    return pages_ && pages_->Count() > 0;
}

int TnqPreviewForm::LivePages() const
{
    int live = 0;
    // The loop condition also covers a missing store, which gives 0; each page whose Unpacked
    // pointer is set counts once.
    for (int i = 0; pages_ && i < pages_->Count(); ++i)
        live += pages_->Item(i).Unpacked != nullptr;
    return live;
}

bool TnqPreviewForm::canPrint() const
{
    // Printing needs a printer system that lists at least one printer name.
    const platform::PrinterSystem* printers = platform::printers();
    return printers && !printers->printerNames().empty();
}

bool TnqPreviewForm::canEditPages() const
{
    // Page editing needs a connected report with ModifyPrepared set.
    return report_ && report_->ModifyPrepared;
}

void TnqPreviewForm::ConnectReport(TnqReport& report)
{
    report_ = &report;
    // Takes the report's store if it has one, and otherwise creates a store bound to the report,
    // so pages_ is set after this call.
    pages_ = report.PreparedPages ? std::move(report.PreparedPages)
                                  : std::make_shared<TnqEMFPages>(&report);
    report.PreparedPages.reset();
    preparedPages(report); // the report works on a fresh, empty store meanwhile
    // state_ only points at the store; ownership stays with pages_.
    state_.Pages = pages_.get();
}

void TnqPreviewForm::DisconnectReport()
{
    // state_ is cleared first, so it never keeps a pointer into a store that has gone back to the
    // report.
    state_.Pages = nullptr;
    if (report_)
        report_->PreparedPages = std::move(pages_);
    pages_.reset();
}

void TnqPreviewForm::ApplyReportSettings()
{
    // Does nothing until a report is connected, because every choice below reads the report's
    // flags.
    if (!report_)
        return;
    using Id = TnqPreviewButtonId;
    const TnqPreviewButtons shown = report_->PreviewButtons;
    const auto show = [&](Id id, bool visible) { w_->buttons[id]->setVisible(visible); };
    show(Id::Zoom, shown & pbZoom);
    w_->zoomSeparator->setVisible(shown & pbZoom);
    show(Id::Open, shown & pbLoad);
    show(Id::Save, shown & pbSave);
    // Exporting writes the pages into a file too: offered with saving.
    show(Id::Export, shown & pbSave);
    show(Id::Print, shown & pbPrint);
    show(Id::Find, shown & pbFind);
    show(Id::PageSetup, shown & pbPageSetup);
    // Help and Close appear only while the toolbar sits in this window, as set by
    // SetToolbarInWindow.
    show(Id::Help, (shown & pbHelp) && toolbarInWindow_);
    show(Id::Close, (shown & pbExit) && toolbarInWindow_);
    w_->closeSeparator->setVisible((shown & pbFind) || ((shown & pbHelp) && toolbarInWindow_));
    // Print and page setup stay visible as the report asks, but are disabled when no printer is
    // available.
    w_->buttons[Id::Print]->setEnabled(canPrint());
    w_->buttons[Id::PageSetup]->setEnabled(canPrint());

    const bool editing = canEditPages();
    w_->pageItemsSeparator->setVisible(editing);
    MenuAction(TnqPreviewMenuItem::EditPage)->setVisible(editing && bool(pageEditor()));
    MenuAction(TnqPreviewMenuItem::AddPage)->setVisible(editing);
    MenuAction(TnqPreviewMenuItem::DeletePage)->setVisible(editing);

    // A non-default InitialZoom of the report is stored as the mode of lastZoom(); the default
    // leaves lastZoom() unchanged.
    if (report_->InitialZoom != pzDefault)
        lastZoom().Mode = report_->InitialZoom;

    bool grayed = report_->GrayedButtons;
    // While pages can be edited, the designer's GrayButtons setting overrides the report's flag,
    // and the flag is used when the setting is missing.
    if (editing)
        grayed = platform::settings().readBool("Form\\TnqDesignerForm", "GrayButtons", grayed);
    for (auto& [id, b] : w_->buttons)
        b->setAutoRaise(!grayed);
}

void TnqPreviewForm::showZoomState()
{
    using Id = TnqPreviewButtonId;
    const TnqPreviewZoom mode = state_.ZoomMode;
    w_->buttons[Id::Zoom]->setText(platform::toQString(state_.ZoomCaption()));
    // The 100% button is checked only in the default mode at a zoom of exactly 1.0.
    w_->buttons[Id::Zoom100]->setChecked(mode == pzDefault && state_.Zoom == 1.0);
    w_->buttons[Id::OnePage]->setChecked(mode == pzOnePage);
    w_->buttons[Id::PageWidth]->setChecked(mode == pzPageWidth);
    // A percent item is checked only in the default mode when the state's CheckedPercent equals
    // its value, so none is checked in the fitting modes.
    for (size_t i = 0; i < std::size(kZoomPercentages); ++i)
        w_->items[i]->setChecked(mode == pzDefault &&
                                 state_.CheckedPercent() == kZoomPercentages[i]);
    MenuAction(TnqPreviewMenuItem::PageWidth)->setChecked(mode == pzPageWidth);
    MenuAction(TnqPreviewMenuItem::OnePage)->setChecked(mode == pzOnePage);
    MenuAction(TnqPreviewMenuItem::TwoPages)->setChecked(mode == pzTwoPages);
}

void TnqPreviewForm::releaseAllPages()
{
    if (!pages_)
        return;
    // Marks each page invisible and then calls Draw for it on the measuring canvas with an empty
    // third argument.
    for (int i = 0; i < pages_->Count(); ++i) {
        pages_->Item(i).Visible = false;
        pages_->Draw(i, platform::measuringCanvas(), {});
    }
}

void TnqPreviewForm::LayoutPages()
{
    // paintingAllowed_ stays false while the state recomputes the layout and the controls update,
    // and turns true again before viewMoved repaints.
    paintingAllowed_ = false;
    state_.SetViewSize(w_->area->width(), w_->area->height());
    state_.LayoutPages();
    showZoomState();
    paintingAllowed_ = true;
    // Passing the current scroll as the old position, with relaid true, asks for a full repaint
    // instead of a pixel scroll.
    viewMoved(state_.ScrollX(), state_.ScrollY(), true);
}

void TnqPreviewForm::ResetView(bool toStart)
{
    paintingAllowed_ = false;
    state_.SetViewSize(w_->area->width(), w_->area->height());
    state_.ResetView(toStart);
    showZoomState();
    // Pages are released after the view reset and before painting is allowed again.
    releaseAllPages();
    paintingAllowed_ = true;
    viewMoved(state_.ScrollX(), state_.ScrollY(), true);
}

void TnqPreviewForm::AreaResized()
{
    // Before a store is connected there is nothing to lay out, so resizes are ignored.
    if (pages_)
        LayoutPages();
}

void TnqPreviewForm::UpdatePageLabel()
{
    w_->label->setText(platform::toQString(state_.PageLabel()));
    if (pageChanged_)
        pageChanged_(state_.CurrentPage);
}

void TnqPreviewForm::viewMoved(int oldX, int oldY, bool relaid)
{
    // While the flag is set, the valueChanged signals fired by setRange and setValue are ignored
    // by scrollBarMoved, which avoids a feedback loop.
    syncingBars_ = true;
    w_->hbar->setRange(0, state_.ScrollMaxX());
    w_->vbar->setRange(0, state_.ScrollMaxY());
    // A bar is disabled when its axis has nothing to scroll, that is when the maximum is 0.
    w_->hbar->setEnabled(state_.ScrollMaxX() > 0);
    w_->vbar->setEnabled(state_.ScrollMaxY() > 0);
    w_->hbar->setValue(state_.ScrollX());
    w_->vbar->setValue(state_.ScrollY());
    syncingBars_ = false;
    // After a relayout the whole area is repainted. Otherwise the pixels move by the difference:
    // if Y goes from 100 to 160, scroll(0, -60) moves the content up 60 and only the 60-pixel
    // strip at the bottom needs painting.
    if (relaid)
        w_->area->update();
    else if (oldX != state_.ScrollX() || oldY != state_.ScrollY())
        w_->area->scroll(oldX - state_.ScrollX(), oldY - state_.ScrollY());
    UpdatePageLabel();
}

void TnqPreviewForm::scrollBarMoved(bool vertical, int value)
{
    if (syncingBars_)
        return;
    // The old position is taken before the state changes, so viewMoved can scroll the pixels by
    // the difference.
    const int oldX = state_.ScrollX();
    const int oldY = state_.ScrollY();
    if (vertical)
        state_.SetScrollY(value);
    else
        state_.SetScrollX(value);
    viewMoved(oldX, oldY, false);
}

void TnqPreviewForm::ChooseZoomPercent(int percent)
{
    paintingAllowed_ = false;
    state_.SetViewSize(w_->area->width(), w_->area->height());
    state_.ChooseZoomPercent(percent);
    showZoomState();
    paintingAllowed_ = true;
    // The old position 0,0 matters only for pixel scrolling; with relaid true the area is
    // repainted in full.
    viewMoved(0, 0, true);
}

void TnqPreviewForm::ChooseZoomMode(TnqPreviewZoom mode)
{
    paintingAllowed_ = false;
    state_.SetViewSize(w_->area->width(), w_->area->height());
    state_.ChooseZoomMode(mode);
    showZoomState();
    paintingAllowed_ = true;
    viewMoved(0, 0, true);
}

void TnqPreviewForm::ZoomBy(int steps)
{
    paintingAllowed_ = false;
    state_.SetViewSize(w_->area->width(), w_->area->height());
    state_.ZoomBy(steps);
    showZoomState();
    paintingAllowed_ = true;
    viewMoved(0, 0, true);
}

void TnqPreviewForm::GoToPage(int pageNo)
{
    const int oldX = state_.ScrollX();
    const int oldY = state_.ScrollY();
    // Paging scrolls the pixels rather than repainting, and when the state leaves the position
    // unchanged, viewMoved moves nothing.
    state_.GoToPage(pageNo);
    viewMoved(oldX, oldY, false);
}

void TnqPreviewForm::Wheel(int notches, bool ctrl)
{
    // With Ctrl held, each notch is one zoom step; otherwise the state scrolls, given the notches
    // and wheelStep_ from SetWheelStep.
    if (ctrl) {
        ZoomBy(notches);
        return;
    }
    const int oldX = state_.ScrollX();
    const int oldY = state_.ScrollY();
    state_.Wheel(notches, wheelStep_);
    viewMoved(oldX, oldY, false);
}

void TnqPreviewForm::ShowZoomMenu()
{
    QToolButton* zoom = w_->buttons[TnqPreviewButtonId::Zoom];
    // Opens the menu just below the zoom button's bottom-left corner, without the page items.
    popupAt(zoom->mapToGlobal(QPoint(0, zoom->height())), false);
}

void TnqPreviewForm::popupAt(QPoint globalPos, bool withPageItems)
{
    // A host menu set with SetPopupMenu replaces this one only for requests that include page
    // items; the zoom menu is always this one.
    if (hostMenu_ && withPageItems) {
        hostMenu_->popup(globalPos);
        return;
    }
    // Visibility is set on each popup because ApplyReportSettings or an earlier popup may have
    // left it otherwise. Edit page also needs an installed editor.
    const bool editing = withPageItems && canEditPages();
    w_->pageItemsSeparator->setVisible(editing);
    MenuAction(TnqPreviewMenuItem::EditPage)->setVisible(editing && bool(pageEditor()));
    MenuAction(TnqPreviewMenuItem::AddPage)->setVisible(editing);
    MenuAction(TnqPreviewMenuItem::DeletePage)->setVisible(editing);
    w_->menu->popup(globalPos);
}

bool TnqPreviewForm::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    using Key = TnqPreviewKey;
    // Keys missing here are left to Qt. Both Plus and Equal map to Plus, so "=", the unshifted "+"
    // key on many keyboards, also zooms in.
    static const std::map<int, Key> keys = {
        {Qt::Key_Up, Key::Up},         {Qt::Key_Down, Key::Down},
        {Qt::Key_Left, Key::Left},     {Qt::Key_Right, Key::Right},
        {Qt::Key_PageUp, Key::PageUp}, {Qt::Key_PageDown, Key::PageDown},
        {Qt::Key_Home, Key::Home},     {Qt::Key_End, Key::End},
        {Qt::Key_Space, Key::Space},   {Qt::Key_Escape, Key::Escape},
        {Qt::Key_Plus, Key::Plus},     {Qt::Key_Equal, Key::Plus},
        {Qt::Key_Minus, Key::Minus},   {Qt::Key_F3, Key::F3},
        {Qt::Key_O, Key::O},           {Qt::Key_S, Key::S},
        {Qt::Key_P, Key::P},           {Qt::Key_F, Key::F},
        {Qt::Key_E, Key::E},
    };
    const auto found = keys.find(key);
    if (found == keys.end())
        return false;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool printEnabled = w_->buttons[TnqPreviewButtonId::Print]->isEnabled() &&
                              w_->buttons[TnqPreviewButtonId::Print]->isVisibleTo(this);
    const bool editEnabled = canEditPages() && bool(pageEditor());
    const int oldX = state_.ScrollX();
    const int oldY = state_.ScrollY();
    using Command = TnqPreviewCommand;
    // The state decides what each key means; each result below chooses the screen update. Handled
    // scrolls the pixels, while Zoomed refreshes the zoom controls and repaints in full.
    switch (state_.HandleKey(found->second, ctrl, printEnabled, editEnabled)) {
    case Command::NotHandled:
        return false;
    case Command::Handled:
        viewMoved(oldX, oldY, false);
        return true;
    case Command::Zoomed:
        showZoomState();
        viewMoved(0, 0, true);
        return true;
    case Command::ZoomMenu:
        ShowZoomMenu();
        return true;
    case Command::Close:
        ClosePreview();
        return true;
    case Command::FindAgain:
        FindAgain();
        return true;
    case Command::Open:
        LoadFile();
        return true;
    case Command::Save:
        SaveFile();
        return true;
    case Command::Print:
        PrintReport();
        return true;
    case Command::Find:
        FindText();
        return true;
    case Command::EditPage:
        EditPage();
        return true;
    }
    return false;
}

bool TnqPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses aimed at widgets are examined; every other event passes through unchanged.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // The panel is checked on its own because Panel() lets a host place it in another window,
    // where it is no longer a descendant of this dialog.
    const bool ours = widget == this || isAncestorOf(widget) || w_->panel->isAncestorOf(widget) ||
                      widget == w_->panel;
    // Keys go to the dialogs and menus the preview opens, not to the preview.
    const QWidget* modal = QApplication::activeModalWidget();
    const bool otherModal = modal && modal != this && !modal->isAncestorOf(w_->panel);
    // Keys are left alone while a popup is open or while another modal widget that does not
    // contain the panel is active.
    if (!ours || QApplication::activePopupWidget() || otherModal)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Returning true consumes the key, so the focused widget never receives it.
    return handleKey(key->key(), key->modifiers());
}

void TnqPreviewForm::restorePlacement()
{
    platform::Settings& settings = platform::settings();
    const QScreen* screen = this->screen();
    if (screen) {
        // First shown (nothing kept): the whole work area, which is also right where no
        // window manager maximises windows. A kept placement is fitted to the work area,
        // whatever the settings file holds. What is kept is the inside of the window;
        // its frame must fit too, as far as the platform knows the frame before showing.
        create();
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        const QRect a = screen->availableGeometry().marginsRemoved(frame);
        // The stored position defaults to the top-left of the work area and the stored size to 0.
        // fitToWorkArea receives the work area as left, top, right and bottom edges.
        const platform::Rect r =
            fitToWorkArea(settings.readInt(kPlacementSection, "XPosition", a.x()),
                          settings.readInt(kPlacementSection, "YPosition", a.y()),
                          settings.readInt(kPlacementSection, "Width", 0),
                          settings.readInt(kPlacementSection, "Height", 0),
                          {a.left(), a.top(), a.left() + a.width(), a.top() + a.height()});
        setGeometry(r.left, r.top, r.width(), r.height());
    }
    // With no stored value the window opens maximised.
    if (settings.readBool(kPlacementSection, "Maximized", true))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TnqPreviewForm::savePlacement()
{
    // A child window keeps no placement of its own.
    if (childWindow_)
        return;
    platform::Settings& settings = platform::settings();
    const bool maximized = isMaximized();
    // While maximised, the normal geometry is stored, so un-maximising after a restore returns to
    // the earlier size; the maximised flag is stored on its own.
    const QRect r = maximized ? normalGeometry() : geometry();
    settings.writeInt(kPlacementSection, "XPosition", r.x());
    settings.writeInt(kPlacementSection, "YPosition", r.y());
    settings.writeInt(kPlacementSection, "Width", r.width());
    settings.writeInt(kPlacementSection, "Height", r.height());
    settings.writeBool(kPlacementSection, "Maximized", maximized);
}

void TnqPreviewForm::ShowWindow(TnqReport& report)
{
    // The order matters: ApplyReportSettings reads report_, which ConnectReport sets, and the view
    // is reset only once the pages and the placement are in place.
    ConnectReport(report);
    ApplyReportSettings();
    restorePlacement();
    ResetView(true);
    if (report.ModalPreview) {
        // exec() returns only when the dialog ends; show() returns at once and leaves the window
        // open.
        exec();
    } else {
        setModal(false);
        show();
    }
}

void TnqPreviewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus goes to the page area each time the window is shown.
    w_->area->setFocus();
}

void TnqPreviewForm::ClosePreview()
{
    // A modal window ends with OK; a modeless one closes.
    if (isModal())
        accept();
    else
        close();
}

void TnqPreviewForm::done(int result)
{
    // Both accept and reject end here. Placement is saved only while the window is visible, so a
    // dialog ended before it was ever shown writes nothing.
    if (isVisible())
        savePlacement();
    QDialog::done(result);
}

} // namespace nq
