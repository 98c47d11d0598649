// The data dictionary editor offscreen: a category and a variable with a field value
// written back on "确认" through the designer's menu window, "取消" leaving every list as
// it was, values shown where they come from, the keys of the tree, the field alias and
// band data-source tabs, the expression builder and the variables list editor.

#include "designer/designer_document.h"
#include "designer/designer_editors.h"
#include "designer/designer_files.h"
#include "designer/designer_form.h"
#include "designer/designer_windows.h"
#include "designer/dictionary_dialog.h"
#include "designer_window_fixture.h"
#include "engine/core/engine_state.h"
#include "engine/model/report.h"
#include "engine/model/report_dataset.h"
#include "engine/printer/printer_model.h"
#include "platform/client_dataset.h"
#include "platform/components.h"
#include "platform/gbk_codec.h"
#include "platform/measuring_canvas.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_fonts.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "platform/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace nq;
using platform::FieldType;

namespace {

// Turns a UTF-8 literal into the GBK bytes the report's dictionary holds, so expectations can be
// compared with the stored strings.
std::string g(const char* utf8)
{
    return platform::utf8ToGbk(utf8);
}

// Finds a button by its shown text; if none matches, it records a non-fatal failure and returns
// nullptr, and the test goes on.
QPushButton* buttonCaptioned(QWidget* window, const QString& caption)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

// Searches only the direct children of parent, by the text of column 0, and fails the same way
// when there is no match.
QTreeWidgetItem* childCaptioned(QTreeWidgetItem* parent, const QString& caption)
{
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == caption)
            return parent->child(i);
    ADD_FAILURE() << "no node " << caption.toStdString();
    return nullptr;
}

// Returns the first row whose text matches, or -1 with a recorded failure.
int rowCaptioned(QListWidget* list, const QString& caption)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == caption)
            return i;
    ADD_FAILURE() << "no item " << caption.toStdString();
    return -1;
}

// A print form with two database datasets and a report dataset, the report on it.
class DictionaryDialogTest : public DesignerWindowTest {
protected:
    // The two client datasets and the report dataset are parented to the form, which owns them.
    // cds_Items has two fields and cds_Company has one, which gives the dialog's lists something
    // to offer. The document wraps the report after its single page is added.
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        auto* items = new platform::ClientDataSet(&form, "cds_Items");
        items->addField("QTY", FieldType::Integer);
        items->addField("NAME", FieldType::String, 20);
        auto* company = new platform::ClientDataSet(&form, "cds_Company");
        company->addField("TITLE", FieldType::String, 20);
        new TnqDataset(&form, "nqRows");
        report = new TnqReport(&form, "nqReport1");
        report->Pages.Add();
        doc = std::make_unique<DesignerDocument>(*report);
    }
    void TearDown() override
    {
        // The document goes before the windows are cleared and the base restores services; the
        // form and its children go when the fixture itself is destroyed.
        doc.reset();
        designerWindows().Clear();
        DesignerWindowTest::TearDown();
    }

    platform::Form form{"PrintForm"};
    TnqReport* report = nullptr; // owned by the form
    std::unique_ptr<DesignerDocument> doc;
};

} // namespace

TEST_F(DictionaryDialogTest, ACategoryAndAFieldVariableReachTheReportOnConfirm)
{
    // Aliases give the dataset and its QTY field the captions that the source and value lists show
    // in place of the names.
    report->Dictionary.FieldAliases = {{"cds_Items", g("明细")}, {"cds_Items.QTY", g("数量")}};
    registerDesignerEditors();
    TnqDesignerForm designer(*report);
    int told = 0; // the field list's cue
    designer.Document().OnDictionaryChanged.Connect([&] { ++told; });
    bool sawEmptyState = false;
    // A zero timer fires inside the modal loop that OpenWindow runs, so the lambda can drive the
    // open dialog; an ASSERT there only leaves the lambda.
    QTimer::singleShot(0, [&] {
        auto* dict = dynamic_cast<TnqDictForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dict, nullptr);
        EXPECT_EQ(dict->windowTitle(), u("数据字典"));
        QTreeWidget* tree = dict->VariablesTree();
        // An empty dictionary shows a single "[无]" node with the expression box disabled.
        sawEmptyState = tree->topLevelItemCount() == 1 &&
                        tree->topLevelItem(0)->text(0) == u("[无]") &&
                        !dict->ExpressionBox()->isEnabled();
        dict->NewCategory();
        ASSERT_EQ(tree->currentItem()->text(0), u("Category1"));
        tree->currentItem()->setText(0, u("销售")); // the caption edited in place
        dict->NewVariable();
        QTreeWidgetItem* variable = tree->currentItem();
        EXPECT_EQ(variable->text(0), u("Variable1"));
        EXPECT_EQ(variable->parent()->text(0), u("销售"));
        // The source list shows the alias; the value list the field's alias.
        dict->SourceList()->setCurrentIndex(dict->SourceList()->findText(u("明细")));
        QListWidget* values = dict->ValueList();
        QTest::mouseClick(
            values->viewport(), Qt::LeftButton, {},
            values->visualItemRect(values->item(rowCaptioned(values, u("数量")))).center());
        // Confirming ends the modal loop with acceptance, so OpenWindow returns true.
        QTest::mouseClick(buttonCaptioned(dict, u("确认")), Qt::LeftButton);
    });
    EXPECT_TRUE(designer.OpenWindow(DesignerWindow::Dictionary));
    EXPECT_TRUE(sawEmptyState);
    // A category is stored with a leading space and an empty value. The variable's value names the
    // dataset and the quoted field, not their aliases.
    EXPECT_EQ(report->Dictionary.Variables,
              (TnqNameValueList{{" " + g("销售"), ""}, {"Variable1", "cds_Items.\"QTY\""}}));
    EXPECT_TRUE(designer.Document().Modified());
    EXPECT_EQ(told, 1);

    // Saved with the template and read back whole.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("dictionary_" + std::to_string(::getpid()) + ".nqf"))
                                 .string();
    // The pid in the file name keeps concurrent test runs apart; the file is removed right after
    // it is read back.
    saveTemplateFile(*report, file);
    TnqReport loaded;
    ASSERT_TRUE(loaded.LoadFromFile(file));
    std::filesystem::remove(file);
    EXPECT_EQ(loaded.Dictionary.Variables, report->Dictionary.Variables);
    EXPECT_EQ(loaded.Dictionary.FieldAliases, report->Dictionary.FieldAliases);
}

TEST_F(DictionaryDialogTest, CancelLeavesTheDictionaryAsItWas)
{
    report->Dictionary.Variables = {{" Sums", ""}, {"Total", "[A] * 2"}, {" Texts", ""}};
    report->Dictionary.FieldAliases = {{"cds_Items", "Rows"}, {"cds_Items.NAME", ""}};
    report->Dictionary.BandDatasources = {{"nqRows", "Body"}};
    const TnqDataDictionary before = report->Dictionary;
    {
        // Each of the four kinds of edit is made inside a scope and then rejected, so the dialog
        // is gone before the dictionary is compared.
        TnqDictForm dict(*doc);
        dict.DeleteNode(); // the first category and its variable
        dict.NewCategory();
        dict.RemoveAllDatasets();
        dict.RemoveAllBandSources();
        dict.reject();
    }
    EXPECT_EQ(report->Dictionary.Variables, before.Variables);
    EXPECT_EQ(report->Dictionary.FieldAliases, before.FieldAliases);
    EXPECT_EQ(report->Dictionary.BandDatasources, before.BandDatasources);

    // The same from the designer's menu, closed with Esc.
    registerDesignerEditors();
    TnqDesignerForm designer(*report);
    // Esc on the tree rejects the dialog, so OpenWindow returns false and the document stays
    // unmodified.
    QTimer::singleShot(0, [] {
        auto* dict = dynamic_cast<TnqDictForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dict, nullptr);
        dict->DeleteNode();
        QTest::keyClick(dict->VariablesTree(), Qt::Key_Escape);
    });
    EXPECT_FALSE(designer.OpenWindow(DesignerWindow::Dictionary));
    EXPECT_EQ(report->Dictionary.Variables, before.Variables);
    EXPECT_FALSE(designer.Document().Modified());
}

TEST_F(DictionaryDialogTest, ValuesShowWhereTheyComeFrom)
{
    // The values stand for four sources: a name the dialog lists as a system variable ("DATE" as
    // 日期), a bracketed expression, a quoted dataset field, and nothing.
    report->Dictionary.Variables = {{" V", ""},
                                    {"When", "DATE"},
                                    {"Twice", "[Qty] * 2"},
                                    {"Count", "cds_Items.\"QTY\""},
                                    {"Nothing", ""}};
    TnqDictForm dict(*doc);
    QTreeWidget* tree = dict.VariablesTree();
    QTreeWidgetItem* category = tree->topLevelItem(0);
    struct Case {
        const char* node;
        const char* source;
        const char* item;
        bool expression;
        const char* text;
    };
    const Case cases[] = {
        {"When", "系统变量", "日期", false, ""},
        {"Twice", nullptr, "[无]", true, "[Qty] * 2"},
        {"Count", "cds_Items", "QTY", false, ""},
        {"Nothing", nullptr, "[无]", false, ""},
    };
    for (const Case& c : cases) {
        tree->setCurrentItem(childCaptioned(category, u(c.node)));
        // Only sources that name a list entry are checked; an expression or an empty value leaves
        // the list's text open.
        if (c.source) {
            EXPECT_EQ(dict.SourceList()->currentText(), u(c.source)) << c.node;
        }
        ASSERT_NE(dict.ValueList()->currentItem(), nullptr) << c.node;
        EXPECT_EQ(dict.ValueList()->currentItem()->text(), u(c.item)) << c.node;
        EXPECT_EQ(dict.ExpressionBox()->isChecked(), c.expression) << c.node;
        EXPECT_EQ(dict.ExpressionField()->text(), u(c.text)) << c.node;
        EXPECT_EQ(dict.ExpressionField()->isEnabled(), c.expression) << c.node;
    }
    // A category offers no expression.
    tree->setCurrentItem(category);
    EXPECT_FALSE(dict.ExpressionBox()->isEnabled());

    // Typed into the expression field, kept when another node is selected.
    tree->setCurrentItem(childCaptioned(category, u("Nothing")));
    dict.ExpressionBox()->click();
    EXPECT_TRUE(dict.ExpressionField()->isEnabled());
    // The field is given focus as typing would give it; leaving for "When" then stores the text in
    // Variables[4], the "Nothing" entry (" V", When, Twice, Count, Nothing).
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(dict.ExpressionField(), &in);
    dict.ExpressionField()->setText("PAGE# + 1");
    tree->setCurrentItem(childCaptioned(category, u("When")));
    EXPECT_EQ(dict.Editor().Variables[4].Value, "PAGE# + 1");
    // Unchecking the box by hand empties the value.
    tree->setCurrentItem(childCaptioned(category, u("Twice")));
    // Twice is index 2; clicking the checked box clears both its value and the field.
    dict.ExpressionBox()->click();
    EXPECT_EQ(dict.Editor().Variables[2].Value, "");
    EXPECT_EQ(dict.ExpressionField()->text(), "");
}

TEST_F(DictionaryDialogTest, KeysOfTheVariablesTree)
{
    TnqDictForm dict(*doc);
    QTreeWidget* tree = dict.VariablesTree();
    // A new node's caption is edited at once; Enter keeps it and gives the keys back.
    auto keepCaption = [tree] {
        QWidget* editor = tree->indexWidget(tree->currentIndex());
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    };
    QTest::keyClick(tree, Qt::Key_Insert); // the empty state: a category
    keepCaption();
    QTest::keyClick(tree, Qt::Key_Insert); // then a variable in it
    QTest::keyClick(tree, Qt::Key_Delete); // goes to the caption being edited
    keepCaption();
    // Ctrl+Insert adds another category, Category2, rather than a variable.
    QTest::keyClick(tree, Qt::Key_Insert, Qt::ControlModifier);
    keepCaption();
    EXPECT_EQ(dict.Editor().Variables,
              (TnqNameValueList{{" Category1", ""}, {"Variable1", ""}, {" Category2", ""}}));
    tree->setCurrentItem(dict.VariableItem(0));
    // Deleting the first category takes its variable with it.
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(dict.Editor().Variables, (TnqNameValueList{{" Category2", ""}}));
    // Deleting the last node empties the list and puts back the "[无]" state.
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_TRUE(dict.Editor().Variables.empty());
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->currentItem()->text(0), u("[无]"));
    EXPECT_FALSE(dict.ExpressionBox()->isEnabled());
}

TEST_F(DictionaryDialogTest, RenamingInPlaceRefusesATakenName)
{
    report->Dictionary.Variables = {{" A", ""}, {"x", "1"}, {"y", "2"}};
    TnqDictForm dict(*doc);
    QTreeWidgetItem* y = dict.VariableItem(2);
    // "X" is refused because "x" is already taken, compared without case, so the caption reverts
    // to "y". Spaces around a new name are trimmed, and the value 2 stays.
    y->setText(0, "X");
    EXPECT_EQ(y->text(0), "y");
    y->setText(0, "  z ");
    EXPECT_EQ(y->text(0), "z");
    EXPECT_EQ(dict.Editor().Variables[2], (TnqNameValue{"z", "2"}));
}

TEST_F(DictionaryDialogTest, EnterEndsACaptionEditWithoutClosingTheWindow)
{
    report->Dictionary.Variables = {{" A", ""}, {"x", "1"}};
    TnqDictForm dict(*doc);
    dict.show();
    QTreeWidget* tree = dict.VariablesTree();
    tree->setCurrentItem(dict.VariableItem(1));
    dict.EditNode();
    auto* editor = qobject_cast<QLineEdit*>(tree->indexWidget(tree->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->setText("Amount");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // QDialog's result stays Rejected while nothing has ended the dialog, so Return only closed
    // the editor.
    EXPECT_EQ(dict.result(), QDialog::Rejected); // not accepted: still open
    EXPECT_TRUE(dict.isVisible());
    EXPECT_EQ(dict.Editor().Variables[1].Name, "Amount");
    EXPECT_EQ(tree->indexWidget(tree->currentIndex()), nullptr);
}

TEST_F(DictionaryDialogTest, TheExpressionButtonOpensTheBuilder)
{
    report->Dictionary.Variables = {{" A", ""}, {"x", "[Qty]"}};
    std::string given;
    // The registered builder receives the variable's current text, and whatever it returns
    // replaces the field's text.
    designerWindows().RegisterExpressionBuilder(
        [&](TnqReport&, const std::string& text) -> std::optional<std::string> {
            given = text;
            return "[Qty] + 1";
        });
    TnqDictForm dict(*doc);
    dict.VariablesTree()->setCurrentItem(dict.VariableItem(1));
    dict.ExpressionButton()->click();
    EXPECT_EQ(given, "[Qty]");
    EXPECT_EQ(dict.ExpressionField()->text(), "[Qty] + 1");
    dict.accept();
    EXPECT_EQ(report->Dictionary.Variables[1].Value, "[Qty] + 1");
}

TEST_F(DictionaryDialogTest, FieldAliasesThroughTheTree)
{
    report->Dictionary.FieldAliases = {{"cds_Items", ""}, {"cds_Items.NAME", ""}};
    TnqDictForm dict(*doc);
    QTreeWidget* tree = dict.AliasTree();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), u("数据集及字段"));
    // cds_Items is already in the aliases, so it sits in the tree; of the remaining datasets only
    // cds_Company is offered, not the report dataset nqRows.
    ASSERT_EQ(dict.DatasetList()->count(), 1);
    EXPECT_EQ(dict.DatasetList()->item(0)->text(), "cds_Company");

    QTreeWidgetItem* items = childCaptioned(root, "cds_Items");
    items->setExpanded(true);
    ASSERT_EQ(items->childCount(), 2);
    // The excluded field takes an alias: stored under dataset and field.
    tree->setCurrentItem(childCaptioned(items, "NAME"));
    // NAME's stored entry has an empty alias, and the box shows it excluded.
    EXPECT_TRUE(dict.ExcludeBox()->isChecked());
    dict.AliasBox()->setText(u("名称"));
    tree->setCurrentItem(items);
    // With an empty alias, the alias box shows the dataset's own name.
    EXPECT_EQ(dict.AliasBox()->text(), "cds_Items");
    dict.AliasBox()->setText(u("明细"));
    tree->setCurrentItem(root);
    // Once a node is left, its caption shows the alias in braces after the name.
    EXPECT_EQ(items->text(0), u("cds_Items {明细}"));
    EXPECT_EQ(items->child(0)->text(0), u("NAME {名称}"));
    // Space toggles the exclude box of a field.
    tree->setCurrentItem(childCaptioned(items, "QTY"));
    // QTY had no entry; Space checks its box, and on accept it is stored with an empty value, like
    // NAME was.
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_TRUE(dict.ExcludeBox()->isChecked());

    dict.DatasetList()->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    // AddDatasets moves the selected dataset out of the list into the tree, and on accept it is
    // stored after the entries already there.
    dict.AddDatasets();
    EXPECT_EQ(dict.DatasetList()->count(), 0);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
    dict.accept();
    EXPECT_EQ(report->Dictionary.FieldAliases, (TnqNameValueList{{"cds_Items", g("明细")},
                                                                 {"cds_Items.NAME", g("名称")},
                                                                 {"cds_Items.QTY", ""},
                                                                 {"cds_Company", ""}}));
}

TEST_F(DictionaryDialogTest, BandDataSourcesAndTheListEditor)
{
    report->Dictionary.Variables = {{" A", ""}, {"x", "1"}};
    TnqDictForm dict(*doc);
    EXPECT_EQ(dict.BandTree()->topLevelItem(0)->text(0), u("数据源"));
    ASSERT_EQ(dict.BandList()->count(), 1);
    // Double-clicking the only offered band source moves it into the band tree.
    emit dict.BandList()->itemDoubleClicked(dict.BandList()->item(0));
    ASSERT_EQ(dict.BandTree()->topLevelItem(0)->childCount(), 1);
    dict.BandTree()->setCurrentItem(dict.BandTree()->topLevelItem(0)->child(0));
    dict.BandAliasBox()->setText("Body");
    QTest::keyClick(dict.BandAliasBox(), Qt::Key_Return); // to the tree, alias kept
    EXPECT_EQ(dict.BandTree()->topLevelItem(0)->child(0)->text(0), "nqRows {Body}");

    QTimer::singleShot(0, [] {
        auto* list = dynamic_cast<TnqVaredForm*>(QApplication::activeModalWidget());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->windowTitle(), u("变量列表"));
        // The list editor shows one entry per line: categories flush left and variables indented
        // by one space.
        EXPECT_EQ(list->Text()->toPlainText(), "A\n x\n");
        // Adding " y" under A and a flush "B" gives a new variable with an empty value and a
        // second category; x keeps its value 1.
        list->Text()->setPlainText("A\n x\n y\nB\n");
        list->accept();
    });
    dict.EditList();
    EXPECT_EQ(dict.VariablesTree()->topLevelItemCount(), 2);
    dict.accept();
    EXPECT_EQ(report->Dictionary.Variables,
              (TnqNameValueList{{" A", ""}, {"x", "1"}, {"y", ""}, {" B", ""}}));
    EXPECT_EQ(report->Dictionary.BandDatasources, (TnqNameValueList{{"nqRows", "Body"}}));
}

TEST_F(DictionaryDialogTest, DroppingMovesDatasetsBetweenListAndTree)
{
    TnqDictForm dict(*doc);
    dict.show();
    dict.Tabs()->setCurrentIndex(1);
    QListWidget* list = dict.DatasetList();
    QTreeWidget* tree = dict.AliasTree();
    // What each side drags, dropped on a viewport; a drop only takes the other side's items.
    // The window watches the viewports; its watch is handed the drop directly.
    auto drop = [&dict](QAbstractItemView* from, const QModelIndex& index,
                        QAbstractItemView* onto) {
        // The source view's own model builds the drag data, so each side offers what it would
        // really drag.
        std::unique_ptr<QMimeData> data(from->model()->mimeData({index}));
        QDropEvent event(QPointF(4, 4), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                         Qt::NoModifier);
        // The event starts ignored, so any acceptance must come from the dialog's filter.
        event.ignore();
        // Called through QObject, the dialog's own eventFilter override receives the drop for the
        // target viewport.
        static_cast<QObject&>(dict).eventFilter(onto->viewport(), &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    };
    ASSERT_EQ(list->count(), 2);
    list->setCurrentRow(1, QItemSelectionModel::ClearAndSelect); // cds_Items
    // Dropping on the list it came from, or on the band tree, is refused.
    EXPECT_FALSE(drop(list, list->model()->index(1, 0), list));
    EXPECT_FALSE(drop(list, list->model()->index(1, 0), dict.BandTree()));
    EXPECT_TRUE(drop(list, list->model()->index(1, 0), tree));
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "cds_Items");
    EXPECT_EQ(list->count(), 1);

    QTreeWidgetItem* node = tree->topLevelItem(0)->child(0);
    tree->setCurrentItem(node);
    // Dropping the tree's node back on the list returns cds_Items there and leaves no field
    // aliases.
    EXPECT_TRUE(drop(tree, tree->indexFromItem(node), list));
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(list->count(), 2);
    EXPECT_TRUE(dict.Editor().FieldAliases.empty());
}
