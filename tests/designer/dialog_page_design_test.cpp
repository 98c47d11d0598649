// A dialog page in the designer, offscreen: its controls come from the object toolbar's
// pictures, show as they will in the window, move with the mouse and undo; the object
// viewer's "..." of "Items" and "Lines" opens the text-list editor and that of "Font" the
// font dialog, both leaving alone controls that may not be modified.

#include "designer/attribute_editor_dialogs.h"
#include "designer/control_editor_dialogs.h"
#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_windows.h"
#include "designer/property_window.h"
#include "designer_window_fixture.h"
#include "engine/expr/expr_engine.h"
#include "engine/expr/expr_globals.h"
#include "engine/model/addin_registry.h"
#include "engine/model/band_view.h"
#include "engine/model/controls/dialog_controls.h"
#include "engine/model/function_library_registry.h"
#include "engine/model/property_list.h"
#include "engine/model/report.h"
#include "engine/output/qt/dialog_window.h"
#include "platform/gbk_codec.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <map>
#include <memory>
#include <optional>

using namespace nq;

namespace {

class DialogPageDesign : public DesignerWindowTest {
protected:
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        settings.writeBool(kDesignerSection, "EditAfterInsert", false);
        settings.writeInt(kDesignerSection, "GridSize", 8);
        addInRegistry().clear();
        registerDialogControls();
        designerWindows().Clear();
        registerPropertyWindow();
        registerAttributeEditors();
        // The script editor stands in: "OnClick" shares its editor kind with "Items".
        designerWindows().RegisterPropertyEditor(PropertyEditor::Text, [this](DesignerContext&) {
            ++scriptEdits;
            return false;
        });
        registerControlEditors();
        report = std::make_unique<TnqReport>();
        TnqPage& dialog = report->Pages.Add();
        dialog.PageKind = ptDialog;
        dialog.Width = 400;
        dialog.Height = 300;
        report->Pages.Add();
    }
    void TearDown() override
    {
        fontChooser() = nullptr;
        designerWindows().Clear();
        addInRegistry().clear();
        report.reset();
        DesignerWindowTest::TearDown();
    }

    TnqView& control(const char* className, const char* name, int left, int top)
    {
        TnqView* v = report->CreateObject(report->Pages[0], otAddIn, className);
        v->Name = name;
        v->Left = left;
        v->Top = top;
        return *v;
    }

    // The viewer's "..." of a row of the current object.
    void pressEditor(TnqDesignerForm& form, const char* row)
    {
        TnqInspForm* window = TnqInspForm::Of(form);
        if (!window || !window->isVisible())
            form.HandleKey(Qt::Key_F11, {});
        window = TnqInspForm::Of(form);
        ASSERT_TRUE(window && window->isVisible());
        window->SelectRow(window->Rows().IndexOf(row));
        ASSERT_TRUE(window->Button()->isEnabled()) << row;
        window->Button()->click();
    }

    // Answers the text-list editor, once open, with `typed` and 确认 (nothing: 取消).
    void whenListEditorOpens(std::optional<QString> typed, QString* caption = nullptr,
                             QString* shown = nullptr)
    {
        // The pending timer holds the answer; the answer holds itself only weakly, so it
        // is freed once it has answered.
        auto answer = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> self = answer;
        *answer = [=] {
            auto* editor = dynamic_cast<TnqLinesEditorForm*>(QApplication::activeModalWidget());
            if (!editor) {
                if (auto again = self.lock())
                    QTimer::singleShot(10, [again] { (*again)(); });
                return;
            }
            if (caption)
                *caption = editor->windowTitle();
            if (shown)
                *shown = editor->Text()->toPlainText();
            if (!typed) {
                editor->reject();
                return;
            }
            editor->Text()->setPlainText(*typed);
            editor->findChild<QPushButton*>("OK")->click();
        };
        QTimer::singleShot(0, [answer] { (*answer)(); });
    }

    std::unique_ptr<TnqReport> report;
    int scriptEdits = 0;
};

TEST_F(DialogPageDesign, ControlsComeFromTheToolbarShowAndMove)
{
    TnqDesignerForm form(*report);
    form.show();
    QToolBar* tools = form.ToolBar("Objects");
    ASSERT_NE(tools, nullptr);

    // The dialog page offers the nine controls, each by its own picture and hint, and no
    // band or sub-report.
    std::vector<QImage> pictures;
    std::map<QString, QAction*> byHint;
    for (QAction* a : tools->actions()) {
        if (!a->isVisible())
            continue;
        byHint[a->toolTip()] = a;
        if (a->data().toString().endsWith("Control"))
            pictures.push_back(a->icon().pixmap(24, 24).toImage());
    }
    EXPECT_EQ(pictures.size(), 9u);
    for (size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_FALSE(pictures[i].isNull());
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(pictures[i], pictures[j]) << i << " looks like " << j;
    }
    EXPECT_EQ(byHint.count(u("插入 band")), 0u);
    EXPECT_EQ(byHint.count(u("插入子报表")), 0u);
    ASSERT_EQ(byHint.count(u("放置 Edit 控件")), 1u);

    // A click places an edit box of its own size, snapped to the grid.
    byHint[u("放置 Edit 控件")]->trigger();
    QWidget* page = form.Page();
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(43, 37));
    ASSERT_EQ(report->Pages[0].Objects.size(), 1u);
    auto* edit = dynamic_cast<TnqEditControl*>(report->Pages[0].Objects[0].get());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Name, "Edit1");
    EXPECT_EQ(edit->Text, "Edit1");
    EXPECT_EQ((std::array{edit->Left, edit->Top, edit->Width, edit->Height}),
              (std::array{40, 32, 121, 21}));
    EXPECT_EQ(edit->FillColor, clBtnFace); // not the text objects' default fill

    // It shows as the window will: a white field on the page's face colour.
    const QImage shown = page->grab().toImage();
    EXPECT_EQ(shown.pixelColor(40 + 100, 32 + 10), QColor(Qt::white));
    EXPECT_NE(shown.pixelColor(40 + 100, 32 + 30), QColor(Qt::white));

    // Dragged by two grid steps, then undone.
    QTest::mousePress(page, Qt::LeftButton, {}, QPoint(60, 40));
    QTest::mouseMove(page, QPoint(77, 57));
    QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(77, 57));
    EXPECT_EQ((std::array{edit->Left, edit->Top}), (std::array{56, 48}));
    form.Action(DesignerAction::Undo)->trigger();
    edit = dynamic_cast<TnqEditControl*>(report->Pages[0].Objects[0].get());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ((std::array{edit->Left, edit->Top}), (std::array{40, 32}));
}

TEST_F(DialogPageDesign, ItemsAndLinesOpenTheListEditorAndFontTheFontDialog)
{
    auto& list = static_cast<TnqListBoxControl&>(control("TnqListBoxControl", "Goods", 8, 8));
    list.Items = {"one", "two", "three"};
    list.ItemIndex = 2;
    control("TnqMemoControl", "Note", 8, 120);
    auto& fixed = static_cast<TnqComboBoxControl&>(control("TnqComboBoxControl", "Fixed", 200, 8));
    fixed.Items = {"kept"};
    fixed.Restrictions = kRestrictNoModify;
    TnqDesignerForm form(*report);
    form.show();

    // The list's items: shown one a line, replaced on 确认 (the chosen third is gone).
    form.Document().Select(list);
    QString caption, shown;
    whenListEditorOpens(u("北区;N01\n南区;S02"), &caption, &shown);
    pressEditor(form, "Items");
    EXPECT_EQ(caption, "Goods.Items");
    EXPECT_EQ(shown, "one\ntwo\nthree\n");
    auto* edited = dynamic_cast<TnqListBoxControl*>(report->Pages[0].Objects[0].get());
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->Items,
              (StringList{platform::utf8ToGbk("北区;N01"), platform::utf8ToGbk("南区;S02")}));
    EXPECT_EQ(edited->ItemIndex, -1);
    EXPECT_TRUE(form.Document().Modified());
    form.Action(DesignerAction::Undo)->trigger();
    edited = dynamic_cast<TnqListBoxControl*>(report->Pages[0].Objects[0].get());
    EXPECT_EQ(edited->Items, (StringList{"one", "two", "three"}));
    // Its "OnClick" still opens the script.
    form.Document().Select(*edited);
    pressEditor(form, "OnClick");
    EXPECT_EQ(scriptEdits, 1);

    // The memo's lines; 取消 changes nothing.
    form.Document().Select(*report->Pages[0].Objects[1]);
    whenListEditorOpens(u("first\nsecond"), &caption);
    pressEditor(form, "Lines");
    EXPECT_EQ(caption, "Note.Lines");
    auto* note = dynamic_cast<TnqMemoControl*>(report->Pages[0].Objects[1].get());
    EXPECT_EQ(note->Lines, (StringList{"first", "second"}));
    whenListEditorOpens(std::nullopt);
    pressEditor(form, "Lines");
    EXPECT_EQ(note->Lines, (StringList{"first", "second"}));

    // A control that may not be modified keeps its items.
    form.Document().Select(*report->Pages[0].Objects[2]);
    whenListEditorOpens(u("changed"));
    pressEditor(form, "Items");
    auto* kept = dynamic_cast<TnqComboBoxControl*>(report->Pages[0].Objects[2].get());
    EXPECT_EQ(kept->Items, StringList{"kept"});

    // The font goes to every selected control that may be modified.
    fontChooser() = [](const TnqFont& initial) -> std::optional<TnqFont> {
        TnqFont chosen = initial;
        chosen.Name = "Courier New";
        chosen.Size = 12;
        return chosen;
    };
    form.Document().Select(*report->Pages[0].Objects[0]);
    form.Document().Select(*report->Pages[0].Objects[1], true);
    form.Document().Select(*report->Pages[0].Objects[2], true);
    const std::string before = kept->Font.Name;
    pressEditor(form, "Font");
    for (int i : {0, 1}) {
        auto* c = dynamic_cast<TnqStdControl*>(report->Pages[0].Objects[size_t(i)].get());
        EXPECT_EQ(c->Font.Name, "Courier New") << i;
        EXPECT_EQ(c->Font.Size, 12) << i;
    }
    EXPECT_EQ(kept->Font.Name, before);
}

// 预览 in the designer asks the dialog page in its window first; what is typed there is
// what the report pages read.
TEST_F(DialogPageDesign, ThePreviewAsksTheDialogPageInItsWindow)
{
    functionLibraryRegistry().clear();
    resetExprGlobals();
    StartExpressionEngine();
    report->Pages[0].Caption = platform::utf8ToGbk("选择");
    control("TnqEditControl", "Region", 8, 8);
    static_cast<TnqButtonControl&>(control("TnqButtonControl", "OK", 8, 40)).SetModalResult(mrOk);
    auto* title = static_cast<TnqBandView*>(report->CreateObject(report->Pages[1], otBand, {}));
    title->setBandType(btReportTitle);
    title->Width = 700;
    title->Height = 40;
    title->Script = {"Typed := Region.Text"};
    TnqDesignerForm form(*report);
    form.show();

    std::vector<QString> seen;
    std::function<void()> answer = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = dynamic_cast<TnqDialogForm*>(modal)) {
            seen.push_back(dialog->windowTitle());
            auto* line = dialog->findChild<QLineEdit*>("Region");
            line->clear();
            QTest::keyClicks(line, "West");
            QTest::keyClick(line, Qt::Key_Return);
        } else if (modal && modal->windowTitle() == u("预览")) {
            seen.push_back(modal->windowTitle());
            modal->close();
            return;
        }
        QTimer::singleShot(10, answer);
    };
    QTimer::singleShot(0, answer);
    form.Action(DesignerAction::Preview)->trigger();
    EXPECT_EQ(seen, (std::vector<QString>{u("选择"), u("预览")}));
    EXPECT_EQ(exprGlobals().GlobalVariables.GetVariable("Typed").toText(), "West");
    functionLibraryRegistry().clear();
    resetExprGlobals();
}

} // namespace
