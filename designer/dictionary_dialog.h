#pragma once
// The data dictionary editor "数据字典" (TnqDictForm) and the variables list editor
// "变量列表" (TnqVaredForm) over Qt Widgets. The dictionary editor works on the working
// copies of DictionaryEditor; "确认" writes them back into the report's dictionary (the
// designer then tells the field list), "取消" and Esc drop them.

#include "designer/dictionary_editor.h"

#include <QDialog>
#include <optional>

class QAbstractItemView;
class QCheckBox;
class QComboBox;
class QDropEvent;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace nq {

class DesignerDocument;
struct DesignerContext;

class TnqDictForm : public QDialog {
public:
    explicit TnqDictForm(DesignerDocument& document, QWidget* parent = nullptr);
    ~TnqDictForm() override;

    DictionaryEditor& Editor() { return editor_; }

    // The tab "变量".
    QTabWidget* Tabs() const { return tabs_; }
    QTreeWidget* VariablesTree() const { return varTree_; }
    QComboBox* SourceList() const { return sources_; }
    QListWidget* ValueList() const { return values_; }
    QCheckBox* ExpressionBox() const { return exprCheck_; }
    QLineEdit* ExpressionField() const { return exprField_; }
    QToolButton* ExpressionButton() const { return exprButton_; }
    void NewCategory(); // "新建目录", Ctrl+Insert
    void NewVariable(); // "新建变量", Insert
    void EditNode();    // "编辑", Enter
    void DeleteNode();  // "删除", Del
    void EditList();    // "编辑列表"
    // The tree node showing a working entry.
    QTreeWidgetItem* VariableItem(size_t entry) const;

    // The tab "字段别名".
    QListWidget* DatasetList() const { return datasetList_; }
    QTreeWidget* AliasTree() const { return aliasTree_; }
    QLineEdit* AliasBox() const { return aliasBox_; }
    QCheckBox* ExcludeBox() const { return excludeBox_; }
    void AddDatasets();       // ">"
    void RemoveDataset();     // "<"
    void AddAllDatasets();    // ">>"
    void RemoveAllDatasets(); // "<<"

    // The tab "Band 数据源".
    QListWidget* BandList() const { return bandList_; }
    QTreeWidget* BandTree() const { return bandTree_; }
    QLineEdit* BandAliasBox() const { return bandAlias_; }
    void AddBandSources();
    void RemoveBandSource();
    void AddAllBandSources();
    void RemoveAllBandSources();

    // "确认": pending edits are kept, the lists replace the dictionary's.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildVariablesTab();
    QWidget* buildAliasTab();
    QWidget* buildBandTab();
    // Dropping a list item on the tree is ">", a tree node on the list "<".
    void allowDragging(QAbstractItemView* view);
    bool dropped(QObject* watched, QDropEvent* drop);

    void rebuildVariablesTree(std::optional<size_t> select);
    void variableNodeSelected(QTreeWidgetItem* item);
    void variableCaptionEdited(QTreeWidgetItem* item);
    std::optional<size_t> selectedEntry() const;
    std::optional<size_t> selectedVariable() const;
    void updateVariableButtons();
    void fillValues(int source);
    void showValue(const std::string& value);
    void valueChosen(int row);
    void expressionToggled(bool checked);
    void commitExpression();
    void chooseExpression();

    void rebuildAliasTree();
    void expandDataset(QTreeWidgetItem* item);
    void aliasNodeSelected(QTreeWidgetItem* item);
    void commitAlias();
    void excludeToggled(bool checked);
    void rebuildBandTree();
    void bandNodeSelected(QTreeWidgetItem* item);
    void commitBandAlias();

    DesignerDocument& document_;
    DictionaryEditor editor_;
    bool busy_ = false;

    QTabWidget* tabs_ = nullptr;
    QTreeWidget* varTree_ = nullptr;
    QToolButton* newCategory_ = nullptr;
    QToolButton* newVariable_ = nullptr;
    QToolButton* edit_ = nullptr;
    QToolButton* delete_ = nullptr;
    QToolButton* editList_ = nullptr;
    QComboBox* sources_ = nullptr;
    QListWidget* values_ = nullptr;
    QCheckBox* exprCheck_ = nullptr;
    QLineEdit* exprField_ = nullptr;
    QToolButton* exprButton_ = nullptr;
    std::optional<size_t> exprNode_; // the variable the expression field edits

    QListWidget* datasetList_ = nullptr;
    QTreeWidget* aliasTree_ = nullptr;
    QLineEdit* aliasBox_ = nullptr;
    QCheckBox* excludeBox_ = nullptr;
    QTreeWidgetItem* aliasNode_ = nullptr; // the node whose alias the box shows
    QString aliasShown_;

    QListWidget* bandList_ = nullptr;
    QTreeWidget* bandTree_ = nullptr;
    QLineEdit* bandAlias_ = nullptr;
    QTreeWidgetItem* bandNode_ = nullptr;
    QString bandAliasShown_;
};

// "变量列表": the categories and variables as text, one line each.
class TnqVaredForm : public QDialog {
public:
    TnqVaredForm(const TnqNameValueList& variables, QWidget* parent = nullptr);
    QPlainTextEdit* Text() const { return text_; }
    // The entries the text makes, values kept by name.
    TnqNameValueList Result() const;

private:
    TnqNameValueList variables_;
    QPlainTextEdit* text_ = nullptr;
};

// The designer's "数据字典(&D)..." (DesignerWindow::Dictionary): true after "确认".
bool openDictionaryEditor(DesignerContext& context);

} // namespace nq
