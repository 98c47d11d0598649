// The window of a dialog page over Qt, offscreen: typing into its controls and pressing
// its buttons and keys writes the controls' values and gives the modal result; during a
// build it shows over the progress window and what was typed reaches the report.

#include "engine/build/prepared_pages_sink.h"
#include "engine/build/report_db_dataset.h"
#include "engine/core/date_time.h"
#include "engine/expr/expr_engine.h"
#include "engine/expr/expr_globals.h"
#include "engine/model/addin_registry.h"
#include "engine/model/band_view.h"
#include "engine/model/controls/dialog_controls.h"
#include "engine/model/function_library_registry.h"
#include "engine/model/object_factory.h"
#include "engine/output/qt/dialog_window.h"
#include "engine/output/qt/progress_form.h"
#include "engine/prepared/page_objects.h"
#include "output_fixture.h"
#include "platform/data_source_loader.h"
#include "platform/gbk_codec.h"
#include "platform/qt/qt_fonts.h"
#include "tests/platform/widget_application.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace nq;
using namespace outputtest;

namespace {

// One 300 by 200 dialog page with a GBK caption, made the active page in printing mode, with the
// dialog controls registered into an emptied add-in registry. Each test builds its forms from
// session, which is made over this page.
class DialogWindow : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        // Qt needs a QApplication before any QWidget is made.
        ensureWidgetApplication();
        // The registry is emptied first so that only registerDialogControls supplies classes;
        // TearDown empties it again for the tests that follow.
        addInRegistry().clear();
        registerDialogControls();
        page.PageKind = ptDialog;
        // The caption is stored in GBK, and the first test expects the window title back as UTF-8.
        page.Caption = platform::utf8ToGbk("选择");
        page.Width = 300;
        page.Height = 200;
        engineState().ActivePage = &page;
        engineState().DocumentMode = DocumentModeKind::Printing;
    }
    void TearDown() override
    {
        addInRegistry().clear();
        OutputTest::TearDown();
    }

    template <class Control> Control& add(const char* className, const std::string& name)
    {
        // The static_cast relies on className naming the class of Control.
        auto& c = static_cast<Control&>(page.AddObject(CreateObject(otAddIn, className)));
        c.SetProperty("Name", Variant(name));
        return c;
    }
    template <class Widget> Widget* widget(TnqDialogForm& form, const TnqStdControl& control)
    {
        // A widget of another type casts to null; the EXPECT then names the control at fault.
        auto* w = qobject_cast<Widget*>(form.WidgetOf(control));
        EXPECT_NE(w, nullptr) << control.Name;
        return w;
    }

    // page is declared before session, so members initialise in that order and session is made
    // over a page that already exists.
    TnqPage page;
    TnqDialogSession session{page};
};

TEST_F(DialogWindow, TypingAndChoosingWriteTheControlsValues)
{
    auto& edit = add<TnqEditControl>("TnqEditControl", "Edit1");
    auto& memo = add<TnqMemoControl>("TnqMemoControl", "Memo1");
    auto& check = add<TnqCheckBoxControl>("TnqCheckBoxControl", "CheckBox1");
    auto& radioA = add<TnqRadioButtonControl>("TnqRadioButtonControl", "RadioA");
    auto& radioB = add<TnqRadioButtonControl>("TnqRadioButtonControl", "RadioB");
    auto& list = add<TnqListBoxControl>("TnqListBoxControl", "ListBox1");
    list.Items = {"one", "two"};
    auto& combo = add<TnqComboBoxControl>("TnqComboBoxControl", "ComboBox1");
    combo.Items = {platform::utf8ToGbk("北区;N01"), platform::utf8ToGbk("南区 ; S02 ")};
    combo.Style = csLookup;
    auto& date = add<TnqDateEditControl>("TnqDateEditControl", "DateEdit1");
    radioA.Checked = true;

    TnqDialogForm form(session, nullptr);
    form.show();
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("选择"));
    EXPECT_EQ(widget<QLineEdit>(form, edit)->text(), "Edit1"); // a new edit shows its name

    QLineEdit* line = widget<QLineEdit>(form, edit);
    // A new edit shows its own name, so it is emptied before typing.
    line->clear();
    // Chinese text comes as key events that carry it, as an input method sends it.
    QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, QString::fromUtf8("北区"),
                        Qt::NoModifier);
    // The widget holds Unicode, but the control's Text is stored in GBK.
    EXPECT_EQ(edit.Text, platform::utf8ToGbk("北区"));

    QPlainTextEdit* lines = widget<QPlainTextEdit>(form, memo);
    QTest::keyClicks(lines, "a");
    QTest::keyClick(lines, Qt::Key_Return); // a new line, not the default button
    QTest::keyClicks(lines, "b");
    EXPECT_EQ(memo.Lines, (StringList{"a", "b"}));

    QTest::mouseClick(widget<QCheckBox>(form, check), Qt::LeftButton);
    EXPECT_TRUE(check.Checked);
    QTest::mouseClick(widget<QRadioButton>(form, radioB), Qt::LeftButton);
    EXPECT_TRUE(radioB.Checked);
    EXPECT_FALSE(radioA.Checked);
    // Checking B clears A both in the control and in its widget.
    EXPECT_FALSE(widget<QRadioButton>(form, radioA)->isChecked());

    // This is a change made in code, not a click, yet ItemIndex follows it, so the control tracks
    // the widget's row changes whatever their cause.
    widget<QListWidget>(form, list)->setCurrentRow(1);
    EXPECT_EQ(list.ItemIndex, 1);

    // The lookup style lists the display texts and reads the value, trimmed.
    QComboBox* box = widget<QComboBox>(form, combo);
    ASSERT_EQ(box->count(), 2);
    // An item "南区 ; S02 " shows the text before ';', keeping its trailing space, while Text gives
    // the value after ';', trimmed to "S02".
    EXPECT_EQ(box->itemText(1), QString::fromUtf8("南区 "));
    EXPECT_FALSE(box->isEditable());
    box->setCurrentIndex(1);
    EXPECT_EQ(combo.GetProperty("Text").toText(), "S02");
    // Delete clears the choice of a drop-down list.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Delete);
    // The cleared choice shows as an ItemIndex of -1 and an empty Text.
    EXPECT_EQ(combo.ItemIndex, -1);
    EXPECT_EQ(combo.GetProperty("Text").toText(), "");

    widget<QDateEdit>(form, date)->setDate(QDate(2024, 3, 5));
    // The control stores the date in the engine's serial form from encodeDate.
    EXPECT_EQ(date.Date, encodeDate(2024, 3, 5));

    // A script's change shows at once.
    edit.SetProperty("Text", Variant("set"));
    EXPECT_EQ(line->text(), "set");
    // Enabled is mirrored on the widget just as Text is.
    edit.SetProperty("Enabled", Variant(false));
    EXPECT_FALSE(line->isEnabled());
}

// The window takes the page's caption, border, colour, size and place.
TEST_F(DialogWindow, TheWindowHasThePagesBorderColourBoundsAndPosition)
{
    add<TnqEditControl>("TnqEditControl", "Edit1");
    struct Case {
        uint8_t border, position;
        int32_t color;
        bool sizeable, centred;
    };
    // The first case's colour 0x0000FF, read as 0x00BBGGRR, is pure red. With bsDialog the window
    // is fixed in size and placed at Left and Top. The second case is sizeable and centred, and
    // clBtnFace becomes the application palette's window colour.
    const Case cases[] = {
        {bsDialog, poDesigned, 0x0000FF, false, false},
        {bsSizeable, poScreenCenter, clBtnFace, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.border));
        page.BorderStyle = c.border;
        page.Position = c.position;
        page.Color = c.color;
        page.Left = 30;
        page.Top = 40;
        // A new form is built for each case after the page fields are set.
        TnqDialogForm form(session, nullptr);
        form.show();
        EXPECT_EQ(form.size(), QSize(300, 200));
        EXPECT_EQ(form.minimumSize() != form.maximumSize(), c.sizeable);
        // This is the top-left corner that centres a 300 by 200 window: the centre of the
        // available area less half of each side.
        const QPoint centre =
            QGuiApplication::primaryScreen()->availableGeometry().center() - QPoint(150, 100);
        EXPECT_EQ(form.pos(), c.centred ? centre : QPoint(30, 40));
        if (!c.centred) {
            EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0xFF, 0, 0));
        } else {
            EXPECT_EQ(form.palette().color(QPalette::Window),
                      QApplication::palette().color(QPalette::Window));
        }
    }
}

TEST_F(DialogWindow, ButtonsAndKeysCloseWithTheirModalResults)
{
    auto& ok = add<TnqButtonControl>("TnqButtonControl", "OK");
    ok.SetModalResult(mrOk);
    auto& cancel = add<TnqButtonControl>("TnqButtonControl", "Cancel");
    cancel.SetModalResult(mrCancel);
    auto& other = add<TnqButtonControl>("TnqButtonControl", "Other");
    other.Script = {"x"}; // runs on its click (not compiled: does nothing)
    add<TnqEditControl>("TnqEditControl", "Edit1");

    struct Case {
        const char* how;
        std::function<void(TnqDialogForm&)> act;
        int result;
    };
    // Enter in the edit closes with the OK button's result, and the close box with mrCancel. A
    // button with no result leaves 0 and the window open.
    const Case cases[] = {
        {"OK clicked", [&](TnqDialogForm& f) { QTest::mouseClick(f.WidgetOf(ok), Qt::LeftButton); },
         mrOk},
        {"Cancel clicked",
         [&](TnqDialogForm& f) { QTest::mouseClick(f.WidgetOf(cancel), Qt::LeftButton); },
         mrCancel},
        {"Enter in the edit",
         [&](TnqDialogForm& f) {
             QWidget* edit = f.WidgetOf(*session.FindControl("Edit1"));
             edit->setFocus();
             QTest::keyClick(edit, Qt::Key_Return);
         },
         mrOk},
        {"Esc", [](TnqDialogForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }, mrCancel},
        {"the close box", [](TnqDialogForm& f) { f.close(); }, mrCancel},
        {"a button without a result",
         [&](TnqDialogForm& f) { QTest::mouseClick(f.WidgetOf(other), Qt::LeftButton); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The cases share one session, so the result is reset and no case sees the one left by the
        // case before.
        session.ModalResult = 0;
        TnqDialogForm form(session, nullptr);
        form.show();
        // Key clicks sent to the form, such as Escape, are only handled once it is the active
        // window.
        QApplication::setActiveWindow(&form);
        c.act(form);
        EXPECT_EQ(form.result(), c.result);
        // Any nonzero result closes the window, so it stays visible exactly when the result is 0.
        EXPECT_EQ(form.isVisible(), c.result == 0);
    }
}

TEST_F(DialogWindow, EscWithoutACancelButtonKeepsTheDialogOpen)
{
    add<TnqEditControl>("TnqEditControl", "Edit1");
    TnqDialogForm form(session, nullptr);
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    // With neither an OK nor a Cancel button, Escape and Return both leave the dialog open and the
    // result at 0.
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.result(), 0);
}

// A report built under the progress window shows its dialog page modally; what is typed
// there is what the report page's script reads by name.
TEST_F(DialogWindow, DuringABuildTheDialogShowsAndItsValuesReachTheReport)
{
    // Emptying the function registry and the expression globals before starting the engine means
    // the band's script compiles against fresh globals. It also means Typed can only come from
    // this build.
    functionLibraryRegistry().clear();
    resetExprGlobals();
    StartExpressionEngine();
    // The dialog page is added before the report page, so the build meets it first.
    TnqPage& dialog = report.Pages.Add();
    dialog.PageKind = ptDialog;
    dialog.Width = 250;
    dialog.Height = 120;
    auto& edit =
        static_cast<TnqEditControl&>(dialog.AddObject(CreateObject(otAddIn, "TnqEditControl")));
    edit.SetProperty("Name", Variant("Region"));
    auto& ok =
        static_cast<TnqButtonControl&>(dialog.AddObject(CreateObject(otAddIn, "TnqButtonControl")));
    ok.SetProperty("Name", Variant("OK"));
    ok.SetModalResult(mrOk);
    TnqPage& sheet = report.Pages.Add();
    auto& title = static_cast<TnqBandView&>(sheet.AddObject(std::make_unique<TnqBandView>()));
    title.Name = "Title";
    title.Width = 700;
    title.Height = 40;
    // The script reads the edit by its Name, "Region".
    title.Script = {"Typed := Region.Text"};

    QtDialogPresenter presenter;
    // The scope lives to the end of the test, across BuildPages.
    TnqDialogPresenterScope scope(presenter);
    bool progressHidden = false;
    TnqProgressForm progress;
    // Waits for the dialog page to be the modal window, then types and presses OK.
    std::function<void()> answer = [&] {
        auto* form = dynamic_cast<TnqDialogForm*>(QApplication::activeModalWidget());
        if (!form) {
            QTimer::singleShot(10, answer);
            return;
        }
        // This records whether the progress window was hidden while the dialog was showing.
        progressHidden = !progress.Window()->isVisible();
        // The widgets carry their controls' names as object names, so findChild reaches them by
        // "Region" and "OK".
        auto* line = form->findChild<QLineEdit*>("Region");
        line->clear();
        QTest::keyClicks(line, "West");
        QTest::mouseClick(form->findChild<QPushButton*>("OK"), Qt::LeftButton);
    };
    QTimer::singleShot(0, answer);
    EXPECT_TRUE(BuildPages(report, &progress));
    EXPECT_TRUE(progressHidden);
    EXPECT_EQ(exprGlobals().GlobalVariables.GetVariable("Typed").toText(), "West");
    // Only the report page yields a prepared page; the dialog page adds none.
    EXPECT_EQ(report.PreparedPages->Count(), 1);
}

// The example of a dialog page: a date range and a warehouse from a lookup combo box,
// chosen in its window, filter the list of transfers.
TEST_F(DialogWindow, TheExampleListsTheTransfersOfTheRangeAndWarehouseChosen)
{
    functionLibraryRegistry().clear();
    resetExprGlobals();
    StartExpressionEngine();
    platform::Component owner(nullptr, "Form1");
    // The table is released from its owning pointer and handed to the data set wrapper named
    // nqTransfers.
    auto* table =
        platform::loadDataSource(NQ_SOURCE_DIR "/examples/data/transfers.csv", &owner, "Transfers")
            .release();
    (new TnqDBDataSet(&owner, "nqTransfers"))->SetDataSet(table);
    auto* example = new TnqReport(&owner, "nqReport1");
    ASSERT_TRUE(example->LoadFromFile(NQ_BINARY_DIR "/examples/transfer_filter.nqf"));

    struct Case {
        const char* user;
        std::function<void(TnqDialogForm&)> act;
        std::vector<std::string> documents; // empty: cancelled, nothing built
    };
    // choose returns an action that sets both dates, checks the display text of item 2, picks the
    // warehouse index given and presses Return.
    auto choose = [](QDate from, QDate to, int warehouse) {
        return [=](TnqDialogForm& form) {
            form.findChild<QDateEdit*>("DateFrom")->setDate(from);
            form.findChild<QDateEdit*>("DateTo")->setDate(to);
            auto* box = form.findChild<QComboBox*>("Warehouse");
            EXPECT_EQ(box->itemText(2), QString::fromUtf8("二号仓库"));
            box->setCurrentIndex(warehouse);
            QTest::keyClick(box, Qt::Key_Return); // Enter: the default button, 确定
        };
    };
    const Case cases[] = {
        {"the second warehouse in January",
         choose({2024, 1, 1}, {2024, 1, 31}, 2),
         {"20240102", "20240105"}},
        {"every warehouse in February",
         choose({2024, 2, 1}, {2024, 2, 29}, 0),
         {"20240106", "20240107", "20240108"}},
        {"取消",
         [](TnqDialogForm& form) {
             QTest::mouseClick(form.findChild<QPushButton*>("ButtonCancel"), Qt::LeftButton);
         },
         {}},
    };
    QtDialogPresenter presenter;
    TnqDialogPresenterScope scope(presenter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // This is defined inside the loop, so each case's answer captures that case's c.
        std::function<void()> answer = [&] {
            auto* form = dynamic_cast<TnqDialogForm*>(QApplication::activeModalWidget());
            if (!form) {
                QTimer::singleShot(10, answer);
                return;
            }
            EXPECT_EQ(form->windowTitle(), QString::fromUtf8("调拨单查询"));
            // The page's script focused the warehouse as the window activated.
            EXPECT_EQ(form->focusWidget(), form->findChild<QComboBox*>("Warehouse"));
            c.act(*form);
        };
        QTimer::singleShot(0, answer);
        TnqProgressForm progress;
        // BuildPages must return true exactly when the case expects documents; Cancel ends the
        // build with false.
        EXPECT_EQ(BuildPages(*example, &progress), !c.documents.empty());
        std::vector<std::string> documents;
        TnqEMFPages& pages = preparedPages(*example);
        // Each prepared page's object stream is read object by object, and the first memo line of
        // every object named "No" is kept as the document number.
        for (int i = 0; i < pages.Count(); ++i) {
            PageObjectReader reader(pages[i].ObjectStream.data());
            while (!reader.atEnd()) {
                std::unique_ptr<TnqView> view = reader.next();
                if (view->Name != "No" || view->Memo.empty())
                    continue;
                std::string line = view->Memo[0];
                std::erase(line, '\x01'); // the paragraph mark of wrapped lines
                documents.push_back(line);
            }
        }
        // The documents must match in order as well as content.
        EXPECT_EQ(documents, c.documents);
    }
}

} // namespace
