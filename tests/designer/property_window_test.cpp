// The object viewer's window offscreen beside a designer: editing a property of three
// selected objects in the edit box and undoing it, the drop-down and "..." buttons, the
// keys of the edit box, the object chooser, F11 and what the settings keep.

#include "designer/designer_form.h"
#include "designer/designer_windows.h"
#include "designer/property_window.h"
#include "designer_window_fixture.h"
#include "engine/core/engine_state.h"
#include "engine/model/addin_registry.h"
#include "engine/model/report.h"
#include "engine/model/rich_view.h"
#include "engine/printer/printer_model.h"
#include "platform/measuring_canvas.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_fonts.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "platform/settings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace nq;

namespace {

class PropertyWindowTest : public DesignerWindowTest {
protected:
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        // Emptying the registry before registering the property window gives each test the same
        // registrations; TearDown empties it again.
        designerWindows().Clear();
        registerPropertyWindow();
        report = std::make_unique<TnqReport>();
        report->Pages.Add();
        // Object i is placed at Left 10 + 20·i and Top 10 + 30·i, so the Tops are 10, 40 and 70,
        // the values the undo test expects back.
        for (int i = 0; i < 3; ++i) {
            TnqView* v = report->CreateObject(report->Pages[0], otMemo);
            v->Left = 10 + 20 * i;
            v->Top = 10 + 30 * i;
            v->Width = 60;
            v->Height = 20;
            objects.push_back(v);
        }
    }
    void TearDown() override
    {
        designerWindows().Clear();
        // The report is released after the windows are cleared and before the base fixture tears
        // down.
        report.reset();
        DesignerWindowTest::TearDown();
    }

    // The form with the viewer shown, as F11 shows it.
    TnqInspForm& open(TnqDesignerForm& form)
    {
        form.show();
        TnqInspForm* window = TnqInspForm::Of(form);
        // F11 is pressed only when the window is absent or hidden, because F11 toggles it and
        // would hide a window that is already shown.
        if (!window || !window->isVisible())
            form.HandleKey(Qt::Key_F11, {});
        window = TnqInspForm::Of(form);
        EXPECT_TRUE(window && window->isVisible());
        return *window;
    }
    void selectAll(TnqDesignerForm& form)
    {
        for (TnqView* v : objects)
            form.Document().Select(*v, true);
    }
    void typeInto(TnqInspForm& window, const char* row, const char* typed)
    {
        window.SelectRow(window.Rows().IndexOf(row));
        // Selecting all first makes the typed text replace the shown value instead of being added
        // to it; typing alone does not apply the text.
        window.Editor()->selectAll();
        QTest::keyClicks(window.Editor(), QString::fromUtf8(typed));
    }

    std::unique_ptr<TnqReport> report;
    std::vector<TnqView*> objects;
};

} // namespace

TEST_F(PropertyWindowTest, EditingASharedPropertyChangesAllThreeAndUndoBringsThemBack)
{
    TnqDesignerForm form(*report);
    TnqInspForm& window = open(form);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("对象查看器"));
    selectAll(form);
    // With three objects selected, no single name is shown and the Name row is left out, since a
    // name cannot be shared.
    ASSERT_EQ(window.Rows().ShownName(), "");
    ASSERT_EQ(window.Rows().IndexOf("Name"), -1);

    // The three Tops differ (10, 40, 70), so the row starts empty; after Enter they agree and the
    // editor shows 200.
    typeInto(window, "Top", "200");
    // Typing alone changes nothing; Enter applies.
    EXPECT_EQ(objects[0]->Top, 10);
    QTest::keyClick(window.Editor(), Qt::Key_Return);
    for (TnqView* v : objects)
        EXPECT_EQ(v->Top, 200);
    EXPECT_EQ(window.Editor()->text(), "200");
    EXPECT_TRUE(form.Action(DesignerAction::Undo)->isEnabled());

    // A single undo step restores all three objects, because the edit was recorded once for the
    // whole selection.
    form.Action(DesignerAction::Undo)->trigger();
    EXPECT_EQ(objects[0]->Top, 10);
    EXPECT_EQ(objects[1]->Top, 40);
    EXPECT_EQ(objects[2]->Top, 70);
    // The viewer followed the undo, which leaves nothing selected: the page's rows.
    EXPECT_EQ(window.Chooser()->currentText(), "Page1: TnqPage");
    // The page has no Top row, so IndexOf gives -1.
    EXPECT_EQ(window.Rows().IndexOf("Top"), -1);
    // Selected again, the three disagree, and the row chosen before is current again.
    selectAll(form);
    // Selecting the objects again restores the row chosen before the undo, and the editor is empty
    // because the Tops differ again.
    EXPECT_EQ(window.Rows().CurrentRow()->Name, "Top");
    EXPECT_EQ(window.Editor()->text(), "");
}

TEST_F(PropertyWindowTest, KeysOfTheEditBox)
{
    TnqDesignerForm form(*report);
    TnqInspForm& window = open(form);
    form.Document().Select(*objects[0]);
    EXPECT_EQ(window.Chooser()->currentText(),
              QString::fromStdString(objects[0]->Name) + ": TnqMemoView");

    // Escape puts the shown value back.
    typeInto(window, "GapX", "9");
    QTest::keyClick(window.Editor(), Qt::Key_Escape);
    EXPECT_EQ(window.Editor()->text(), "2");
    QTest::keyClick(window.Editor(), Qt::Key_Return);
    EXPECT_EQ(objects[0]->GapX, 2);

    // Down applies the changed text, then moves to the next row; Up goes back.
    typeInto(window, "GapX", "5");
    QTest::keyClick(window.Editor(), Qt::Key_Down);
    EXPECT_EQ(objects[0]->GapX, 5);
    EXPECT_EQ(window.Rows().CurrentRow()->Name, "GapY");
    QTest::keyClick(window.Editor(), Qt::Key_Up);
    EXPECT_EQ(window.Rows().CurrentRow()->Name, "GapX");
    EXPECT_EQ(window.Editor()->text(), "5");

    // Clicking another row applies the changed text first.
    typeInto(window, "GapX", "6");
    const int gapY = window.Rows().IndexOf("GapY");
    // The y coordinate is the row's offset from the first visible row times the row height, plus 3
    // pixels into the row. For example, GapY at index 12 with TopRow 0 and height 16 gives y =
    // 195. An x of 10 falls left of the default split at 75.
    const int y = (gapY - window.TopRow()) * window.RowHeight() + 3;
    QTest::mouseClick(window.Grid(), Qt::LeftButton, {}, QPoint(10, y));
    EXPECT_EQ(objects[0]->GapX, 6);
    EXPECT_EQ(window.Rows().CurrentRow()->Name, "GapY");
    // GapY of a fresh memo is 1.
    EXPECT_EQ(window.Editor()->text(), "1");

    // A text that is no number: told, and the value stays.
    typeInto(window, "GapX", "five");
    QTest::keyClick(window.Editor(), Qt::Key_Return);
    // The fixture's ui records each message that is shown, so exactly one entry means the bad text
    // was reported once.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "'five' is not a valid integer value");
    EXPECT_EQ(objects[0]->GapX, 6);
    // The editor falls back to the stored value, 6, because the rejected text is not applied.
    EXPECT_EQ(window.Editor()->text(), "6");

    // Editor rows without text are read-only and show their names in parentheses.
    window.SelectRow(window.Rows().IndexOf("Memo"));
    EXPECT_TRUE(window.Editor()->isReadOnly());
    EXPECT_EQ(window.Editor()->text(), "(Memo)");
    EXPECT_EQ(window.Button()->text(), "...");
    window.SelectRow(window.Rows().IndexOf("Name"));
    EXPECT_FALSE(window.Editor()->isReadOnly());
    EXPECT_TRUE(window.Button()->isHidden());
}

TEST_F(PropertyWindowTest, DropDownOffersColoursAndTakesTheClickedOne)
{
    // Only the two objects that will be selected get FillColor 255, so they agree and the list
    // preselects clRed; the third keeps clNone.
    objects[0]->FillColor = 255;
    objects[1]->FillColor = 255;
    TnqDesignerForm form(*report);
    TnqInspForm& window = open(form);
    form.Document().Select(*objects[0]);
    form.Document().Select(*objects[1], true);
    window.SelectRow(window.Rows().IndexOf("FillColor"));
    ASSERT_TRUE(window.Button()->isVisible());
    EXPECT_EQ(window.Button()->arrowType(), Qt::DownArrow);

    window.Button()->click();
    QListWidget* list = window.DropDown();
    ASSERT_TRUE(list->isVisible());
    // The colour list has 42 entries, from clWhite to clInfoBk.
    ASSERT_EQ(list->count(), 42);
    EXPECT_EQ(list->item(0)->text(), "clWhite");
    EXPECT_EQ(list->item(41)->text(), "clInfoBk");
    EXPECT_EQ(list->currentItem()->text(), "clRed");
    // Eight at a time.
    EXPECT_EQ(list->height(), 8 * list->sizeHintForRow(0) + 2 * list->frameWidth());

    QListWidgetItem* lime = list->findItems("clLime", Qt::MatchExactly).value(0);
    ASSERT_NE(lime, nullptr);
    // Scrolling first puts the item's rectangle inside the viewport, so the click lands on it.
    list->scrollToItem(lime);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(lime).center());
    EXPECT_FALSE(list->isVisible());
    // Clicking an item closes the list and writes the colour to every selected object; the test
    // expects clLime to be stored as 65280.
    EXPECT_EQ(objects[0]->FillColor, 65280);
    EXPECT_EQ(objects[1]->FillColor, 65280);
    EXPECT_EQ(objects[2]->FillColor, clNone);
    EXPECT_EQ(window.Editor()->text(), "clLime");

    // A boolean row offers two.
    window.SelectRow(window.Rows().IndexOf("WordWrap"));
    // ShowDropDown fills the same list widget that the button opens, which is why the old list
    // pointer still works.
    window.ShowDropDown();
    EXPECT_EQ(list->count(), 2);
    list->hide();
}

TEST_F(PropertyWindowTest, EditorButtonRunsTheRowsEditorWithTheShownObject)
{
    TnqView* seen = nullptr;
    // The editor records an undo step through RecordChange before it changes Tag, which is what
    // leaves the document modified.
    designerWindows().RegisterPropertyEditor(PropertyEditor::Tag, [&](DesignerContext& c) {
        seen = c.Object;
        c.Document.RecordChange({c.Object});
        c.Object->Tag = "edited";
        return true;
    });
    TnqDesignerForm form(*report);
    TnqInspForm& window = open(form);
    form.Document().Select(*objects[1]);
    window.SelectRow(window.Rows().IndexOf("Tag"));
    ASSERT_TRUE(window.Button()->isEnabled());
    // On a row that has an editor, Enter runs that editor instead of applying text.
    QTest::keyClick(window.Editor(), Qt::Key_Return); // Enter opens the editor too
    EXPECT_EQ(seen, objects[1]);
    EXPECT_EQ(objects[1]->Tag, "edited");
    EXPECT_TRUE(form.Document().Modified());

    // An editor nobody registered is not offered.
    window.SelectRow(window.Rows().IndexOf("Highlight"));
    // Highlight has no registered editor, so its button stays disabled.
    EXPECT_FALSE(window.Button()->isEnabled());
}

TEST_F(PropertyWindowTest, RichTextLinesOpenTheObjectsOwnEditor)
{
    registerRichObject();
    int opened = 0;
    const RichEditorHook previousEditor = installRichEditor([&](platform::RichDocument&) {
        ++opened;
        return true;
    });
    // The add-in class can be created only after registerRichObject has run.
    TnqView* rich = report->CreateObject(report->Pages[0], otAddIn, "TnqRichView");
    ASSERT_NE(rich, nullptr);
    TnqDesignerForm form(*report);
    TnqInspForm& window = open(form);
    form.Document().Select(*rich);
    window.SelectRow(window.Rows().IndexOf("Lines"));
    ASSERT_EQ(window.Editor()->text(), "(Lines)");
    ASSERT_TRUE(window.Button()->isEnabled());
    window.Button()->click();
    EXPECT_EQ(opened, 1);
    // After the rich editor returns true, the click leaves an undo step and marks the document
    // modified.
    EXPECT_TRUE(form.Document().CanUndo());
    EXPECT_TRUE(form.Document().Modified());
    installRichEditor(previousEditor);
    // The registry is cleared so the rich class does not carry over into later tests.
    addInRegistry().clear();
}

TEST_F(PropertyWindowTest, ChooserFollowsSelectionAndPicksObjectsAndPages)
{
    // A second page is added, so the chooser can switch pages.
    report->Pages.Add();
    TnqDesignerForm form(*report);
    TnqInspForm& window = open(form);
    QComboBox* chooser = window.Chooser();
    EXPECT_EQ(chooser->currentText(), "Page1: TnqPage");

    chooser->showPopup();
    // Opening the popup fills the list: five entries, with the third memo at index 2 and the
    // second page at index 4.
    ASSERT_EQ(chooser->count(), 5);
    EXPECT_EQ(chooser->itemText(2), QString::fromStdString(objects[2]->Name));
    EXPECT_EQ(chooser->itemText(4), "Page2");
    // Emitting activated stands in for a user's pick; processEvents lets the queued handling run
    // before the checks.
    emit chooser->activated(2);
    chooser->hidePopup();
    QApplication::processEvents();
    EXPECT_EQ(form.Document().Selected(), std::vector<TnqView*>{objects[2]});
    // Once the popup closes, only the current object's entry stays in the box.
    EXPECT_EQ(chooser->count(), 1);
    EXPECT_EQ(chooser->currentText(), QString::fromStdString(objects[2]->Name) + ": TnqMemoView");

    chooser->showPopup();
    emit chooser->activated(4);
    chooser->hidePopup();
    QApplication::processEvents();
    // Page index 1 is the second page.
    EXPECT_EQ(form.Document().CurrentPageIndex(), 1);
    EXPECT_EQ(chooser->currentText(), "Page2: TnqPage");
}

TEST_F(PropertyWindowTest, F11TogglesItAndTheSettingsKeepVisibilityAndSplit)
{
    {
        // This inner scope destroys the first designer before the second one opens.
        TnqDesignerForm form(*report);
        form.show();
        // Shown with the designer the first time (nothing kept yet).
        TnqInspForm* window = TnqInspForm::Of(form);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        // With nothing kept yet, the split is at 75.
        EXPECT_EQ(window->SplitPos(), 75);

        form.HandleKey(Qt::Key_F11, {});
        EXPECT_FALSE(window->isVisible());
        // Hiding the window with F11 writes isVisible as false and unchecks the menu action.
        EXPECT_FALSE(settings.readBool(kPropertyWindowSection, "isVisible", true));
        EXPECT_FALSE(form.Action(DesignerAction::ObjectViewer)->isChecked());
        form.HandleKey(Qt::Key_F11, {});
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(form.Action(DesignerAction::ObjectViewer)->isChecked());

        // The split moves with the mouse and is kept.
        QWidget* grid = window->Grid();
        // Dragging from the split at x 75 to x 110 moves it, and the new position is written when
        // the button is released.
        QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(75, 5));
        QTest::mouseMove(grid, QPoint(110, 5));
        QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(110, 5));
        EXPECT_EQ(window->SplitPos(), 110);
        EXPECT_EQ(settings.readInt(kPropertyWindowSection, "SplitPos", 0), 110);
        // The editor starts one pixel right of the split: 110 + 1 = 111.
        EXPECT_EQ(window->Editor()->x(), 111);

        // The designer closing hides it without changing what is kept.
        form.close();
        EXPECT_FALSE(window->isVisible());
        // Closing the designer hides the window but leaves the kept value true.
        EXPECT_TRUE(settings.readBool(kPropertyWindowSection, "isVisible", false));
        form.show();
        form.Action(DesignerAction::ObjectViewer)->trigger(); // the menu
        EXPECT_TRUE(window->isVisible());
        // The second trigger hides the window through the menu, so false is kept.
        form.Action(DesignerAction::ObjectViewer)->trigger();
        EXPECT_FALSE(window->isVisible());
    }
    // Closed by the user: the next designer opens without it, with the split kept.
    TnqDesignerForm form(*report);
    form.show();
    // Because false was kept, the new designer creates no window until F11 is pressed.
    EXPECT_EQ(TnqInspForm::Of(form), nullptr);
    TnqInspForm& window = open(form);
    EXPECT_EQ(window.SplitPos(), 110);
    // Showing the window again with F11 in open writes isVisible back to true.
    EXPECT_TRUE(settings.readBool(kPropertyWindowSection, "isVisible", false));
}
