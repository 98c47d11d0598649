// The text and script editor's window offscreen: a script with an error keeps it open
// with the caret on the error, the fixed script is stored with the text; inserting
// fields and expressions, restrictions, bands and pages showing only their script, the
// remembered show-script state, the resize rule and the fonts from the settings.

#include "designer/designer_form.h"
#include "designer/designer_windows.h"
#include "designer/text_editor_dialog.h"
#include "designer_window_fixture.h"
#include "engine/core/engine_state.h"
#include "engine/model/addin_registry.h"
#include "engine/model/band_view.h"
#include "engine/model/controls/dialog_controls.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/property_list.h"
#include "engine/model/report.h"
#include "engine/printer/printer_model.h"
#include "platform/gbk_codec.h"
#include "platform/qt/qt_fonts.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "platform/settings.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace nq;

namespace {

// Focus moves only inside the active window.
void showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// The open editor window, or nullptr.
TnqEditorForm* openEditor()
{
    // Scans every top-level widget and returns the first editor form that is visible, so a hidden
    // form from an earlier open is passed over.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<TnqEditorForm*>(w); form && form->isVisible())
            return form;
    }
    return nullptr;
}

class TextEditorDialogTest : public DesignerWindowTest {
protected:
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        // Written before any form is built, so every test starts with this option off.
        settings.writeBool(kDesignerSection, "EditAfterInsert", false);
        report = std::make_unique<TnqReport>();
        report->Pages.Add();
        doc = std::make_unique<DesignerDocument>(*report);
        // Drops the registrations of earlier tests before this test's editor and stubs are
        // registered.
        designerWindows().Clear();
        registerTextEditor();
        // The field chooser stub always answers the same field, whatever the report, so the Insert
        // key in the text area adds that field in brackets.
        designerWindows().RegisterFieldChooser(
            [](TnqReport&) { return std::optional<std::string>("Table1.\"QTY\""); });
        // The expression builder stub ignores its text argument and always answers "Qty * 2".
        designerWindows().RegisterExpressionBuilder(
            [](TnqReport&, const std::string&) { return std::optional<std::string>("Qty * 2"); });
    }
    void TearDown() override
    {
        // Registrations go first, then doc, which was built on *report, and only then the report
        // itself.
        designerWindows().Clear();
        doc.reset();
        report.reset();
        DesignerWindowTest::TearDown();
    }

    TnqView& memo(const StringList& text = {}, const StringList& script = {})
    {
        // Every memo goes onto the first page, the only one SetUp adds, at 20,20 with size 100 by
        // 20; text and script are assigned as given, empty by default.
        TnqView* v = report->CreateObject(report->Pages[0], otMemo);
        v->Left = 20;
        v->Top = 20;
        v->Width = 100;
        v->Height = 20;
        v->Memo = text;
        v->Script = script;
        return *v;
    }

    // Runs `drive` once the modal window is open; closes it if the steps left it open, so
    // that a failing test cannot hang on the modal loop.
    static void whenOpen(std::function<void(TnqEditorForm&)> drive)
    {
        // A zero timer fires only once an event loop runs, here the modal loop of the window
        // opened after whenOpen, so whenOpen must be called before the call that opens the window.
        QTimer::singleShot(0, [drive = std::move(drive)] {
            TnqEditorForm* form = openEditor();
            // Without a visible editor there is no modal loop to end, so the failure is only
            // recorded.
            if (!form) {
                ADD_FAILURE() << "the editor did not open";
                return;
            }
            drive(*form);
            // Rejecting ends the modal loop, so the opening call returns even when a check failed
            // before the form closed.
            if (form->isVisible())
                form->reject();
        });
    }

    std::unique_ptr<TnqReport> report;
    std::unique_ptr<DesignerDocument> doc;
    // Passed to every form built directly in these tests; it carries the show-script flag and the
    // script height from one form to the next.
    TextEditorMemory memory;
};

} // namespace

TEST_F(TextEditorDialogTest, AScriptWithAnErrorKeepsTheWindowOpenWithTheCaretOnIt)
{
    TnqView& text = memo({"Qty"});
    TnqDesignerForm designer(*report);
    designer.Document().Select(text);
    bool sawError = false;
    // Runs inside the modal loop of OpenWindow below.
    whenOpen([&](TnqEditorForm& form) {
        EXPECT_EQ(form.windowTitle(), u("文本编辑器"));
        EXPECT_FALSE(form.ErrorLine()->isVisibleTo(&form));
        // An object with no script shows the three-line skeleton.
        EXPECT_EQ(form.ScriptArea()->toPlainText(), u("begin\n\nend"));
        form.TextArea()->setPlainText(u("数量 [Qty]"));
        form.ScriptArea()->setPlainText(u("begin\nx :=\nend"));
        // The "确认" action tries to accept; the broken script keeps the form open.
        form.Action("确认")->trigger();

        ASSERT_TRUE(form.isVisible());
        ASSERT_TRUE(form.ErrorLine()->isVisibleTo(&form));
        EXPECT_EQ(form.ErrorLine()->text(), u(" Line 3/4: Need \";\" or \"end\" here"));
        const QTextCursor caret = form.ScriptArea()->textCursor();
        EXPECT_EQ(caret.blockNumber(), 2);
        EXPECT_EQ(caret.positionInBlock(), 3);
        EXPECT_TRUE(text.Script.empty()); // nothing stored yet
        EXPECT_EQ(text.Memo, StringList{"Qty"});
        sawError = true;

        form.ScriptArea()->setPlainText(u("begin\n  x := 1\nend"));
        // Ctrl+Return accepts as well; the repaired script compiles, so this time the form closes.
        QTest::keyClick(form.ScriptArea(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_FALSE(form.isVisible());
    });
    // OpenWindow returns true because the form was accepted.
    EXPECT_TRUE(designer.OpenWindow(DesignerWindow::TextEditor, &text));
    EXPECT_TRUE(sawError);
    // The text is stored converted to GBK, not as the UTF-8 the area holds.
    EXPECT_EQ(text.Memo, StringList{platform::utf8ToGbk("数量 [Qty]")});
    EXPECT_EQ(text.Script, (StringList{"begin", "  x := 1", "end"}));
    EXPECT_TRUE(designer.Document().Modified());
    // A single undo brings back both the old text and the empty script.
    ASSERT_TRUE(designer.Document().Undo());
    EXPECT_EQ(report->Pages[0].Objects[0]->Memo, StringList{"Qty"});
    EXPECT_TRUE(report->Pages[0].Objects[0]->Script.empty());
}

TEST_F(TextEditorDialogTest, EscapeAndCancelStoreNothing)
{
    TnqView& text = memo({"Qty"}, {"x := 1"});
    TnqDesignerForm designer(*report);
    // Each pass leaves the form another way: Escape in the text area first, then the "取消" action.
    for (bool escape : {true, false}) {
        whenOpen([escape](TnqEditorForm& form) {
            form.TextArea()->setPlainText(u("changed"));
            form.ScriptArea()->setPlainText(u("x := 2"));
            if (escape)
                QTest::keyClick(form.TextArea(), Qt::Key_Escape);
            else
                form.Action("取消")->trigger();
            EXPECT_FALSE(form.isVisible());
        });
        // OpenWindow returns false when the form is left without accepting, and the edits in both
        // areas are discarded.
        EXPECT_FALSE(designer.OpenWindow(DesignerWindow::TextEditor, &text));
        EXPECT_EQ(text.Memo, StringList{"Qty"});
        EXPECT_EQ(text.Script, StringList{"x := 1"});
    }
    // Neither pass marks the document modified.
    EXPECT_FALSE(designer.Document().Modified());
}

TEST_F(TextEditorDialogTest, FieldsAndExpressionsGoToTheCaretOfTheLastArea)
{
    TnqView& text = memo({"Total "});
    // Built directly on the document instead of through a designer form, so no modal loop runs and
    // the test drives the shown form itself.
    TnqEditorForm form(*doc, text, memory);
    showActive(form);
    form.TextArea()->moveCursor(QTextCursor::End);
    // Insert in the text area asks the field chooser stub and puts its answer, in brackets, at the
    // caret after "Total ".
    QTest::keyClick(form.TextArea(), Qt::Key_Insert);
    EXPECT_EQ(form.TextArea()->toPlainText(), u("Total [Table1.\"QTY\"]"));

    // Insert in the script area inserts nothing; the buttons act on the script now.
    form.ScriptArea()->setFocus();
    form.ScriptArea()->setPlainText(u("begin\n  x := \nend"));
    // The caret goes to the end of the middle line, after "x := ".
    QTextCursor caret(form.ScriptArea()->document()->findBlockByNumber(1));
    caret.movePosition(QTextCursor::EndOfBlock);
    form.ScriptArea()->setTextCursor(caret);
    QTest::keyClick(form.ScriptArea(), Qt::Key_Insert);
    // The expression builder's answer lands in brackets at the script area's caret.
    form.Action("插入表达式")->trigger();
    EXPECT_EQ(form.ScriptArea()->toPlainText(), u("begin\n  x := [Qty * 2]\nend"));

    // Cut and paste act on the area that had the focus last.
    form.ScriptArea()->selectAll();
    form.Action("剪切")->trigger();
    EXPECT_TRUE(form.ScriptArea()->toPlainText().isEmpty());
    form.TextArea()->setFocus();
    form.Action("粘贴")->trigger();
    // Only the end is checked; the start of the text area still holds the text with the field
    // inserted earlier.
    EXPECT_TRUE(form.TextArea()->toPlainText().endsWith(u("x := [Qty * 2]\nend")));
}

TEST_F(TextEditorDialogTest, ATextThatMayNotBeEditedTakesNothingWhileItsScriptDoes)
{
    TnqView& text = memo({"fixed"});
    // nqrfDontEditMemo alone locks the text and leaves the script editable.
    text.Restrictions = nqrfDontEditMemo;
    TnqEditorForm form(*doc, text, memory);
    form.show();
    EXPECT_TRUE(form.TextArea()->isReadOnly());
    EXPECT_FALSE(form.ScriptArea()->isReadOnly());
    form.TextArea()->setFocus();
    // Typing, the Insert key and the paste action all reach the read-only text area, and none of
    // them changes it.
    QTest::keyClicks(form.TextArea(), "abc");
    QTest::keyClick(form.TextArea(), Qt::Key_Insert);
    form.Action("粘贴")->trigger();
    EXPECT_EQ(form.TextArea()->toPlainText(), u("fixed"));

    form.ScriptArea()->setPlainText(u("x := 3"));
    // Accept stores the new script while the locked text keeps its stored lines.
    form.Accept();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(text.Memo, StringList{"fixed"});
    EXPECT_EQ(text.Script, StringList{"x := 3"});

    // The opposite flag locks the script area and frees the text area; this form is only built,
    // never shown.
    text.Restrictions = nqrfDontEditScript;
    TnqEditorForm locked(*doc, text, memory);
    EXPECT_TRUE(locked.ScriptArea()->isReadOnly());
    EXPECT_FALSE(locked.TextArea()->isReadOnly());
}

TEST_F(TextEditorDialogTest, ABandAndAPageShowOnlyTheirScript)
{
    auto* band = static_cast<TnqBandView*>(report->CreateObject(report->Pages[0], otBand));
    band->setBandType(btMasterData);
    band->Memo = {"kept"};
    // The memory says to hide scripts, yet the band's script area is shown anyway.
    memory.ShowScript = false;
    TnqEditorForm form(*doc, *band, memory);
    showActive(form);
    EXPECT_FALSE(form.TextArea()->isVisible());
    EXPECT_TRUE(form.ScriptArea()->isVisible());
    QAction* showScript = form.Action("显示/隐藏 script");
    EXPECT_TRUE(showScript->isChecked());
    // With the text area hidden, the show-script toggle stays checked and disabled, and the wrap
    // action is disabled too.
    EXPECT_FALSE(showScript->isEnabled());
    EXPECT_FALSE(form.Action("自动折行")->isEnabled());
    EXPECT_TRUE(form.ScriptArea()->hasFocus());
    form.ScriptArea()->setPlainText(u("begin Visible := 0 end"));
    form.Accept();
    // Changed is true because the script differs; the band's text is left as it was.
    EXPECT_TRUE(form.Changed());
    EXPECT_EQ(band->Script, StringList{"begin Visible := 0 end"});
    EXPECT_EQ(band->Memo, StringList{"kept"});
    EXPECT_FALSE(memory.ShowScript); // a band does not change it for texts

    // The page's script, from the viewer's row.
    TnqDesignerForm designer(*report);
    // The property editor's page-script hook opens this editor on the page instead of on an
    // object.
    const DesignerWindowHook* hook =
        designerWindows().PropertyEditorHook(PropertyEditor::PageScript);
    ASSERT_TRUE(hook);
    whenOpen([](TnqEditorForm& page) {
        EXPECT_FALSE(page.TextArea()->isVisibleTo(&page));
        page.ScriptArea()->setPlainText(u("NewPage;"));
        page.Accept();
    });
    DesignerContext context{designer, designer.Document(), nullptr};
    // The hook returns true once the form is accepted, and the script is stored on the page.
    EXPECT_TRUE((*hook)(context));
    EXPECT_EQ(report->Pages[0].Script, StringList{"NewPage;"});
    // The text property has a hook of its own as well.
    EXPECT_TRUE(designerWindows().PropertyEditorHook(PropertyEditor::Text));
}

TEST_F(TextEditorDialogTest, ItIsTheOwnEditorOfTextsAndDialogControls)
{
    // Dialog controls are registered so the second page can hold a button add-in; the text editor
    // is then registered again.
    registerDialogControls();
    registerTextEditor();
    report->Pages.Add().PageKind = ptDialog;
    TnqView& button = *report->CreateObject(report->Pages[1], otAddIn, "TnqButtonControl");
    TnqView& text = memo({"a"});
    TnqDesignerForm designer(*report);
    int opened = 0;
    for (TnqView* view : {&text, &button}) {
        whenOpen([&, view](TnqEditorForm& form) {
            ++opened;
            EXPECT_EQ(form.TextArea()->isVisibleTo(&form), view == &text);
            form.ScriptArea()->setPlainText(u("x := 1"));
            form.Accept();
        });
        // Opens whatever editor the designer uses for the object; the count below shows that both
        // the text and the button got this form.
        designer.OpenObjectEditor(*view, false);
        EXPECT_EQ(view->Script, StringList{"x := 1"});
    }
    EXPECT_EQ(opened, 2);
    // The add-in registry outlives this test, so its entries are dropped to keep them out of later
    // tests.
    addInRegistry().clear();
}

TEST_F(TextEditorDialogTest, ShowScriptIsRememberedAfterOkAndTheWrapButtonWraps)
{
    TnqView& text = memo({"a"});
    {
        TnqEditorForm form(*doc, text, memory);
        form.show();
        // A fresh memory shows the script area.
        EXPECT_TRUE(form.ScriptArea()->isVisible()); // shown the first time
        form.Action("显示/隐藏 script")->trigger();
        EXPECT_FALSE(form.ScriptArea()->isVisible());
        // Rejecting leaves the memory's show-script flag as it was.
        form.reject();
    }
    EXPECT_TRUE(memory.ShowScript); // cancelled: not kept
    {
        TnqEditorForm form(*doc, text, memory);
        form.show();
        form.Action("显示/隐藏 script")->trigger();
        QAction* wrap = form.Action("自动折行");
        EXPECT_EQ(form.TextArea()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // The wrap action switches both areas from wrapping at the widget's width to no wrap.
        wrap->trigger();
        EXPECT_EQ(form.TextArea()->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(form.ScriptArea()->lineWrapMode(), QPlainTextEdit::NoWrap);
        // Accepting stores the hidden script area in the memory, and the wrap setting carries over
        // to the next form as well.
        form.Accept();
    }
    EXPECT_FALSE(memory.ShowScript);
    TnqEditorForm again(*doc, text, memory);
    again.show();
    EXPECT_FALSE(again.ScriptArea()->isVisible());
    EXPECT_FALSE(again.Action("自动折行")->isChecked());
    EXPECT_EQ(again.TextArea()->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(TextEditorDialogTest, TheSplitterStartsHalfwayIsKeptAndShrinksWhenTheTextWouldVanish)
{
    TnqView& text = memo({"a"});
    TnqEditorForm form(*doc, text, memory);
    form.show();
    QList<int> sizes = form.Splitter()->sizes();
    // The splitter starts with both areas equal, give or take one pixel of rounding.
    EXPECT_LE(std::abs(sizes[0] - sizes[1]), 1);

    // With the text at only 60, losing 40 more of height would leave it too little, so the script
    // is cut back and both areas end up equal again.
    form.Splitter()->setSizes({60, sizes[0] + sizes[1] - 60});
    form.resize(form.width(), form.height() - 40);
    sizes = form.Splitter()->sizes();
    EXPECT_LE(std::abs(sizes[0] - sizes[1]), 1) << sizes[0] << " " << sizes[1];

    // A script height set by hand is kept in the memory even when the form is rejected, and the
    // next form starts with it.
    form.Splitter()->setSizes({200, sizes[0] + sizes[1] - 200});
    const int script = form.Splitter()->sizes()[1];
    form.reject();
    EXPECT_EQ(memory.ScriptHeight, script);
    TnqEditorForm again(*doc, text, memory);
    again.show();
    EXPECT_EQ(again.Splitter()->sizes()[1], script);
}

TEST_F(TextEditorDialogTest, FontsComeFromTheSettings)
{
    settings.write(kDesignerSection, "TextFontName", "Tahoma");
    settings.writeInt(kDesignerSection, "TextFontSize", 14);
    settings.write(kDesignerSection, "ScriptFontName", "DejaVu Sans Mono");
    settings.writeInt(kDesignerSection, "ScriptFontSize", 12);
    settings.writeBool(kDesignerSection, "UseDefaultFont", false);
    auto& text = static_cast<TnqMemoView&>(memo({"a"}));
    text.Font.Name = "SimSun";
    {
        TnqEditorForm form(*doc, text, memory);
        // Each area takes its family and point size from its own pair of settings.
        EXPECT_EQ(form.TextArea()->font().family(), u("Tahoma"));
        EXPECT_EQ(form.TextArea()->font().pointSize(), 14);
        EXPECT_EQ(form.ScriptArea()->font().family(), u("DejaVu Sans Mono"));
        EXPECT_EQ(form.ScriptArea()->font().pointSize(), 12);
    }
    // With UseDefaultFont on, the text area takes the family of the object's font, but its size is
    // 10.
    settings.writeBool(kDesignerSection, "UseDefaultFont", true);
    TnqEditorForm form(*doc, text, memory);
    EXPECT_EQ(form.TextArea()->font().family(), u("SimSun"));
    EXPECT_EQ(form.TextArea()->font().pointSize(), 10);
}
