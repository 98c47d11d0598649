// The expression builder and its choosers offscreen: a call composed through the function
// chooser and the argument window, fields and variables inserted through their choosers,
// Esc, the remembered category, and the viewer's data field editor.

#include "designer/designer_document.h"
#include "designer/designer_windows.h"
#include "designer/expression_builder_dialog.h"
#include "designer_window_fixture.h"
#include "engine/core/engine_state.h"
#include "engine/model/page.h"
#include "engine/model/property_list.h"
#include "engine/model/report.h"
#include "engine/model/view.h"
#include "platform/client_dataset.h"
#include "platform/components.h"
#include "platform/gbk_codec.h"
#include "platform/qt/qt_fonts.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace nq;

namespace {

// Returns the row of the first item whose text matches exactly, or -1 when there is none.
int rowOf(const QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? -1 : list->row(found.front());
}

// Runs `answer` on the modal window of type T once it is open; any other window, or
// none, fails the test and is closed so that nothing hangs.
template <class T> void whenModal(std::function<void(T&)> answer)
{
    // A zero-delay timer runs only once events are processed, which here happens inside the modal
    // window's own loop. whenModal must therefore be called just before the action that opens the
    // window. The callback is captured by value because whenModal returns before it runs.
    QTimer::singleShot(0, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* window = dynamic_cast<T*>(modal);
        if (!window) {
            ADD_FAILURE() << "expected another modal window";
            // Rejecting the wrong dialog ends its modal loop, so the waiting call returns.
            if (auto* dialog = dynamic_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        answer(*window);
    });
}

class ExpressionBuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureWidgetApplication();
        resetEngineState();
        // Clearing the chooser memory stops a category chosen in one test from being preselected
        // in the next.
        chooserMemory() = {};
        auto* goods = new platform::ClientDataSet(&form, "cds_Goods");
        goods->addField("QTY", platform::FieldType::Integer);
        goods->addField("NAME", platform::FieldType::String, 20);
        report = new TnqReport(&form, "Report1"); // freed with the form
        // Because of the dataset alias, the choosers list cds_Goods as Table1, and inserted fields
        // use that alias.
        report->Dictionary.FieldAliases = {{"cds_Goods", "Table1"}};
        report->Dictionary.Variables = {
            {" Sums", ""}, {"Rate", "0.13"}, {" Texts", ""}, {"Title", "'x'"}};
    }
    void TearDown() override
    {
        chooserMemory() = {};
        designerWindows().Clear();
        resetEngineState();
    }

    platform::Form form{"MainForm"};
    TnqReport* report = nullptr;
};

} // namespace

TEST_F(ExpressionBuilderTest, ComposesSumThroughTheFunctionChooserAndTheArgumentWindow)
{
    TnqExprForm builder(*report);
    builder.show();
    EXPECT_EQ(builder.windowTitle(), u("表达式编辑器"));
    // When run offscreen there may be no focus widget at all, so that case is accepted too.
    EXPECT_TRUE(builder.TextArea()->hasFocus() || !QApplication::focusWidget());

    bool argumentsSeen = false;
    // The handlers are nested in the order the windows open: the function chooser, then its
    // argument window, then a builder opened from the first argument.
    whenModal<TnqFuncForm>([&](TnqFuncForm& chooser) {
        EXPECT_EQ(chooser.windowTitle(), u("可用函数"));
        QTreeWidget* tree = chooser.CategoryTree();
        EXPECT_EQ(tree->currentItem()->text(0), u("所有函数"));
        const QList<QTreeWidgetItem*> aggregates =
            tree->findItems(u("求整"), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(aggregates.size(), 1);
        if (!aggregates.isEmpty())
            tree->setCurrentItem(aggregates.front());
        QListWidget* names = chooser.FunctionList();
        EXPECT_EQ(names->count(), 5);
        EXPECT_EQ(names->currentItem()->text(), "AVG") << "the first name is selected";
        QListWidgetItem* sum = names->item(rowOf(names, "SUM"));
        names->setCurrentItem(sum);
        EXPECT_EQ(chooser.Signature(), "SUM(<Expression> [,BandName [,1]])");

        whenModal<TnqFuncArgForm>([&](TnqFuncArgForm& arguments) {
            argumentsSeen = true;
            EXPECT_EQ(arguments.windowTitle(), u("函数参数"));
            EXPECT_TRUE(arguments.Field(1)->isEnabled());
            EXPECT_TRUE(arguments.Field(2)->isEnabled());
            EXPECT_EQ(arguments.FieldButton(0)->toolTip(), u("插入表达式"));
            // The field's button opens the builder, empty, and takes its text.
            arguments.Field(0)->setText("old");
            whenModal<TnqExprForm>([](TnqExprForm& nested) {
                EXPECT_EQ(nested.Text(), "");
                nested.TextArea()->setPlainText("[Qty]");
                nested.accept();
            });
            arguments.FieldButton(0)->click();
            EXPECT_EQ(arguments.Field(0)->text(), "[Qty]");
            arguments.accept();
        });
        // The double click triggers the argument window for SUM. The result, SUM([Qty]) with the
        // empty optional arguments left out, is then inserted at the caret after "1 ".
        emit names->itemDoubleClicked(sum); // a double click closes the chooser with OK
    });
    builder.TextArea()->setPlainText("1 ");
    builder.TextArea()->moveCursor(QTextCursor::End);
    builder.Button(u("函数(&F)..."))->click();
    EXPECT_TRUE(argumentsSeen);
    EXPECT_EQ(builder.Text(), "1 SUM([Qty])");

    // A function without arguments goes in by its bracketed name; a cancelled argument
    // window inserts nothing.
    builder.TextArea()->clear();
    whenModal<TnqFuncForm>([](TnqFuncForm& chooser) {
        QListWidget* names = chooser.FunctionList();
        names->setCurrentRow(rowOf(names, "PAGE#"));
        chooser.accept();
    });
    builder.Button(u("函数(&F)..."))->click();
    whenModal<TnqFuncForm>([](TnqFuncForm& chooser) {
        QListWidget* names = chooser.FunctionList();
        names->setCurrentRow(rowOf(names, "COUNT"));
        whenModal<TnqFuncArgForm>([](TnqFuncArgForm& arguments) {
            EXPECT_FALSE(arguments.Field(1)->isEnabled()) << "COUNT takes one argument";
            arguments.Field(0)->setText("MasterData1");
            arguments.reject();
        });
        chooser.accept();
    });
    builder.Button(u("函数(&F)..."))->click();
    EXPECT_EQ(builder.Text(), "[PAGE#]");
}

TEST_F(ExpressionBuilderTest, InsertsFieldsVariablesAndOperatorsAtTheCaret)
{
    TnqExprForm builder(*report, "x");
    builder.show();
    builder.TextArea()->moveCursor(QTextCursor::End);

    // The chooser opens on the dataset's alias, and a double click inserts [Table1."QTY"] at once.
    whenModal<TnqFieldsForm>([](TnqFieldsForm& chooser) {
        EXPECT_EQ(chooser.windowTitle(), u("插入数据字段"));
        EXPECT_EQ(chooser.DatasetList()->currentItem()->text(), "Table1");
        QListWidget* fields = chooser.FieldList();
        emit fields->itemDoubleClicked(fields->item(rowOf(fields, "QTY")));
    });
    builder.Button(u("字段(&D)..."))->click();
    // An operator button inserts the operator followed by one blank.
    builder.Button("+")->click();

    whenModal<TnqVarForm>([](TnqVarForm& chooser) {
        EXPECT_EQ(chooser.windowTitle(), u("变量"));
        QListWidget* categories = chooser.CategoryList();
        // A system variable goes in bracketed, as [PAGE#], while a report variable goes in by its
        // bare name, as shown by Rate in the final text.
        categories->setCurrentRow(rowOf(categories, u("系统变量")));
        chooser.VariableList()->setCurrentRow(rowOf(chooser.VariableList(), u("页#")));
        chooser.accept();
    });
    builder.Button(u("变量(&V)..."))->click();
    builder.Button("*")->click();

    whenModal<TnqVarForm>([](TnqVarForm& chooser) {
        EXPECT_EQ(chooser.CategoryList()->currentItem()->text(), u("系统变量"))
            << "the category chosen last time";
        chooser.CategoryList()->setCurrentRow(rowOf(chooser.CategoryList(), "Sums"));
        QListWidget* variables = chooser.VariableList();
        emit variables->itemDoubleClicked(variables->item(rowOf(variables, "Rate")));
    });
    builder.Button(u("变量(&V)..."))->click();

    // A cancelled chooser inserts nothing.
    whenModal<TnqFieldsForm>([](TnqFieldsForm& chooser) {
        chooser.FieldList()->setCurrentRow(0);
        chooser.reject();
    });
    builder.Button(u("字段(&D)..."))->click();
    EXPECT_EQ(builder.Text(), "x[Table1.\"QTY\"]+ [PAGE#]* Rate");

    // An operator replaces the selection.
    builder.TextArea()->selectAll();
    builder.Button("And")->click();
    EXPECT_EQ(builder.Text(), "And ");
}

TEST_F(ExpressionBuilderTest, EscInTheTextCancelsAndTheHooksAnswerTheText)
{
    TnqExprForm builder(*report, "[Qty]");
    builder.show();
    builder.TextArea()->setFocus();
    // Esc in the text area rejects the builder and hides it.
    QTest::keyClick(builder.TextArea(), Qt::Key_Escape);
    EXPECT_EQ(builder.result(), QDialog::Rejected);
    EXPECT_FALSE(builder.isVisible());

    // Once the hooks are registered, buildExpression opens the builder on the given text. It
    // returns the text on OK and nullopt on cancel. appendPlainText adds a new line, which
    // accounts for the "\n".
    registerExpressionChoosers();
    whenModal<TnqExprForm>([](TnqExprForm& b) {
        EXPECT_EQ(b.Text(), "[Qty]");
        b.TextArea()->appendPlainText("* 2");
        b.accept();
    });
    EXPECT_EQ(buildExpression(*report, "[Qty]"), std::optional<std::string>("[Qty]\n* 2"));
    whenModal<TnqExprForm>([](TnqExprForm& b) { b.reject(); });
    EXPECT_EQ(buildExpression(*report, "[Qty]"), std::nullopt);

    // The viewer's DataField row: the chosen field, bracketed, on the picture.
    report->Pages.Add();
    TnqView* picture = report->CreateObject(report->Pages[0], otPicture);
    DesignerDocument document(*report);
    // Constructing the DesignerDocument is what is checked to register the DataField editor hook.
    EXPECT_NE(designerWindows().PropertyEditorHook(PropertyEditor::DataField), nullptr);
    whenModal<TnqFieldsForm>([](TnqFieldsForm& chooser) {
        chooser.FieldList()->setCurrentRow(rowOf(chooser.FieldList(), "NAME"));
        chooser.accept();
    });
    // The chosen field is stored bracketed under the dataset alias, and the change can be undone.
    EXPECT_TRUE(chooseDataField(document, *picture));
    EXPECT_EQ(picture->GetProperty("DataField").toText(), "[Table1.\"NAME\"]");
    EXPECT_TRUE(document.CanUndo());
}
