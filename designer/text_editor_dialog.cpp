/*
 * Builds and runs the modal text and script editor. TnqEditorForm lays out a toolbar above a
 * vertical splitter that holds the text area and a script panel, with an error label above the
 * script area. TextEditorState supplies what the areas open with and, on OK, checks and writes
 * back. TextEditorMemory lives in a MemoryHolder child of the designer window and carries word
 * wrap, script visibility and script height between openings: showEvent places the splitter once,
 * resizeEvent keeps room for the text, and done stores the height. The open hooks run the form
 * through exec and answer true only for an accepted edit that changed something.
 */
#include "designer/text_editor_dialog.h"

#include "designer/designer_document.h"
#include "designer/designer_form.h"
#include "designer/designer_windows.h"
#include "designer/insert_text.h"
#include "engine/model/addin_registry.h"
#include "engine/model/page.h"
#include "engine/model/property_list.h"
#include "engine/model/report.h"
#include "platform/qt/qt_text.h"
#include "platform/services.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>

namespace nq {
namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QFont areaFont(const std::string& name, int size)
{
    QFont font(platform::toQString(name));
    font.setPointSize(size);
    return font;
}

// Lives as a child of the designer's window, so it goes when the designer goes.
class MemoryHolder : public QObject {
public:
    explicit MemoryHolder(QObject* parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("textEditorMemory"));
    }
    TextEditorMemory Memory;
};

} // namespace

TextEditorMemory& textEditorMemory(QObject& designer)
{
    // The holder is found by object name among direct children only and created on the first call.
    // Every editor opened from that designer therefore shares one memory, which Qt frees along
    // with the designer window, its parent.
    auto* holder = designer.findChild<MemoryHolder*>(QStringLiteral("textEditorMemory"),
                                                     Qt::FindDirectChildrenOnly);
    if (!holder)
        holder = new MemoryHolder(&designer);
    return holder->Memory;
}

namespace {

TextEditorFonts loadFonts()
{
    TextEditorFonts fonts;
    // Settings are read on each call, so a view's form reads them twice: once for the state and
    // once in build for the script font.
    fonts.Load(platform::settings());
    return fonts;
}

} // namespace

TnqEditorForm::TnqEditorForm(DesignerDocument& document, TnqView& view, TextEditorMemory& memory,
                             QWidget* parent)
    : QDialog(parent), document_(document), state_(view, loadFonts()), memory_(memory)
{
    build();
}

TnqEditorForm::TnqEditorForm(DesignerDocument& document, TnqPage& page, TextEditorMemory& memory,
                             QWidget* parent)
    : QDialog(parent), document_(document), state_(page), memory_(memory)
{
    build();
}

void TnqEditorForm::build()
{
    setWindowTitle(u("文本编辑器"));
    setModal(true);
    const TextEditorFonts fonts = loadFonts();

    toolBar_ = new QToolBar(this);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each caption becomes an action whose triggered signal runs the slot; slots that take a bool
    // receive the checked state of checkable actions.
    auto add = [this](const char* caption, auto slot) {
        QAction* action = toolBar_->addAction(u(caption));
        action->setToolTip(u(caption));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add("确认", [this] { Accept(); });
    add("取消", [this] { reject(); });
    toolBar_->addSeparator();
    add("插入表达式", [this] { InsertExpression(); });
    add("插入数据字段", [this] { InsertField(); });
    toolBar_->addSeparator();
    add("剪切", [this] {
        // Cut and paste are refused on a read-only area; copy works on either area.
        if (QPlainTextEdit* area = focusedArea(); !area->isReadOnly())
            area->cut();
    });
    add("复制", [this] { focusedArea()->copy(); });
    add("粘贴", [this] {
        if (QPlainTextEdit* area = focusedArea(); !area->isReadOnly())
            area->paste();
    });
    toolBar_->addSeparator();
    QAction* wrap = add("自动折行", [this](bool on) {
        // Word wrap goes into the memory at once, so it is kept even when the window is cancelled.
        memory_.WordWrap = on;
        text_->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    wrap->setCheckable(true);
    QAction* showScript = add("显示/隐藏 script", [this](bool on) { SetScriptShown(on); });
    showScript->setCheckable(true);

    text_ = new QPlainTextEdit;
    text_->setPlainText(platform::toQString(state_.Text()));
    text_->setReadOnly(state_.TextReadOnly());
    text_->setFont(areaFont(state_.TextFontName(), state_.TextFontSize()));
    text_->setLineWrapMode(memory_.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    wrap->setChecked(memory_.WordWrap);

    script_ = new QPlainTextEdit;
    script_->setPlainText(platform::toQString(state_.Script()));
    script_->setReadOnly(state_.ScriptReadOnly());
    QFont scriptFont = areaFont(fonts.ScriptFontName, fonts.ScriptFontSize);
    scriptFont.setStyleHint(QFont::TypeWriter);
    scriptFont.setFixedPitch(true);
    script_->setFont(scriptFont);
    script_->setLineWrapMode(QPlainTextEdit::NoWrap);
    script_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    script_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    errorLine_ = new QLabel;
    errorLine_->setStyleSheet(QStringLiteral("color: #b00000;"));
    errorLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLine_->hide();

    scriptPanel_ = new QWidget;
    auto* panelLayout = new QVBoxLayout(scriptPanel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(2);
    panelLayout->addWidget(errorLine_);
    panelLayout->addWidget(script_);

    splitter_ = new QSplitter(Qt::Vertical);
    splitter_->setChildrenCollapsible(false);
    // The window's own rule, not the areas' size hints, decides how small the text gets.
    text_->setMinimumHeight(1);
    script_->setMinimumHeight(1);
    splitter_->addWidget(text_);
    splitter_->addWidget(scriptPanel_);
    // The text takes what the window gains or loses; the script keeps its height.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(toolBar_);
    layout->addWidget(splitter_, 1);

    // The filter sees both areas' events first, to track which one last had the focus and to take
    // the window's keys before the area receives them.
    text_->installEventFilter(this);
    script_->installEventFilter(this);

    // With only a script, the text area is hidden and the show-script button is locked on, so
    // neither SetScriptShown nor the remembered ShowScript can hide the only area.
    if (state_.ScriptOnly()) {
        text_->hide();
        showScript->setChecked(true);
        showScript->setEnabled(false);
        wrap->setEnabled(false); // it wraps the text area, which is not there
        lastFocused_ = script_;
    } else {
        showScript->setChecked(memory_.ShowScript);
        scriptPanel_->setVisible(memory_.ShowScript);
        lastFocused_ = text_;
    }
    QPlainTextEdit* first = state_.ScriptOnly() ? script_ : text_;
    first->moveCursor(QTextCursor::Start);
    first->ensureCursorVisible();
    first->setFocus();
    resize(620, 460);
}

QAction* TnqEditorForm::Action(const char* caption) const
{
    // Matches the caption as u() converts it; an unknown caption gives nullptr.
    for (QAction* action : toolBar_->actions()) {
        if (action->text() == u(caption))
            return action;
    }
    return nullptr;
}

QPlainTextEdit* TnqEditorForm::focusedArea() const
{
    return lastFocused_ ? lastFocused_ : text_;
}

bool TnqEditorForm::ScriptShown() const
{
    // isHidden is used rather than isVisible, so the answer holds before the window is shown and
    // while the whole window is hidden.
    return !scriptPanel_->isHidden();
}

void TnqEditorForm::SetScriptShown(bool shown)
{
    if (state_.ScriptOnly())
        return;
    scriptPanel_->setVisible(shown);
    if (QAction* action = Action("显示/隐藏 script"))
        action->setChecked(shown);
    // A hidden area must not keep receiving cut, paste and insertions, so the target moves back to
    // the text area.
    if (!shown && lastFocused_ == script_)
        lastFocused_ = text_;
}

void TnqEditorForm::Accept()
{
    bool changed = false;
    const std::optional<ScriptError> error =
        state_.Accept(&document_, platform::fromQString(text_->toPlainText()),
                      platform::fromQString(script_->toPlainText()), changed);
    if (error) {
        // The error is shown where it is, even when the script was hidden.
        SetScriptShown(true);
        errorLine_->setText(platform::toQString(error->ErrorLineText()));
        errorLine_->show();
        // The column is held to block.length() - 1, the position just before the block's end, so a
        // column past the line puts the caret at the line's end.
        const QTextBlock block = script_->document()->findBlockByNumber(error->Line);
        QTextCursor caret(block);
        caret.setPosition(block.position() + std::min(error->Column, block.length() - 1));
        script_->setTextCursor(caret);
        script_->ensureCursorVisible();
        script_->setFocus();
        lastFocused_ = script_;
        return;
    }
    // Reached only when the script compiled or was not checked: the result and the show-script
    // state are stored before accept() ends exec().
    changed_ = changed;
    state_.RememberAfterAccept(memory_, ScriptShown());
    accept();
}

void TnqEditorForm::insertAtCaret(const std::string& gbk)
{
    QPlainTextEdit* area = focusedArea();
    // An empty string inserts nothing, and a read-only area takes no insertion.
    if (gbk.empty() || area->isReadOnly())
        return;
    area->insertPlainText(platform::toQString(gbk));
    area->setFocus();
}

void TnqEditorForm::InsertExpression()
{
    insertAtCaret(insertExpression(document_.Report()));
}

void TnqEditorForm::InsertField()
{
    insertAtCaret(insertField(document_.Report()));
}

bool TnqEditorForm::handleKey(QKeyEvent* event, QObject* area)
{
    const int key = event->key();
    // The keypad flag is dropped so that Ctrl with the keypad's Enter accepts like Ctrl with the
    // main Enter key.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::ControlModifier) {
        Accept();
        return true;
    }
    if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
        reject();
        return true;
    }
    // Insert adds a data field only from the text area; keyPressEvent passes the dialog itself as
    // the area, so there the key falls through.
    if (key == Qt::Key_Insert && mods == Qt::NoModifier && area == text_) {
        InsertField();
        return true;
    }
    return false;
}

bool TnqEditorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == text_ || watched == script_) {
        if (event->type() == QEvent::FocusIn)
            lastFocused_ = static_cast<QPlainTextEdit*>(watched);
        // Returning true for a handled key keeps the area from also receiving it.
        if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event), watched))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TnqEditorForm::keyPressEvent(QKeyEvent* event)
{
    // Keys that reach the dialog itself still accept or cancel.
    if (!handleKey(event, this))
        QDialog::keyPressEvent(event);
}

void TnqEditorForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The splitter has its real height only once the window is shown, so the first placement
    // happens here, once. A script-only window needs none, because its text area is hidden.
    if (placed_ || state_.ScriptOnly())
        return;
    placed_ = true;
    const int available = splitter_->height() - splitter_->handleWidth();
    // Example: a splitter of 400 with a 5-pixel handle leaves 395. A remembered 370 would leave
    // 25, under kMinTextAreaHeight, so the script gets 197 and the text 198. With no remembered
    // height, each gets half.
    const int script = memory_.ScriptHeight < 0
                           ? available / 2
                           : scriptHeightAfterResize(available, memory_.ScriptHeight);
    splitter_->setSizes({available - script, script});
}

void TnqEditorForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!placed_ || state_.ScriptOnly() || !ScriptShown())
        return;
    // The sizes exclude the handle. The split is reset only when the text would drop below its
    // least height, so a split the user set survives ordinary resizing.
    const QList<int> sizes = splitter_->sizes();
    const int available = sizes[0] + sizes[1];
    const int script = scriptHeightAfterResize(available, sizes[1]);
    if (script != sizes[1])
        splitter_->setSizes({available - script, script});
}

void TnqEditorForm::done(int result)
{
    // done runs for OK and cancel alike, so the script height is remembered either way, but only
    // while the script panel is shown.
    if (placed_ && !state_.ScriptOnly() && ScriptShown())
        memory_.ScriptHeight = splitter_->sizes()[1];
    QDialog::done(result);
}

namespace {

bool runEditor(TnqEditorForm& form)
{
    form.exec();
    // A cancelled window, or an accepted one that wrote nothing, answers false.
    return form.result() == QDialog::Accepted && form.Changed();
}

} // namespace

bool openTextEditor(DesignerContext& context)
{
    // The context's own object comes first, then the document's current object; with neither,
    // nothing opens and the answer is false.
    TnqView* view = context.Object ? context.Object : context.Document.CurrentObject();
    if (!view)
        return false;
    TnqEditorForm form(context.Document, *view, textEditorMemory(context.Form), &context.Form);
    return runEditor(form);
}

bool openPageScriptEditor(DesignerContext& context)
{
    TnqEditorForm form(context.Document, context.Document.CurrentPage(),
                       textEditorMemory(context.Form), &context.Form);
    return runEditor(form);
}

void registerTextEditor()
{
    designerWindows().RegisterWindow(DesignerWindow::TextEditor, openTextEditor);
    designerWindows().RegisterPropertyEditor(PropertyEditor::Text, openTextEditor);
    designerWindows().RegisterPropertyEditor(PropertyEditor::PageScript, openPageScriptEditor);
    // A text object's own editor is this window; so is a dialog control's, for its script.
    designerWindows().RegisterObjectEditor("TnqMemoView", openTextEditor);
    // Only dialog controls already in the add-in registry when this runs get the editor.
    for (const TnqAddInEntry& entry : addInRegistry().entries()) {
        if (entry.Kind == AddInKind::DialogControl)
            designerWindows().RegisterObjectEditor(entry.ClassName, openTextEditor);
    }
}

} // namespace nq
