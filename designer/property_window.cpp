/*
 * Shows PropertyRows as a Qt tool window: a chooser combo box on top, a painted grid of name and
 * value columns with a scroll bar, and one line edit plus one button laid over the current row's
 * value. The document's selection, object and page signals call changed(), which rebuilds the rows
 * and refreshes the chooser, the scroll range and the editor's place. Typed text goes back through
 * ApplyText, which calls PropertyRows::Apply with applying_ set so that notifications raised
 * during the edit don't rebuild anything mid-way. The split, the visibility and the window's
 * geometry are kept in the settings section kPropertyWindowSection.
 */
#include "designer/property_window.h"

#include "designer/designer_document.h"
#include "designer/designer_form.h"
#include "designer/designer_windows.h"
#include "engine/core/string_table.h"
#include "engine/output/window_placement.h"
#include "platform/qt/qt_text.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/ui.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace nq {

// The rows, painted: names left of the split, values right of it; the edit box and its
// button are children placed over the current row's value.
class PropertyGrid : public QWidget {
public:
    // The grid holds no rows of its own; as a friend it reads and writes the owner's split_, top_
    // and rows_ directly.
    explicit PropertyGrid(TnqInspForm& owner) : QWidget(&owner), owner_(owner)
    {
        // Mouse tracking lets mouseMoveEvent run with no button held, so the split cursor and the
        // name tool tip follow the pointer.
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int rh = owner_.RowHeight();
        const auto& rows = owner_.rows_.Rows();
        const QColor line = palette().color(QPalette::Mid);
        // Rows are drawn from top_ down until the rows run out or the next row would start below
        // the grid; with 21-pixel rows and a grid 400 high, rows top_ to top_+19 are painted, the
        // last one only in part.
        for (int i = owner_.top_, y = 0; i < int(rows.size()) && y < height(); ++i, y += rh) {
            const QRect name(0, y, owner_.split_, rh);
            const QRect value(owner_.split_ + 1, y, width() - owner_.split_ - 1, rh);
            // Only the current row's name cell is highlighted; its value cell lies under the edit
            // box.
            if (i == owner_.rows_.Current()) {
                p.fillRect(name, palette().color(QPalette::Highlight));
                p.setPen(palette().color(QPalette::HighlightedText));
            } else {
                p.setPen(palette().color(QPalette::Text));
            }
            // A name or value wider than its column ends in "…" (the whole name is the
            // tool tip of its cell).
            const QRect nameText = name.adjusted(3, 0, -2, 0);
            const QRect valueText = value.adjusted(3, 0, -2, 0);
            p.drawText(nameText, Qt::AlignVCenter | Qt::AlignLeft,
                       fontMetrics().elidedText(platform::toQString(rows[i].Name), Qt::ElideRight,
                                                nameText.width()));
            // The pen goes back to the normal text colour because the highlighted name may have
            // changed it.
            p.setPen(palette().color(QPalette::Text));
            p.drawText(valueText, Qt::AlignVCenter | Qt::AlignLeft,
                       fontMetrics().elidedText(platform::toQString(rows[i].Value), Qt::ElideRight,
                                                valueText.width()));
            p.setPen(line);
            p.drawLine(0, y + rh - 1, width(), y + rh - 1);
        }
        // The split line is drawn last and runs the full height, below the last row too.
        p.setPen(line);
        p.drawLine(owner_.split_, 0, owner_.split_, height());
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        const QPoint at = e->position().toPoint();
        // A press within 2 pixels of the split starts dragging it instead of choosing a row.
        if (nearSplit(at.x())) {
            dragging_ = true;
            return;
        }
        // A press below the last row gives an index past the end and chooses nothing.
        const int row = owner_.top_ + at.y() / owner_.RowHeight();
        if (row < int(owner_.rows_.Rows().size())) {
            owner_.SelectRow(row);
            owner_.edit_->setFocus(Qt::MouseFocusReason); // ready for typing
        }
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        const int x = e->position().toPoint().x();
        if (dragging_) {
            // The split stays at least 20 pixels from either edge: in a grid 200 wide it ranges
            // over 20 to 180, and in one narrower than 40 it is held at 20.
            owner_.split_ = std::clamp(x, 20, std::max(20, width() - 20));
            // The edit box and button sit right of the split, so they move with it.
            owner_.placeEditor();
            update();
            return;
        }
        setCursor(nearSplit(x) ? Qt::SplitHCursor : Qt::ArrowCursor);
        // The tool tip carries the full name of the row under the pointer, since a long name is
        // cut short when painted.
        const int row = owner_.top_ + e->position().toPoint().y() / owner_.RowHeight();
        const auto& rows = owner_.rows_.Rows();
        setToolTip(row < int(rows.size()) ? platform::toQString(rows[row].Name) : QString());
    }

    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (!dragging_)
            return;
        dragging_ = false;
        // The split is saved only when a drag ends, not on each move.
        platform::settings().writeInt(kPropertyWindowSection, "SplitPos", owner_.split_);
    }

    void wheelEvent(QWheelEvent* e) override
    {
        // One wheel notch reports 120, so each notch scrolls three rows and a delta under 120
        // gives no step; setting the value runs the scroll bar's handler, which moves top_ and the
        // editor.
        const int steps = e->angleDelta().y() / 120;
        owner_.scroll_->setValue(owner_.scroll_->value() - steps * 3);
    }

private:
    bool nearSplit(int x) const { return std::abs(x - owner_.split_) <= 2; }

    TnqInspForm& owner_;
    bool dragging_ = false;
};

namespace {

// Turns this file's UTF-8 literals, such as the window title, into QString.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The chooser shows the shown name and class while closed and the page's objects and
// the report's pages while open.
class ChooserBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Set by the viewer to fillChooser: true lists the objects and pages, false puts back the
    // single caption.
    std::function<void(bool open)> Fill;

    void showPopup() override
    {
        // The list is filled just before it opens, so it matches the page at that moment.
        if (Fill)
            Fill(true);
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        // After the choice was reported: the list goes back to the caption then.
        QTimer::singleShot(0, this, [this] {
            if (Fill)
                Fill(false);
        });
    }
};

} // namespace

TnqInspForm::TnqInspForm(TnqDesignerForm& form)
    : QWidget(&form, Qt::Tool), form_(form), doc_(form.Document()), rows_(form.Document())
{
    setObjectName("TnqInspForm");
    setWindowTitle(u("对象查看器"));
    const platform::Settings& settings = platform::settings();
    // A stored split below 20 is raised to 20, the same floor a drag keeps; 75 is used when none
    // is stored.
    split_ = std::max(20, settings.readInt(kPropertyWindowSection, "SplitPos", 75));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    auto* chooser = new ChooserBox(this);
    chooser->Fill = [this](bool open) { fillChooser(open); };
    chooser_ = chooser;
    chooser_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    chooser_->setMinimumContentsLength(12);
    layout->addWidget(chooser_);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    grid_ = new PropertyGrid(*this);
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->setSingleStep(1);
    body->addWidget(grid_, 1);
    body->addWidget(scroll_);
    layout->addLayout(body, 1);

    edit_ = new QLineEdit(grid_);
    edit_->setFrame(false);
    // The viewer handles the edit box's Enter, Escape, arrow and F11 keys itself in eventFilter.
    edit_->installEventFilter(this);
    button_ = new QToolButton(grid_);
    // With no focus of its own, clicking the button leaves focus in the edit box, so the
    // apply-on-leave below does not run.
    button_->setFocusPolicy(Qt::NoFocus);
    dropDown_ = new QListWidget(this);
    // As a Qt::Popup the list is a top-level window, so ShowDropDown places it in screen
    // coordinates.
    dropDown_->setWindowFlags(Qt::Popup);
    dropDown_->hide();

    // Only typing by the user sets textChanged_; setText in refresh does not, so ApplyText skips a
    // row that was merely shown.
    connect(edit_, &QLineEdit::textEdited, this, [this] { textChanged_ = true; });
    connect(button_, &QToolButton::clicked, this, [this] {
        const PropertyRow* row = rows_.CurrentRow();
        if (row && row->hasEditor())
            OpenEditor();
        else if (row && row->hasDropDown())
            ShowDropDown();
    });
    // refresh and ensureVisible block this handler while they set the value themselves.
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
        top_ = value;
        placeEditor();
        grid_->update();
    });
    connect(dropDown_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { takeDropDownItem(dropDown_->row(item)); });
    connect(dropDown_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { takeDropDownItem(dropDown_->row(item)); });
    connect(chooser_, &QComboBox::activated, this, [this](int index) {
        // Choose runs only when more than one entry is listed; while closed the chooser holds the
        // caption alone.
        if (chooser_->count() > 1)
            rows_.Choose(index);
    });
    // Leaving the window applies a changed text of a plain row.
    focusWatch_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            // Focus moving into the drop-down, or while it is open, does not count as leaving;
            // applying_ keeps focus moves made during Apply, such as a question box, from
            // re-entering it.
            if (old == edit_ && now != dropDown_ && !dropDown_->isVisible() && !applying_) {
                const PropertyRow* row = rows_.CurrentRow();
                // Editor rows are left to OpenEditor and Enter and are not applied on leaving.
                if (row && !row->hasEditor())
                    ApplyText();
            }
        });

    // Watching the designer lets eventFilter hide the viewer when the designer is hidden.
    form.installEventFilter(this);
    // The destructor disconnects these three slots from the same signals.
    listeners_[0] = doc_.OnSelectionChanged.Connect([this] { changed(); });
    listeners_[1] = doc_.OnObjectsChanged.Connect([this] { changed(); });
    listeners_[2] = doc_.OnPageChanged.Connect([this] { changed(); });

    resize(220, 420);
    // The rows are built before the first refresh, since refresh only reads rows_.
    rows_.Rebuild();
    refresh();
}

TnqInspForm::~TnqInspForm()
{
    disconnect(focusWatch_);
    doc_.OnSelectionChanged.Disconnect(listeners_[0]);
    doc_.OnObjectsChanged.Disconnect(listeners_[1]);
    doc_.OnPageChanged.Disconnect(listeners_[2]);
    // placed_ is set on the first show, so a viewer that was never shown leaves the saved geometry
    // as it was.
    if (placed_) {
        platform::Settings& settings = platform::settings();
        settings.writeInt(kPropertyWindowSection, "XPosition", x());
        settings.writeInt(kPropertyWindowSection, "YPosition", y());
        settings.writeInt(kPropertyWindowSection, "Width", width());
        settings.writeInt(kPropertyWindowSection, "Height", height());
    }
}

TnqInspForm* TnqInspForm::Of(TnqDesignerForm& form)
{
    // Looks only among the designer's direct children for the object name set in the constructor,
    // which is where the constructor parents the viewer.
    return form.findChild<TnqInspForm*>("TnqInspForm", Qt::FindDirectChildrenOnly);
}

void TnqInspForm::SetShown(bool shown)
{
    if (shown) {
        show();
        raise();
        activateWindow();
    } else {
        // Hiding applies a changed text first, so the edit is not lost with the window.
        ApplyText();
        hide();
    }
    platform::settings().writeBool(kPropertyWindowSection, "isVisible", shown);
    if (QAction* action = form_.Action(DesignerAction::ObjectViewer)) {
        // The menu action's check mark follows the viewer's visibility.
        action->setCheckable(true);
        action->setChecked(shown);
    }
}

int TnqInspForm::RowHeight() const
{
    // Text height plus 5 pixels: with a 16-pixel font each row is 21 high.
    return fontMetrics().height() + 5;
}

int TnqInspForm::visibleRows() const
{
    // Whole rows only and at least one: a grid 400 high with 21-pixel rows holds 19.
    return std::max(1, grid_->height() / RowHeight());
}

void TnqInspForm::changed()
{
    // While Apply runs, ApplyText refreshes once it returns, so notifications raised by Apply
    // itself are skipped here.
    if (applying_)
        return;
    rows_.Rebuild();
    refresh();
}

void TnqInspForm::fillChooser(bool open)
{
    // Signals are blocked so clearing and refilling the box raise no index changes.
    chooser_->blockSignals(true);
    chooser_->clear();
    if (open) {
        int current = -1;
        const StringList entries = rows_.ChooserEntries();
        for (size_t i = 0; i < entries.size(); ++i) {
            chooser_->addItem(platform::toQString(entries[i]));
            // The shown object or page is preselected by name; with several objects shown, or no
            // match, the first entry is preselected instead.
            if (current < 0 && !rows_.ShownName().empty() && entries[i] == rows_.ShownName())
                current = int(i);
        }
        chooser_->setCurrentIndex(std::max(current, 0));
    } else {
        chooser_->addItem(platform::toQString(rows_.ChooserCaption()));
        chooser_->setCurrentIndex(0);
    }
    chooser_->blockSignals(false);
}

void TnqInspForm::refresh()
{
    // An open chooser list is not replaced by the caption.
    if (!chooser_->view()->isVisible())
        fillChooser(false);
    const int count = int(rows_.Rows().size());
    scroll_->blockSignals(true);
    // With 30 rows and 19 visible, top_ may range over 0 to 11; when all rows fit, the range is 0
    // alone.
    scroll_->setRange(0, std::max(0, count - visibleRows()));
    scroll_->setPageStep(visibleRows());
    // top_ is clamped to the new range because a rebuild may have left fewer rows.
    top_ = std::clamp(top_, 0, scroll_->maximum());
    scroll_->setValue(top_);
    scroll_->blockSignals(false);
    ensureVisible();

    const PropertyRow* row = rows_.CurrentRow();
    edit_->setText(row ? platform::toQString(row->Value) : QString());
    // With no current row, or a read-only editor row, the box takes no typing.
    edit_->setReadOnly(!row || row->readOnly());
    // The text just set is the row's own value, so nothing is pending.
    textChanged_ = false;
    // A row with neither an editor nor a list keeps the button's old look; placeEditor hides the
    // button then.
    if (row && row->hasEditor()) {
        button_->setText("...");
        button_->setArrowType(Qt::NoArrow);
        // "..." is disabled when no editor is registered for the row's kind of editor.
        button_->setEnabled(designerWindows().PropertyEditorHook(row->Editor) != nullptr);
    } else if (row && row->hasDropDown()) {
        button_->setText(QString());
        button_->setArrowType(Qt::DownArrow);
        button_->setEnabled(true);
    }
    placeEditor();
    grid_->update();
}

void TnqInspForm::ensureVisible()
{
    const int current = rows_.Current();
    if (current < 0)
        return;
    // Scrolls just far enough: with top_ 0, 19 visible rows and row 25 current, top_ becomes 7.
    if (current < top_)
        top_ = current;
    else if (current >= top_ + visibleRows())
        top_ = current - visibleRows() + 1;
    scroll_->blockSignals(true);
    scroll_->setValue(top_);
    // The scroll bar clamps the value to its range, so top_ is read back from it.
    top_ = scroll_->value();
    scroll_->blockSignals(false);
}

void TnqInspForm::placeEditor()
{
    const PropertyRow* row = rows_.CurrentRow();
    const int current = rows_.Current();
    const int rh = RowHeight();
    // The editor stays shown on the row just below the last whole one, which is partly visible;
    // rows scrolled further away hide it.
    if (!row || current < top_ || current >= top_ + visibleRows() + 1) {
        edit_->hide();
        button_->hide();
        return;
    }
    const int y = (current - top_) * rh;
    const bool withButton = row->hasEditor() || row->hasDropDown();
    // The button is square, as wide as a row is high.
    const int buttonWidth = withButton ? rh : 0;
    const int left = split_ + 1;
    // The edit box keeps at least 10 pixels however narrow the value column gets.
    edit_->setGeometry(left, y, std::max(10, grid_->width() - left - buttonWidth), rh - 1);
    edit_->show();
    if (withButton) {
        button_->setGeometry(grid_->width() - buttonWidth, y, buttonWidth, rh - 1);
        button_->show();
    } else {
        button_->hide();
    }
}

void TnqInspForm::SelectRow(int index)
{
    if (index < 0 || index >= int(rows_.Rows().size()))
        return;
    ApplyText();
    // Applying may rebuild the rows with fewer of them, so the index is checked again.
    if (index >= int(rows_.Rows().size()))
        return;
    rows_.SetCurrent(index);
    refresh();
}

void TnqInspForm::ApplyText()
{
    const PropertyRow* row = rows_.CurrentRow();
    if (!textChanged_ || !row || applying_)
        return;
    textChanged_ = false;
    // The name is copied because Apply rebuilds the rows, after which row no longer points at a
    // valid element.
    const std::string name = row->Name;
    // applying_ keeps changed() and the focus watch from acting on the notifications and focus
    // moves that Apply causes.
    applying_ = true;
    const PropertyEditResult result = rows_.Apply(name, platform::fromQString(edit_->text()));
    applying_ = false;
    // The designer repaints through the document; the rows are rebuilt already.
    refresh();
    // The error shows after refresh, so the box already holds the row's value again.
    if (result.Result == PropertyEditResult::Outcome::Invalid)
        platform::ui().messageBox(result.Message, text(TextId::ErrorCaption),
                                  platform::MessageIcon::Error, platform::MessageButtons::Ok);
}

void TnqInspForm::OpenEditor()
{
    const PropertyRow* row = rows_.CurrentRow();
    if (!row || !row->hasEditor())
        return;
    const DesignerWindowHook* hook = designerWindows().PropertyEditorHook(row->Editor);
    if (!hook)
        return;
    // The editor works on the topmost selected object, or on nullptr for the page.
    DesignerContext context{form_, doc_, rows_.ShownObject()};
    // A hook returns true when it changed something; only then is the document marked modified and
    // told of the change.
    if ((*hook)(context)) {
        doc_.SetModified(true);
        doc_.NotifyObjectsChanged();
    }
    // The rows are rebuilt whether or not the hook reported a change.
    changed();
}

void TnqInspForm::ShowDropDown()
{
    const PropertyRow* row = rows_.CurrentRow();
    if (!row || !row->hasDropDown())
        return;
    dropDown_->clear();
    const StringList items = PropertyRows::DropDownItems(*row);
    int widest = 0;
    const QFontMetrics metrics(dropDown_->font());
    for (const std::string& item : items) {
        const QString shown = platform::toQString(item);
        dropDown_->addItem(shown);
        widest = std::max(widest, metrics.horizontalAdvance(shown));
    }
    const int count = int(items.size());
    // Eight items at a time; a longer list scrolls, and its scroll bar needs room.
    const int width = widest + 8 + (count >= 9 ? 16 : 0) + 2 * dropDown_->frameWidth();
    const int rowHint = dropDown_->sizeHintForRow(0);
    // The list's own row height is used when it can report one, otherwise the font height plus 2.
    const int itemHeight = rowHint > 0 ? rowHint : metrics.height() + 2;
    const int height = std::min(count, 8) * itemHeight + 2 * dropDown_->frameWidth();
    dropDown_->setVerticalScrollBarPolicy(count >= 9 ? Qt::ScrollBarAlwaysOn
                                                     : Qt::ScrollBarAlwaysOff);
    dropDown_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list opens just under the edit box, in screen coordinates because it is a popup window.
    const QPoint at = edit_->mapToGlobal(QPoint(0, edit_->height()));
    dropDown_->setGeometry(at.x(), at.y(), width, height);
    const auto it = std::find(items.begin(), items.end(), row->Value);
    // The row's value is preselected, or the first item when it is not among them, as when the
    // objects disagree and Value is empty.
    dropDown_->setCurrentRow(it == items.end() ? 0 : int(it - items.begin()));
    dropDown_->show();
    dropDown_->setFocus();
}

void TnqInspForm::takeDropDownItem(int index)
{
    if (index < 0 || index >= dropDown_->count())
        return;
    const QString chosen = dropDown_->item(index)->text();
    dropDown_->hide();
    edit_->setText(chosen);
    // Focus returns to the edit box before applying, and textChanged_ is set by hand because
    // setText does not set it.
    edit_->setFocus();
    textChanged_ = true;
    ApplyText();
}

bool TnqInspForm::eventFilter(QObject* watched, QEvent* event)
{
    // The designer closing takes its viewer with it; "isVisible" stays as the user set
    // it.
    if (watched == &form_ && event->type() == QEvent::Hide && !event->spontaneous()) {
        ApplyText();
        hide();
    }
    // Only key presses in the edit box are handled below; every other event goes on unchanged.
    if (watched != edit_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const PropertyRow* row = rows_.CurrentRow();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the editor on editor rows and otherwise applies the text.
        if (row && row->hasEditor())
            OpenEditor();
        else
            ApplyText();
        return true;
    case Qt::Key_Escape:
        // Escape drops the typed text and shows the row's value again.
        edit_->setText(row ? platform::toQString(row->Value) : QString());
        textChanged_ = false;
        return true;
    case Qt::Key_Up:
        // SelectRow ignores indexes out of range, so Up on the first row does nothing; each move
        // applies a changed text first.
        SelectRow(rows_.Current() - 1);
        return true;
    case Qt::Key_Down:
        // Alt+Down opens the list, as in a combo box.
        if (key->modifiers() & Qt::AltModifier) {
            ShowDropDown();
            return true;
        }
        SelectRow(rows_.Current() + 1);
        return true;
    case Qt::Key_F11:
        // F11 toggles the viewer from the designer, so here it hides it and hands focus back to
        // the designer.
        SetShown(false);
        form_.activateWindow();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void TnqInspForm::keyPressEvent(QKeyEvent* event)
{
    // The same F11 handling for key presses elsewhere in the viewer than the edit box.
    if (event->key() == Qt::Key_F11) {
        SetShown(false);
        form_.activateWindow();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TnqInspForm::closeEvent(QCloseEvent* event)
{
    // The user's close box hides it until asked for again; the designer's own closing
    // leaves the setting as the user left it.
    if (event->spontaneous())
        SetShown(false);
    QWidget::closeEvent(event);
}

void TnqInspForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new size changes how many rows fit, so the scroll range and the editor's place are worked
    // out again.
    refresh();
}

void TnqInspForm::showEvent(QShowEvent* event)
{
    // Placement runs on the first show only; later shows leave the window where the user put it.
    if (!placed_) {
        placed_ = true;
        const platform::Settings& settings = platform::settings();
        // At first beside the page, near the designer's right edge.
        QRect wanted(form_.geometry().right() - width() - 8, form_.geometry().top() + 120, width(),
                     height());
        // The saved geometry is used only when a width was stored.
        if (settings.read(kPropertyWindowSection, "Width"))
            wanted = QRect(settings.readInt(kPropertyWindowSection, "XPosition", wanted.x()),
                           settings.readInt(kPropertyWindowSection, "YPosition", wanted.y()),
                           settings.readInt(kPropertyWindowSection, "Width", wanted.width()),
                           settings.readInt(kPropertyWindowSection, "Height", wanted.height()));
        if (const QScreen* s = form_.screen()) {
            const QRect area = s->availableGeometry();
            // QRect's right and bottom are inclusive, so 1 is added to give the edges
            // fitToWorkArea takes.
            const platform::Rect fitted =
                fitToWorkArea(wanted.x(), wanted.y(), wanted.width(), wanted.height(),
                              {area.left(), area.top(), area.right() + 1, area.bottom() + 1});
            wanted = QRect(fitted.left, fitted.top, fitted.width(), fitted.height());
        }
        setGeometry(wanted);
    }
    QWidget::showEvent(event);
    // The rows are rebuilt on each show.
    changed();
}

void registerPropertyWindow()
{
    designerWindows().RegisterWindow(DesignerWindow::ObjectViewer, [](DesignerContext& context) {
        TnqInspForm* window = TnqInspForm::Of(context.Form);
        if (!window)
            window = new TnqInspForm(context.Form);
        // Each call flips the viewer: a new one starts hidden and so is shown, and the next call
        // hides it.
        window->SetShown(!window->isVisible());
        return false;
    });
    // A rich text object's "Lines" open the object's own editor (the rich text window),
    // unless an editor of their own was registered.
    if (!designerWindows().PropertyEditorHook(PropertyEditor::RichText))
        designerWindows().RegisterPropertyEditor(
            PropertyEditor::RichText, [](DesignerContext& context) {
                if (!context.Object)
                    return false;
                context.Form.OpenObjectEditor(*context.Object, false);
                return true;
            });
    designerWindows().RegisterRestore(DesignerWindow::ObjectViewer, [](DesignerContext& context) {
        // The viewer is restored unless "isVisible" was stored as false; with nothing stored it
        // comes up.
        if (!platform::settings().readBool(kPropertyWindowSection, "isVisible", true))
            return false;
        TnqInspForm* window = TnqInspForm::Of(context.Form);
        if (!window)
            window = new TnqInspForm(context.Form);
        // show() rather than SetShown leaves "isVisible" as it was stored.
        window->show();
        if (QAction* action = context.Form.Action(DesignerAction::ObjectViewer)) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        return false;
    });
}

} // namespace nq
