/*
 * Builds a Qt dialog for a report's dialog page and keeps each control's widget in step with its
 * model control. The form asks makePeer for one peer per control, chosen by the control's dynamic
 * type. A peer registers itself in control.Peer, pushes geometry, font, colours and values into
 * its widget on Refresh, and writes the user's edits back, except while refreshing. Clicks go to
 * the session, which runs scripts and modal results. Enter, Esc and the close box go through the
 * session's default and cancel handling, and the session's Closing callback ends the dialog.
 * ShowModal activates the session before exec and maps a 0 result to mrCancel.
 */
#include "engine/output/qt/dialog_window.h"

#include "engine/core/date_time.h"
#include "engine/model/controls/dialog_controls.h"
#include "engine/model/page.h"
#include "engine/output/qt/show_report.h"
#include "platform/color.h"
#include "platform/qt/qt_text.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <cmath>

namespace nq {
namespace {

QColor qColor(int32_t color)
{
    // The stored colour is resolved first, then split into red, green and blue; the QColor built
    // is opaque.
    const platform::Color c = platform::resolveColor(platform::Color(color));
    return QColor(platform::redOf(c), platform::greenOf(c), platform::blueOf(c));
}

QDate qDate(double days)
{
    // An invalid day count gives a null QDate, which callers test with isValid before touching a
    // widget.
    if (!isValidDateTime(days))
        return {};
    const CivilDate d = decodeDate(days);
    return QDate(d.year, d.month, d.day);
}

} // namespace

// One control's widget: shows the control's values and writes the user's back. Changes
// the widget makes while it is being refreshed are not written back.
class DialogControlPeer : public TnqControlPeer, public QObject {
public:
    // The widget belongs to its Qt parent; the peer only points at it. Setting control.Peer lets
    // TnqDialogForm::WidgetOf find this peer from the control.
    DialogControlPeer(TnqStdControl& control, QWidget* widget, TnqDialogSession& session)
        : control_(control), widget_(widget), session_(session)
    {
        control_.Peer = this;
        widget_->setObjectName(platform::toQString(control.Name));
    }
    // Clears the link so the control never points at a destroyed peer.
    ~DialogControlPeer() override { control_.Peer = nullptr; }

    QWidget* widget() const { return widget_; }

    void Refresh() override
    {
        // Held for the whole refresh: signals the widget fires while values are pushed in are
        // neither written back to the model nor taken as clicks.
        refreshing_ = true;
        widget_->setGeometry(control_.Left, control_.Top, control_.Width, control_.Height);
        widget_->setVisible(control_.isVisible());
        widget_->setEnabled(control_.Enabled);
        QFont font(platform::toQString(control_.Font.Name));
        // Qt takes only positive point sizes, so 0 or a size under 1 becomes 1.
        font.setPointSize(std::max(1, int(control_.Font.Size)));
        // Style bits: 1 italic, 2 bold, 4 underline, 8 strike-out; a Style of 3 gives bold italic.
        font.setItalic(control_.Font.Style & 1);
        font.setBold(control_.Font.Style & 2);
        font.setUnderline(control_.Font.Style & 4);
        font.setStrikeOut(control_.Font.Style & 8);
        widget_->setFont(font);
        QPalette palette = widget_->palette();
        // The font colour goes to all three text roles so labels, edit text and captions share it;
        // the control's Color fills edit and button backgrounds.
        palette.setColor(QPalette::WindowText, qColor(control_.Font.Color));
        palette.setColor(QPalette::Text, qColor(control_.Font.Color));
        palette.setColor(QPalette::ButtonText, qColor(control_.Font.Color));
        palette.setColor(QPalette::Base, qColor(control_.Color));
        palette.setColor(QPalette::Button, qColor(control_.Color));
        widget_->setPalette(palette);
        refreshValues();
        refreshing_ = false;
    }

    void SetFocus() override
    {
        widget_->setFocus();
        // Before the window shows, the focus is given when it does.
        if (!widget_->window()->isVisible())
            widget_->window()->setProperty("nqFocusOnShow", QVariant::fromValue<QObject*>(widget_));
    }

protected:
    virtual void refreshValues() = 0;
    bool refreshing() const { return refreshing_; }
    // A click on the control: its script, a button's modal result.
    void clicked()
    {
        // A click during a refresh would come from the code, not the user, so it runs no script.
        if (!refreshing_)
            session_.Click(control_);
    }
    // Mouse clicks on a widget that has no click of its own run the control's script.
    void clickOnRelease() { widget_->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_ && event->type() == QEvent::MouseButtonRelease)
            clicked();
        // False lets the widget still handle the release itself.
        return false;
    }

    TnqStdControl& control_;
    QWidget* widget_;
    TnqDialogSession& session_;

private:
    bool refreshing_ = false;
};

namespace {

class LabelPeer : public DialogControlPeer {
public:
    LabelPeer(TnqLabelControl& c, QWidget* parent, TnqDialogSession& s)
        : DialogControlPeer(c, new QLabel(parent), s), label_(c)
    {
        clickOnRelease();
    }
    void refreshValues() override
    {
        auto* w = static_cast<QLabel*>(widget_);
        w->setText(platform::toQString(label_.Caption));
        w->setWordWrap(label_.WordWrap);
        // taRightJustify gives right, taCenter centre, anything else left; the text always starts
        // at the top.
        const Qt::Alignment h = label_.Alignment == taRightJustify ? Qt::AlignRight
                                : label_.Alignment == taCenter     ? Qt::AlignHCenter
                                                                   : Qt::AlignLeft;
        w->setAlignment(h | Qt::AlignTop);
        w->setAutoFillBackground(false);
    }

private:
    TnqLabelControl& label_;
};

class EditPeer : public DialogControlPeer {
public:
    EditPeer(TnqEditControl& c, QWidget* parent, TnqDialogSession& s)
        : DialogControlPeer(c, new QLineEdit(parent), s), edit_(c)
    {
        auto* w = static_cast<QLineEdit*>(widget_);
        // setText in refreshValues also fires textChanged; the refreshing guard keeps that from
        // being written back.
        QObject::connect(w, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!refreshing())
                edit_.Text = platform::fromQString(text);
        });
        clickOnRelease();
    }
    void refreshValues() override
    {
        auto* w = static_cast<QLineEdit*>(widget_);
        const QString text = platform::toQString(edit_.Text);
        // Set only when different, so an unchanged text keeps the cursor and selection where the
        // user left them.
        if (w->text() != text)
            w->setText(text);
        w->setReadOnly(edit_.ReadOnly);
    }

private:
    TnqEditControl& edit_;
};

class MemoPeer : public DialogControlPeer {
public:
    MemoPeer(TnqMemoControl& c, QWidget* parent, TnqDialogSession& s)
        : DialogControlPeer(c, new QPlainTextEdit(parent), s), memo_(c)
    {
        auto* w = static_cast<QPlainTextEdit*>(widget_);
        QObject::connect(w, &QPlainTextEdit::textChanged, this, [this, w] {
            // Each change splits the whole text into lines again.
            if (!refreshing())
                memo_.Lines = splitLines(platform::fromQString(w->toPlainText()));
        });
        // A QPlainTextEdit gets its mouse events on its viewport, so the filter sits there rather
        // than on the widget.
        w->viewport()->installEventFilter(this);
    }
    void refreshValues() override
    {
        auto* w = static_cast<QPlainTextEdit*>(widget_);
        StringList shown = splitLines(platform::fromQString(w->toPlainText()));
        // Compared line by line, so the widget is rewritten only when the model differs; Lines
        // {"a","b"} become the text "a\nb".
        if (shown != memo_.Lines) {
            QString text;
            for (size_t i = 0; i < memo_.Lines.size(); ++i)
                text += (i ? "\n" : "") + platform::toQString(memo_.Lines[i]);
            w->setPlainText(text);
        }
        w->setReadOnly(memo_.ReadOnly);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == static_cast<QPlainTextEdit*>(widget_)->viewport() &&
            event->type() == QEvent::MouseButtonRelease)
            clicked();
        return false;
    }

private:
    TnqMemoControl& memo_;
};

class ButtonPeer : public DialogControlPeer {
public:
    ButtonPeer(TnqButtonControl& c, QWidget* parent, TnqDialogSession& s)
        : DialogControlPeer(c, new QPushButton(parent), s), button_(c)
    {
        auto* w = static_cast<QPushButton*>(widget_);
        // Enter and Esc go through the dialog page, which knows its default and cancel
        // buttons by their modal results.
        w->setAutoDefault(false);
        // Goes through clicked(), so a press the code makes during a refresh runs nothing.
        QObject::connect(w, &QPushButton::clicked, this, [this] { clicked(); });
    }
    void refreshValues() override
    {
        auto* w = static_cast<QPushButton*>(widget_);
        w->setText(platform::toQString(button_.Caption));
        w->setDefault(button_.Default);
    }

private:
    TnqButtonControl& button_;
};

class CheckPeer : public DialogControlPeer {
public:
    CheckPeer(TnqCheckControl& c, QAbstractButton* w, TnqDialogSession& s)
        : DialogControlPeer(c, w, s), check_(c)
    {
        // The mark follows the model, which clears the other radio buttons itself.
        w->setAutoExclusive(false);
        QObject::connect(w, &QAbstractButton::clicked, this, [this](bool checked) {
            if (refreshing())
                return;
            // Written through SetProperty rather than the field, so the model's property handling
            // runs before the click's script.
            check_.SetProperty("Checked", Variant(checked));
            clicked();
        });
    }
    void refreshValues() override
    {
        auto* w = static_cast<QAbstractButton*>(widget_);
        w->setText(platform::toQString(check_.Caption));
        w->setChecked(check_.Checked);
        // Left-justified: the caption stands left of the mark.
        w->setLayoutDirection(check_.Alignment == taLeftJustify ? Qt::RightToLeft
                                                                : Qt::LeftToRight);
    }

private:
    TnqCheckControl& check_;
};

class ListBoxPeer : public DialogControlPeer {
public:
    ListBoxPeer(TnqListBoxControl& c, QWidget* parent, TnqDialogSession& s)
        : DialogControlPeer(c, new QListWidget(parent), s), list_(c)
    {
        auto* w = static_cast<QListWidget*>(widget_);
        // clear() and setCurrentRow in refreshValues fire this too; only changes made outside a
        // refresh reach the model.
        QObject::connect(w, &QListWidget::currentRowChanged, this, [this](int row) {
            if (!refreshing())
                list_.SetItemIndex(row);
        });
        w->viewport()->installEventFilter(this);
    }
    void refreshValues() override
    {
        auto* w = static_cast<QListWidget*>(widget_);
        // The list is rebuilt on every refresh, so its rows always mirror Items; an ItemIndex of
        // -1 leaves no row current.
        w->clear();
        for (const std::string& item : list_.Items)
            w->addItem(platform::toQString(item));
        w->setCurrentRow(list_.ItemIndex);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == static_cast<QListWidget*>(widget_)->viewport() &&
            event->type() == QEvent::MouseButtonRelease)
            clicked();
        return false;
    }

private:
    TnqListBoxControl& list_;
};

class ComboBoxPeer : public DialogControlPeer {
public:
    ComboBoxPeer(TnqComboBoxControl& c, QWidget* parent, TnqDialogSession& s)
        : DialogControlPeer(c, new QComboBox(parent), s), combo_(c)
    {
        auto* w = static_cast<QComboBox*>(widget_);
        // A change of choice by the user sets ItemIndex and counts as a click, unlike a list box,
        // where only a mouse release on the viewport does.
        QObject::connect(w, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (refreshing())
                return;
            combo_.SetItemIndex(index);
            clicked();
        });
        QObject::connect(w, &QComboBox::editTextChanged, this, [this](const QString& text) {
            // Only csDropDown has an editable widget, so only its typed text is kept in EditText.
            if (!refreshing() && combo_.Style == csDropDown)
                combo_.EditText = platform::fromQString(text);
        });
        w->installEventFilter(this);
    }
    void refreshValues() override
    {
        auto* w = static_cast<QComboBox*>(widget_);
        w->setEditable(combo_.Style == csDropDown);
        w->clear();
        // The lookup style lists each item by its display text; the value stays behind.
        for (const std::string& item : combo_.Items)
            w->addItem(
                platform::toQString(combo_.Style == csLookup ? LookupDisplayText(item) : item));
        w->setCurrentIndex(combo_.ItemIndex);
        if (combo_.Style == csDropDown)
            w->setEditText(platform::toQString(combo_.EditText));
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An editable drop-down keeps Delete and Backspace for editing its text, so only the list
        // styles clear on them.
        if (watched != widget_ || event->type() != QEvent::KeyPress || combo_.Style == csDropDown)
            return false;
        // Delete and Backspace clear the choice of a drop-down list.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Delete && key != Qt::Key_Backspace)
            return false;
        combo_.SetItemIndex(-1);
        static_cast<QComboBox*>(widget_)->setCurrentIndex(-1);
        // True swallows the key so the combo box does not act on it as well.
        return true;
    }

private:
    TnqComboBoxControl& combo_;
};

class DateEditPeer : public DialogControlPeer {
public:
    DateEditPeer(TnqDateEditControl& c, QWidget* parent, TnqDialogSession& s)
        : DialogControlPeer(c, new QDateEdit(parent), s), date_(c)
    {
        auto* w = static_cast<QDateEdit*>(widget_);
        w->setCalendarPopup(true);
        QObject::connect(w, &QDateEdit::dateChanged, this, [this](QDate date) {
            // An invalid date from the widget leaves the model's date as it is.
            if (!refreshing() && date.isValid())
                date_.Date = encodeDate(date.year(), date.month(), date.day());
        });
    }
    void refreshValues() override
    {
        auto* w = static_cast<QDateEdit*>(widget_);
        w->setDisplayFormat(date_.DateFormat == dfLong ? QString::fromUtf8("yyyy'年'M'月'd'日'")
                                                       : QStringLiteral("yyyy-M-d"));
        // A model date that is not valid leaves the widget showing its previous date.
        const QDate date = qDate(date_.Date);
        if (date.isValid() && w->date() != date)
            w->setDate(date);
    }

private:
    TnqDateEditControl& date_;
};

// The first matching type wins; radio buttons and check boxes share CheckPeer with different
// widgets. A control of none of these types gets no peer, and the form leaves it out.
std::unique_ptr<DialogControlPeer> makePeer(TnqStdControl& control, QWidget* parent,
                                            TnqDialogSession& session)
{
    if (auto* c = dynamic_cast<TnqLabelControl*>(&control))
        return std::make_unique<LabelPeer>(*c, parent, session);
    if (auto* c = dynamic_cast<TnqEditControl*>(&control))
        return std::make_unique<EditPeer>(*c, parent, session);
    if (auto* c = dynamic_cast<TnqMemoControl*>(&control))
        return std::make_unique<MemoPeer>(*c, parent, session);
    if (auto* c = dynamic_cast<TnqButtonControl*>(&control))
        return std::make_unique<ButtonPeer>(*c, parent, session);
    if (auto* c = dynamic_cast<TnqRadioButtonControl*>(&control))
        return std::make_unique<CheckPeer>(*c, new QRadioButton(parent), session);
    if (auto* c = dynamic_cast<TnqCheckBoxControl*>(&control))
        return std::make_unique<CheckPeer>(*c, new QCheckBox(parent), session);
    if (auto* c = dynamic_cast<TnqListBoxControl*>(&control))
        return std::make_unique<ListBoxPeer>(*c, parent, session);
    if (auto* c = dynamic_cast<TnqComboBoxControl*>(&control))
        return std::make_unique<ComboBoxPeer>(*c, parent, session);
    if (auto* c = dynamic_cast<TnqDateEditControl*>(&control))
        return std::make_unique<DateEditPeer>(*c, parent, session);
    return nullptr;
}

} // namespace

TnqDialogForm::TnqDialogForm(TnqDialogSession& session, QWidget* parent)
    : QDialog(parent), session_(session)
{
    const TnqPage& page = session.Page;
    setWindowTitle(platform::toQString(page.Caption));
    // A system colour leaves the platform's palette; only a plain colour paints the background.
    if (!platform::isSystemColor(platform::Color(page.Color))) {
        QPalette p = palette();
        p.setColor(QPalette::Window, qColor(page.Color));
        setPalette(p);
        setAutoFillBackground(true);
    }
    for (TnqStdControl* control : session.Controls()) {
        if (std::unique_ptr<DialogControlPeer> peer = makePeer(*control, this, session)) {
            // Refreshed at once so each widget takes its place and values before the form is sized
            // and shown.
            peer->Refresh();
            peers_.push_back(std::move(peer));
        }
    }
    // Only a sizeable page may be resized; the others get a fixed size and no help button.
    if (page.BorderStyle == bsSizeable) {
        resize(page.Width, page.Height);
    } else {
        setFixedSize(page.Width, page.Height);
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    }
    QPoint at(page.Left, page.Top);
    if (page.Position == poScreenCenter) {
        const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        if (screen)
            at = screen->availableGeometry().center() - QPoint(page.Width / 2, page.Height / 2);
    }
    move(at);
    // Lets the session end the dialog with a modal result; the destructor clears it so the session
    // never calls a destroyed form.
    session.Closing = [this](int32_t result) { done(result); };
}

TnqDialogForm::~TnqDialogForm()
{
    session_.Closing = nullptr;
    // The peers go first, each clearing its control's Peer, before the base dialog deletes the
    // child widgets.
    peers_.clear();
}

QWidget* TnqDialogForm::WidgetOf(const TnqStdControl& control) const
{
    // Matched through control.Peer; nullptr when the control has no peer on this form.
    for (const auto& peer : peers_) {
        if (control.Peer == peer.get())
            return peer->widget();
    }
    return nullptr;
}

void TnqDialogForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (auto* focus = qobject_cast<QWidget*>(property("nqFocusOnShow").value<QObject*>())) {
        focus->setFocus();
        setProperty("nqFocusOnShow", QVariant());
    }
}

void TnqDialogForm::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Both Return and the keypad's Enter go to the session's default button and never reach
    // QDialog's own default-button handling.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        session_.PressDefault();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TnqDialogForm::reject()
{
    // Esc presses the cancel button; without one it does nothing.
    session_.PressCancel();
}

void TnqDialogForm::closeEvent(QCloseEvent* event)
{
    // The window's close box closes with the cancel result.
    if (result() == 0)
        session_.SetModalResult(mrCancel);
    event->accept();
}

int32_t QtDialogPresenter::ShowModal(TnqDialogSession& session)
{
    TnqDialogForm form(session, OwnerWindow());
    // Activated with its controls in place, so that the script can focus one.
    if (session.Activate())
        return session.ModalResult;
    const int result = form.exec();
    // exec gives 0 when the dialog ended without a result; that is reported as mrCancel.
    return result == 0 ? mrCancel : result;
}

} // namespace nq
