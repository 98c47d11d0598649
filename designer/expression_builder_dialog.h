#pragma once
// The expression builder ("表达式编辑器", TnqExprForm) and the choosers it opens: the field
// chooser ("插入数据字段", TnqFieldsForm), the variable chooser ("变量", TnqVarForm), the
// function chooser ("可用函数", TnqFuncForm) and the function argument window ("函数参数",
// TnqFuncArgForm). All are modal and centred on the screen; their lists and answers come
// from expression_choosers.h. Texts cross into the model as GBK.

#include "designer/expression_choosers.h"

#include <QDialog>
#include <array>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace nq {

class DesignerDocument;
class TnqReport;
class TnqView;

// A modal chooser, centred on the screen whenever it shows.
class TnqCentredDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent* event) override;
};

class TnqFieldsForm : public TnqCentredDialog {
public:
    explicit TnqFieldsForm(TnqReport& report, QWidget* parent = nullptr);

    QListWidget* DatasetList() const { return datasets_; }
    QListWidget* FieldList() const { return fields_; }
    // After the window was hidden: the chosen field, empty when none was selected.
    std::string Result() const { return result_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fill();

    FieldChoice choice_;
    QListWidget* datasets_ = nullptr;
    QListWidget* fields_ = nullptr;
    std::string result_;
    bool filling_ = false;
};

class TnqVarForm : public TnqCentredDialog {
public:
    explicit TnqVarForm(TnqReport& report, QWidget* parent = nullptr);

    QListWidget* CategoryList() const { return categories_; }
    QListWidget* VariableList() const { return variables_; }
    // After OK: the chosen name.
    std::string Result() const { return result_; }
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();
    void fillVariables();

    VariableChoice choice_;
    QListWidget* categories_ = nullptr;
    QListWidget* variables_ = nullptr;
    std::string result_;
    bool filling_ = false;
};

class TnqFuncForm : public TnqCentredDialog {
public:
    explicit TnqFuncForm(QWidget* parent = nullptr);

    QTreeWidget* CategoryTree() const { return tree_; }
    QListWidget* FunctionList() const { return names_; }
    std::string FunctionName() const { return choice_.Name(); }
    std::string Signature() const { return choice_.Signature(); }
    std::string Explanation() const { return choice_.Explanation(); }

private:
    void categoryChosen();
    void nameChosen();

    FunctionChoice choice_;
    QTreeWidget* tree_ = nullptr;
    QListWidget* names_ = nullptr;
    QLabel* signature_ = nullptr;
    QPlainTextEdit* explanation_ = nullptr;
    bool filling_ = false;
};

class TnqFuncArgForm : public TnqCentredDialog {
public:
    TnqFuncArgForm(TnqReport& report, const std::string& name, const std::string& signature,
                   const std::string& explanation, QWidget* parent = nullptr);

    QLineEdit* Field(int index) const { return fields_[size_t(index)]; }
    QToolButton* FieldButton(int index) const { return buttons_[size_t(index)]; }
    // The call the fields compose (GBK).
    std::string Call() const;

private:
    void editField(int index);

    TnqReport& report_;
    FunctionArguments arguments_;
    std::array<QLineEdit*, 3> fields_{};
    std::array<QToolButton*, 3> buttons_{};
};

class TnqExprForm : public TnqCentredDialog {
public:
    TnqExprForm(TnqReport& report, const std::string& text = {}, QWidget* parent = nullptr);

    QPlainTextEdit* TextArea() const { return text_; }
    // The whole text as it stands (GBK).
    std::string Text() const;
    QPushButton* Button(const QString& caption) const;

    // The "插入" buttons: each opens its chooser and inserts what it answers at the caret.
    void InsertField();
    void InsertVariable();
    void InsertFunction();
    void InsertAtCaret(const std::string& gbk);

private:
    TnqReport& report_;
    QPlainTextEdit* text_ = nullptr;
};

// The hooks behind insert_text.h: the field chooser's answer, the builder's whole text
// started from `text`; nothing when cancelled.
std::optional<std::string> chooseField(TnqReport& report);
std::optional<std::string> buildExpression(TnqReport& report, const std::string& text);

// The viewer's "..." of a DataField row: the chosen field, bracketed as pictures and
// rich text objects link fields; false when nothing was chosen or the object may not change.
bool chooseDataField(DesignerDocument& document, TnqView& view);

// Registers the two choosers and the viewer's data field editor.
void registerExpressionChoosers();

} // namespace nq
