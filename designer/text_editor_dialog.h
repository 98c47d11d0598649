#pragma once
// The text and script editor ("文本编辑器", TnqEditorForm): the modal window in which the
// designer edits an object's text and script together, the script checked by the
// compiler before it is accepted. Its decisions live in TextEditorState.

#include "designer/text_editor_state.h"

#include <QDialog>

class QAction;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QToolBar;

namespace nq {

class DesignerDocument;
class TnqPage;
class TnqReport;
class TnqView;
struct DesignerContext;

class TnqEditorForm : public QDialog {
public:
    // An object's text and script; a band or a dialog control shows only its script.
    TnqEditorForm(DesignerDocument& document, TnqView& view, TextEditorMemory& memory,
                  QWidget* parent = nullptr);
    // A page's script.
    TnqEditorForm(DesignerDocument& document, TnqPage& page, TextEditorMemory& memory,
                  QWidget* parent = nullptr);

    QPlainTextEdit* TextArea() const { return text_; }
    QPlainTextEdit* ScriptArea() const { return script_; }
    QLabel* ErrorLine() const { return errorLine_; }
    QSplitter* Splitter() const { return splitter_; }
    QToolBar* ToolBar() const { return toolBar_; }
    // The toolbar's button of that caption ("确认", "自动折行", ...).
    QAction* Action(const char* caption) const;
    // Whether accepting wrote anything into the template.
    bool Changed() const { return changed_; }

    // OK and Ctrl+Enter: checks the script, then stores and closes, or shows the error.
    void Accept();
    // At the caret of the area that last had the focus.
    void InsertExpression();
    void InsertField();
    void SetScriptShown(bool shown);
    bool ScriptShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void build();
    void insertAtCaret(const std::string& gbk);
    bool handleKey(QKeyEvent* event, QObject* area);
    QPlainTextEdit* focusedArea() const;

    DesignerDocument& document_;
    TextEditorState state_;
    TextEditorMemory& memory_;
    QToolBar* toolBar_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QWidget* scriptPanel_ = nullptr;
    QLabel* errorLine_ = nullptr;
    QPlainTextEdit* script_ = nullptr;
    QPlainTextEdit* lastFocused_ = nullptr;
    bool changed_ = false;
    bool placed_ = false; // the splitter got its first position
};

// What the text editor keeps while the designer whose window `designer` is lives.
TextEditorMemory& textEditorMemory(QObject& designer);

// The hooks the designer opens: the object's (or the topmost selected object's) text and
// script, and the current page's script. Each answers whether the template changed.
bool openTextEditor(DesignerContext& context);
bool openPageScriptEditor(DesignerContext& context);

// As DesignerWindow::TextEditor, the viewer's editors of "Memo" and of the page script,
// and the own editor of text objects and of the dialog controls registered so far.
void registerTextEditor();

} // namespace nq
