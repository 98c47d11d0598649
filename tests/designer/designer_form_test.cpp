// The designer's windows offscreen: inserting, moving, resizing, aligning, undoing and
// saving through the surface and the toolbars, compared through the saved template's
// JSON form; the question on leaving; editing a built page from the preview; the
// toolbars' places; files in folders with Chinese names.

#include "designer/designer_files.h"
#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_windows.h"
#include "designer/edit_prepared_page.h"
#include "designer_window_fixture.h"
#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/model/memo_view.h"
#include "engine/model/report.h"
#include "engine/output/qt/preview_form.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/page_objects.h"
#include "engine/prepared/prepared_report.h"
#include "engine/printer/printer_model.h"
#include "platform/gbk_codec.h"
#include "platform/measuring_canvas.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_ui.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "tools/nqreport/json.h"
#include "tools/nqreport/template_command.h"
#include "tools/nqreport/template_json.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace nq;
namespace fs = std::filesystem;

namespace {

// Finds a toolbar action by its tooltip text; when none matches, it records a test failure and
// returns null.
QAction* toolAction(TnqDesignerForm& form, const char* bar, const char* hint)
{
    for (QAction* a : form.ToolBar(bar)->actions()) {
        if (a->toolTip() == QString::fromUtf8(hint))
            return a;
    }
    ADD_FAILURE() << "no tool " << hint;
    return nullptr;
}

class DesignerFormTest : public DesignerWindowTest {
protected:
    // Before any form exists, the settings turn off editing after insert, so inserting opens no
    // editor, and set the 8-unit grid that the geometry expectations below rely on.
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        folder = fs::temp_directory_path() / ("designer_form_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        settings.writeBool(kDesignerSection, "EditAfterInsert", false);
        settings.writeInt(kDesignerSection, "GridSize", 8);
        report = std::make_unique<TnqReport>();
        report->Pages.Add();
    }
    void TearDown() override
    {
        report.reset();
        fs::remove_all(folder);
        DesignerWindowTest::TearDown();
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }

    // The real file dialogs and message boxes in place of the scripted ones, for as long
    // as a test that drives them holds this.
    struct WindowedUi {
        platform::QtUi windowed;
        platform::Services previous;
        // Swaps only the ui service for a real Qt one and keeps the whole previous set to restore
        // on destruction; copying is deleted so the restore runs once.
        WindowedUi()
        {
            platform::Services services = platform::installedServices();
            services.ui = &windowed;
            previous = platform::installServices(services);
        }
        ~WindowedUi() { platform::installServices(previous); }
        WindowedUi(const WindowedUi&) = delete;
        WindowedUi& operator=(const WindowedUi&) = delete;
    };

    // The objects of a saved template as its JSON form lists them: name and geometry.
    std::vector<std::string> savedObjects(const std::string& file)
    {
        // Loads the file into a fresh report and, from its JSON form, builds one line per object:
        // its name followed by its rect values, for example "Memo1 112 48 120 18".
        TnqReport saved;
        nqreport::loadTemplateFile(saved, file);
        const nqreport::Json json = nqreport::templateToJson(saved);
        std::vector<std::string> out;
        for (const nqreport::Json& page : json.find("pages")->asArray("pages")) {
            for (const nqreport::Json& o : page.find("objects")->asArray("objects")) {
                std::string line = o.find("name")->asString("name");
                for (const nqreport::Json& value : o.find("rect")->asArray("rect"))
                    line += " " + std::to_string(value.asInteger("rect"));
                out.push_back(line);
            }
        }
        return out;
    }

    fs::path folder;
    std::unique_ptr<TnqReport> report;
};

} // namespace

TEST_F(DesignerFormTest, InsertMoveResizeAlignUndoAndSave)
{
    TnqDesignerForm form(*report);
    form.show();
    QWidget* page = form.Page();
    // Grid alignment is on in the form, so every placement below snaps to the 8-unit grid.
    ASSERT_TRUE(form.Document().Options.GridAlign);

    // A click with the text tool, then a frame drawn with it.
    toolAction(form, "Objects", "插入矩形对象")->trigger();
    // A plain click inserts a default-size object at the snapped point: (100, 50) snaps down to
    // (96, 48), and the object is 96 by 18.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(100, 50));
    toolAction(form, "Objects", "插入矩形对象")->trigger();
    // A drawn frame snaps both corners: (200, 100)-(300, 130) becomes 200,96 to 296,128, so the
    // object is 96 by 32.
    QTest::mousePress(page, Qt::LeftButton, {}, QPoint(200, 100));
    QTest::mouseMove(page, QPoint(300, 130));
    QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(300, 130));
    ASSERT_EQ(report->Pages[0].Objects.size(), 2u);
    TnqView& first = *report->Pages[0].Objects[0];
    TnqView& second = *report->Pages[0].Objects[1];
    EXPECT_EQ((std::array{first.Left, first.Top, first.Width, first.Height}),
              (std::array{96, 48, 96, 18}));
    EXPECT_EQ((std::array{second.Left, second.Top, second.Width, second.Height}),
              (std::array{200, 96, 96, 32}));

    // Back to the arrow: drag the first by 17 pixels (two grid steps), then widen it by
    // its right edge.
    EXPECT_EQ(form.Surface().Tool.Kind, ToolKind::Select);
    // Pressing inside the first object and moving 17 pixels right gives 96 + 17 = 113, which snaps
    // to 112; the drag also makes it the current object.
    QTest::mousePress(page, Qt::LeftButton, {}, QPoint(110, 55));
    QTest::mouseMove(page, QPoint(127, 55));
    QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(127, 55));
    EXPECT_EQ(first.Left, 112);
    EXPECT_EQ(form.Document().CurrentObject(), &first);
    // The first object's right edge is now at 112 + 96 = 208; dragging that edge 24 pixels to 232
    // widens the object to 120 and leaves Left at 112.
    QTest::mousePress(page, Qt::LeftButton, {}, QPoint(208, 57));
    QTest::mouseMove(page, QPoint(232, 57));
    QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(232, 57));
    EXPECT_EQ(first.Left, 112);
    EXPECT_EQ(first.Width, 120);
    EXPECT_EQ(form.StatusText().left(8), QString("112; 48 "));

    // Both selected, tops aligned on the first; undone, then redone.
    QTest::mouseClick(page, Qt::LeftButton, Qt::ShiftModifier, QPoint(250, 110));
    ASSERT_EQ(form.Document().SelectionCount(), 2);
    // Aligning tops moves the second object up to the first's top of 48; one undo restores 96 and
    // redo applies 48 again.
    toolAction(form, "Alignment", "顶端对齐")->trigger();
    EXPECT_EQ(second.Top, 48);
    form.Action(DesignerAction::Undo)->trigger();
    EXPECT_EQ(report->Pages[0].Objects[1]->Top, 96);
    form.Action(DesignerAction::Redo)->trigger();
    EXPECT_EQ(report->Pages[0].Objects[1]->Top, 48);

    // The scripted file answer is queued before Save because an untitled template goes through
    // save-as.
    ui.fileAnswers.push_back(path("made.nqf"));
    form.Action(DesignerAction::Save)->trigger(); // untitled: saved as
    EXPECT_EQ(savedObjects(path("made.nqf")),
              (std::vector<std::string>{"Memo1 112 48 120 18", "Memo2 200 48 96 32"}));
    EXPECT_FALSE(form.Document().Modified());
    EXPECT_TRUE(form.windowTitle().endsWith(QString::fromStdString(path("made.nqf"))));

    // Undo all the way: the template saved again holds the two objects as inserted.
    while (form.Document().Undo()) {
    }
    // Undoing past every step removes both insertions; the two redos then bring back only the
    // inserts, so the saved rects are the geometry the objects were inserted with.
    EXPECT_EQ(report->Pages[0].Objects.size(), 0u);
    form.Action(DesignerAction::Redo)->trigger();
    form.Action(DesignerAction::Redo)->trigger();
    form.Action(DesignerAction::Save)->trigger();
    EXPECT_EQ(savedObjects(path("made.nqf")),
              (std::vector<std::string>{"Memo1 96 48 96 18", "Memo2 200 96 96 32"}));
}

TEST_F(DesignerFormTest, KeysMoveResizeStyleAndDelete)
{
    TnqView* v = report->CreateObject(report->Pages[0], otMemo);
    v->Left = 40;
    v->Top = 40;
    v->Width = 80;
    v->Height = 20;
    TnqDesignerForm form(*report);
    form.show();
    QWidget* page = form.Page();
    // A click inside the 40,40 object of 80 by 20 selects it.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(50, 50));
    ASSERT_EQ(form.Document().SelectionCount(), 1);
    // Ctrl+arrow moves by one unit and Shift+arrow grows by one unit, off the grid; the Ctrl
    // letter and digit keys give bold, a frame width of 3 and frame type 15.
    QTest::keyClick(page, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(page, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(page, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(page, Qt::Key_3, Qt::ControlModifier);
    QTest::keyClick(page, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(v->Left, 41);
    EXPECT_EQ(v->Height, 21);
    EXPECT_EQ(static_cast<TnqMemoView*>(v)->Font.Style, fsBold);
    EXPECT_EQ(v->FrameWidth, 3.0f);
    EXPECT_EQ(v->FrameTyp, 15);
    // Delete removes the object, and undo brings it back with its frame type, so the style change
    // survives the round trip.
    QTest::keyClick(page, Qt::Key_Delete);
    EXPECT_TRUE(report->Pages[0].Objects.empty());
    form.Action(DesignerAction::Undo)->trigger();
    ASSERT_EQ(report->Pages[0].Objects.size(), 1u);
    EXPECT_EQ(report->Pages[0].Objects[0]->FrameTyp, 15);
}

TEST_F(DesignerFormTest, EnterDoubleClickAndTheRightButtonReachTheObject)
{
    TnqView* first = report->CreateObject(report->Pages[0], otMemo);
    TnqView* second = report->CreateObject(report->Pages[0], otMemo);
    for (auto [v, left] : {std::pair{first, 40}, std::pair{second, 200}}) {
        v->Left = left;
        v->Top = 40;
        v->Width = 80;
        v->Height = 20;
    }
    designerWindows().Clear();
    std::vector<std::pair<std::string, TnqView*>> opened;
    designerWindows().RegisterObjectEditor("TnqMemoView", [&](DesignerContext& c) {
        opened.emplace_back("editor", c.Object);
        return false;
    });
    designerWindows().RegisterWindow(DesignerWindow::TextEditor, [&](DesignerContext& c) {
        opened.emplace_back("text", c.Object);
        return false;
    });
    TnqDesignerForm form(*report);
    form.show();
    QWidget* page = form.Page();
    // The single click only selects; the double click and Return open the object editor, and
    // Ctrl+Return opens the text editor, in that order.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseDClick(page, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::keyClick(page, Qt::Key_Return);
    QTest::keyClick(page, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, TnqView*>>{
                          {"editor", first}, {"editor", first}, {"text", first}}));

    // The right button selects what it is over and offers the edit commands there.
    QStringList offered;
    // The right-button press runs the popup menu's own event loop, so this zero-delay timer fires
    // inside it, records the offered commands and closes the menu to let the press return.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                offered << a->text();
            menu->close();
        }
    });
    QTest::mousePress(page, Qt::RightButton, {}, QPoint(210, 50));
    EXPECT_EQ(form.Document().CurrentObject(), second);
    EXPECT_EQ(form.Document().SelectionCount(), 1);
    EXPECT_TRUE(offered.contains(u("剪切(&U)")) && offered.contains(u("编辑(&E)...")))
        << offered.join(",").toStdString();
    designerWindows().Clear();
}

TEST_F(DesignerFormTest, LeavingAModifiedTemplateAsksFirst)
{
    auto form = std::make_unique<TnqDesignerForm>(*report);
    form->show();
    form->Document().Select(*report->CreateObject(report->Pages[0], otMemo));
    // Nudging the new object marks the document modified, which is what makes closing ask.
    form->Document().Nudge(Direction::Down, false);

    // Cancel keeps the window open; the question is shown once, with yes, no and cancel buttons
    // and the untitled name in it.
    ui.messageAnswers.push_back(platform::MessageResult::Cancel);
    form->close();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, saveChangesQuestion("Untitled"));
    EXPECT_EQ(ui.messages[0].caption, platform::utf8ToGbk("确认"));
    EXPECT_EQ(ui.messages[0].buttons, platform::MessageButtons::YesNoCancel);

    // Yes saves first; as the template is untitled, the queued name is used as it is, since its
    // last extension is already .nqf, and then the window closes.
    ui.messageAnswers.push_back(platform::MessageResult::Yes);
    ui.fileAnswers.push_back(path("kept.nqt.nqf"));
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(fs::exists(path("kept.nqt.nqf")));
    // The toolbars' places and the designer settings went to the settings store.
    EXPECT_EQ(settings.readString("ToolBar\\Alignment", "DockName"), "BottomDock");
    EXPECT_EQ(settings.readString(kDesignerSection, "GridSize"), "8");
}

TEST_F(DesignerFormTest, PagesAreAddedAndDeletedAfterTheQuestion)
{
    TnqDesignerForm form(*report);
    form.show();
    // With a single page, deleting a page is disabled.
    EXPECT_FALSE(form.Action(DesignerAction::DeletePage)->isEnabled());
    // Adding a page also adds a tab and switches to it.
    form.Action(DesignerAction::AddPage)->trigger();
    EXPECT_EQ(report->Pages.Count(), 2);
    EXPECT_EQ(form.Tabs()->count(), 2);
    EXPECT_EQ(form.Tabs()->currentIndex(), 1);
    // Answering No to the question leaves both pages, and answering Yes deletes one.
    ui.messageAnswers.push_back(platform::MessageResult::No);
    form.Action(DesignerAction::DeletePage)->trigger();
    EXPECT_EQ(report->Pages.Count(), 2);
    ui.messageAnswers.push_back(platform::MessageResult::Yes);
    form.Action(DesignerAction::DeletePage)->trigger();
    EXPECT_EQ(report->Pages.Count(), 1);
    EXPECT_EQ(ui.messages.back().text, platform::utf8ToGbk("删除该页吗?"));
    EXPECT_EQ(ui.messages.back().caption, platform::utf8ToGbk("确认"));
}

namespace {

// A report whose one built page holds one text object, as page formation writes it.
void addBuiltPage(TnqReport& report)
{
    TnqPage& page = report.Pages[0];
    TnqView* v = report.CreateObject(page, otMemo);
    v->Left = 20;
    v->Top = 30;
    v->Width = 100;
    v->Height = 18;
    v->Memo = {"built"};
    // A prepared page is added for the template page, and the object is written into its record
    // stream.
    TnqEMFPages& pages = preparedPages(report);
    TnqPreparedPage& prepared = pages.Add(page);
    writePrintingRecord(*v, prepared.ObjectStream);
}

// Runs `edit` on the designer EditPreparedPage opens, then closes it.
void editBuiltPage(TnqReport& report, std::function<void(TnqDesignerForm&)> edit)
{
    // EditPreparedPage does not return until its designer closes, so the edit is scheduled on a
    // zero-delay timer that runs inside that loop; ASSERT_NE there returns only from the lambda.
    QTimer::singleShot(0, [edit] {
        TnqDesignerForm* designer = activeDesigner();
        ASSERT_NE(designer, nullptr);
        edit(*designer);
        designer->close();
    });
    EditPreparedPage(report, 0);
}

} // namespace

TEST_F(DesignerFormTest, EditingABuiltPageKeepsTheTemplateAndAsksToKeepChanges)
{
    addBuiltPage(*report);
    // The template's bytes and the page's records are captured to show that editing changes
    // neither unless asked to.
    ByteWriter templateBefore;
    report->SaveToStream(templateBefore);
    TnqEMFPages& pages = preparedPages(*report);
    const std::string recordsBefore = pages.Item(0).ObjectStream.data();

    bool checked = false;
    editBuiltPage(*report, [&](TnqDesignerForm& designer) {
        // The designer for a built page disables adding pages and preview, and hides two of the
        // insert tools.
        EXPECT_EQ(designer.windowTitle(), QString::fromUtf8("设计器 - Untitled"));
        EXPECT_FALSE(designer.Action(DesignerAction::AddPage)->isEnabled());
        EXPECT_FALSE(designer.Action(DesignerAction::Preview)->isEnabled());
        EXPECT_FALSE(toolAction(designer, "Objects", "插入 band")->isVisible());
        EXPECT_FALSE(toolAction(designer, "Objects", "插入子报表")->isVisible());
        TnqPage& page = designer.Document().CurrentPage();
        ASSERT_EQ(page.Objects.size(), 1u);
        EXPECT_EQ(page.Objects[0]->Memo, StringList{"built"});
        designer.Document().Select(*page.Objects[0]);
        designer.Document().Nudge(Direction::Right, false);
        checked = true;
    });
    // checked shows that the edit really ran inside the designer before the checks below.
    ASSERT_TRUE(checked);
    // With no answer queued for the save question, the records and the template stay as they were,
    // and no unpacked copy is left on the page.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, platform::utf8ToGbk("保存变动?"));
    EXPECT_EQ(pages.Item(0).ObjectStream.data(), recordsBefore); // answered No
    EXPECT_EQ(pages.Item(0).Unpacked, nullptr);
    ByteWriter templateAfter;
    report->SaveToStream(templateAfter);
    EXPECT_EQ(templateAfter.data(), templateBefore.data());

    // Answering Yes rewrites the page's records: the object read back from them is one unit right
    // of 20, while the template is still unchanged.
    ui.messageAnswers.push_back(platform::MessageResult::Yes);
    editBuiltPage(*report, [](TnqDesignerForm& designer) {
        TnqPage& page = designer.Document().CurrentPage();
        designer.Document().Select(*page.Objects[0]);
        designer.Document().Nudge(Direction::Right, false);
    });
    EXPECT_NE(pages.Item(0).ObjectStream.data(), recordsBefore);
    PageObjectReader reader(pages.Item(0).ObjectStream.data());
    const std::unique_ptr<TnqView> moved = reader.next();
    EXPECT_EQ(moved->Left, 21);
    EXPECT_EQ(moved->Memo, StringList{"built"});
    ByteWriter templateAgain;
    report->SaveToStream(templateAgain);
    EXPECT_EQ(templateAgain.data(), templateBefore.data());

    // Unchanged: no question at all.
    const size_t asked = ui.messages.size();
    editBuiltPage(*report, [](TnqDesignerForm&) {});
    EXPECT_EQ(ui.messages.size(), asked);
}

TEST_F(DesignerFormTest, ToolBarsComeBackDockedOrFloatingWhereTheyWereLeft)
{
    QPoint floatedAt;
    QSize floatedSize;
    {
        TnqDesignerForm form(*report);
        form.show();
        QToolBar* align = form.ToolBar("Alignment");
        ASSERT_FALSE(align->isFloating());
        // Floated as a drag out of the dock leaves it: a window of its own.
        align->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        align->adjustSize();
        align->move(120, 140);
        align->show();
        // The bar's place and size are kept to compare with what the next form restores.
        floatedAt = align->pos();
        floatedSize = align->size();
        // Text is docked at the right instead, so its dock name must be stored as well.
        form.addToolBar(Qt::RightToolBarArea, form.ToolBar("Text"));
        // Closing the form writes the toolbar places to the settings store.
        form.close();
    }
    // A floating bar is stored with isFloat and its X position, and a docked one with its dock
    // name and isFloat false.
    EXPECT_TRUE(settings.readBool("ToolBar\\Alignment", "isFloat", false));
    EXPECT_EQ(settings.readInt("ToolBar\\Alignment", "XPosition", 0), floatedAt.x());
    EXPECT_EQ(settings.readString("ToolBar\\Text", "DockName"), "RightDock");
    EXPECT_FALSE(settings.readBool("ToolBar\\Text", "isFloat", true));

    {
        TnqDesignerForm form(*report);
        form.show();
        QToolBar* align = form.ToolBar("Alignment");
        // The second form restores Alignment floating with exactly the same geometry, and Text in
        // the right area.
        EXPECT_TRUE(align->isFloating());
        EXPECT_TRUE(align->isVisible());
        EXPECT_EQ(align->geometry(), QRect(floatedAt, floatedSize));
        EXPECT_EQ(form.toolBarArea(form.ToolBar("Text")), Qt::RightToolBarArea);
        EXPECT_FALSE(form.ToolBar("Text")->isFloating());
        EXPECT_FALSE(form.ToolBar("Standard")->isFloating());
        form.close();
    }
    // Closing again writes the same X position, so a restored place survives another round.
    EXPECT_EQ(settings.readInt("ToolBar\\Alignment", "XPosition", 0), floatedAt.x());

    // A floating place off the screen (another monitor, an edited store) comes back on it.
    settings.writeInt("ToolBar\\Alignment", "XPosition", -5000);
    // With the stored place far off screen, the bar must come back inside the screen's available
    // area.
    settings.writeInt("ToolBar\\Alignment", "YPosition", 90000);
    TnqDesignerForm form(*report);
    form.show();
    QToolBar* align = form.ToolBar("Alignment");
    ASSERT_TRUE(align->isFloating());
    EXPECT_TRUE(form.screen()->availableGeometry().contains(align->geometry()));
}

TEST_F(DesignerFormTest, ChineseFolderAndFileNamesWorkFromTheDialogs)
{
    // The dialogs answer in GBK, as every text the designer is given.
    const fs::path chinese = folder / fs::u8path("模板");
    fs::create_directories(chinese);
    // named is the folder in GBK. gbkIn builds the GBK names the dialogs return, and fsIn builds
    // the same paths as the file system sees them, so each check pairs one with the other.
    const std::string named = platform::utf8ToGbk(chinese.string());
    auto gbkIn = [&](const char* utf8) { return named + "/" + platform::utf8ToGbk(utf8); };
    auto fsIn = [&](const char* utf8) { return (chinese / fs::u8path(utf8)).string(); };

    TnqView* v = report->CreateObject(report->Pages[0], otMemo);
    v->Left = 16;
    v->Top = 24;
    v->Width = 96;
    v->Height = 18;
    v->Memo = {platform::utf8ToGbk("调拨单")};
    report->Dictionary.Variables = {{" Group", ""}, {"Amount", "2"}};
    TnqDesignerForm form(*report);
    // The gallery question is answered with a fixed description and no icon, so saving an entry
    // asks nothing.
    form.AskGalleryEntry = [] {
        return std::optional{
            std::pair{StringList{platform::utf8ToGbk("调拨单样板")}, std::optional<std::string>{}}};
    };
    form.show();

    // Save on an untitled template saves as; the extension comes from the entry.
    ui.fileAnswers.push_back(gbkIn("调拨单"));
    form.Action(DesignerAction::Save)->trigger();
    ASSERT_TRUE(fs::exists(fsIn("调拨单.nqf")));
    EXPECT_EQ(form.FileName(), gbkIn("调拨单.nqf"));
    EXPECT_TRUE(form.windowTitle().endsWith(u("模板/调拨单.nqf")));
    // Moving the object right by one and saving again writes Left 17 over the same file.
    form.Document().Select(*v);
    form.Document().Nudge(Direction::Right, false);
    form.Action(DesignerAction::Save)->trigger();
    EXPECT_EQ(savedObjects(fsIn("调拨单.nqf")), (std::vector<std::string>{"Memo1 17 24 96 18"}));

    // Saving as a dictionary and as a gallery entry writes those files, but the form's name stays
    // on the template.
    ASSERT_TRUE(form.SaveFileAs(gbkIn("字典.nqd")));
    ASSERT_TRUE(form.SaveFileAs(gbkIn("调拨单样板.nqt")));
    EXPECT_TRUE(fs::exists(fsIn("字典.nqd")));
    EXPECT_TRUE(fs::exists(fsIn("调拨单样板.nqt")));
    EXPECT_EQ(form.FileName(), gbkIn("调拨单.nqf")); // entries and dictionaries are copies

    // Opened again through the dialog, with the dictionary loaded into it.
    form.NewReport();
    ASSERT_EQ(form.FileName(), "Untitled");
    ui.fileAnswers.push_back(gbkIn("调拨单.nqf"));
    form.Action(DesignerAction::Open)->trigger();
    EXPECT_EQ(form.FileName(), gbkIn("调拨单.nqf"));
    ASSERT_EQ(report->Pages[0].Objects.size(), 1u);
    EXPECT_EQ(report->Pages[0].Objects[0]->Left, 17);
    // The variables are emptied so that the two checked afterwards can only have come from the
    // dictionary file opened into the current report.
    report->Dictionary.Variables.clear();
    ui.fileAnswers.push_back(gbkIn("字典.nqd"));
    form.Action(DesignerAction::Open)->trigger();
    EXPECT_EQ(report->Dictionary.Variables.size(), 2u);
    // Clearing the modified flag keeps New from asking to save first.
    form.Document().SetModified(false);

    // The gallery lists the entries beside the template being designed.
    EXPECT_EQ(form.GalleryFolder(), named);
    QString listed;
    // New shows the gallery modally; the timer picks the one listed entry and accepts it, or
    // rejects the dialog if the list does not hold exactly one entry, so the test never blocks.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>();
        if (list && list->count() == 1) {
            listed = list->item(0)->text();
            list->setCurrentRow(0);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    form.Action(DesignerAction::New)->trigger();
    EXPECT_EQ(listed, u("调拨单样板"));
    // Choosing an entry loads its template as a new untitled report that holds the saved object.
    EXPECT_EQ(form.FileName(), "Untitled");
    ASSERT_EQ(report->Pages[0].Objects.size(), 1u);
    EXPECT_EQ(report->Pages[0].Objects[0]->Memo, StringList{platform::utf8ToGbk("调拨单")});

    // The preview of the template opened from there builds its page.
    form.OpenFile(gbkIn("调拨单.nqf"));
    int previewed = -1;
    // The preview may take a while to appear, so this checks every 10 ms, up to 200 times, records
    // how many pages were built and closes the preview; previewed stays -1 if it never appears.
    std::function<void(int)> closePreview = [&](int tries) {
        QTimer::singleShot(10, [&, tries] {
            if (auto* preview = dynamic_cast<TnqPreviewForm*>(QApplication::activeModalWidget())) {
                previewed = preview->Pages() ? preview->Pages()->Count() : 0;
                preview->ClosePreview();
            } else if (tries > 0) {
                closePreview(tries - 1);
            }
        });
    };
    closePreview(200);
    form.Action(DesignerAction::Preview)->trigger();
    EXPECT_EQ(previewed, 1);
    // No message may have been shown along the way; the first one is printed only when this check
    // fails.
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
}

TEST_F(DesignerFormTest, SaveAsWritesTheKindOfTheEntryChosenForABareName)
{
    // This test drives the real Qt file dialog, so the real ui is installed for the length of the
    // test.
    const WindowedUi windowed;
    TnqDesignerForm form(*report);
    form.AskGalleryEntry = [] {
        return std::optional{std::pair{StringList{"sheet"}, std::optional<std::string>{}}};
    };
    form.show();
    QStringList entries;
    // The filter combo and the name field are found by their Qt object names; without them the
    // dialog is rejected so the test does not block.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* types = dialog ? dialog->findChild<QComboBox*>("fileTypeCombo") : nullptr;
        auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (!types || !name) {
            ADD_FAILURE() << "no file dialog";
            if (auto* other = qobject_cast<QDialog*>(modal))
                other->reject();
            return;
        }
        entries = dialog->nameFilters();
        dialog->setDirectory(QString::fromStdString(folder.string()));
        // The user picks the second entry and types a name without an extension.
        QTest::keyClick(types, Qt::Key_Down);
        name->setText("sheet");
        static_cast<QDialog*>(dialog)->accept(); // as "保存" does
    });
    EXPECT_TRUE(form.SaveFileAs());
    // The second filter is the gallery entry kind, so the bare name gets .nqt and no .nqf file is
    // written.
    EXPECT_EQ(entries.value(1), u("Nequor 模版 (*.nqt)"));
    EXPECT_TRUE(fs::exists(path("sheet.nqt")));
    EXPECT_FALSE(fs::exists(path("sheet.nqf")));
    EXPECT_EQ(form.FileName(), "Untitled"); // an entry is a copy
}

TEST_F(DesignerFormTest, SaveAsWritesNothingUnderANameGbkCannotHold)
{
    const WindowedUi windowed;
    TnqDesignerForm form(*report);
    form.show();
    QString said;
    int dialogs = 0;
    // The user types a Hangul name, is told it cannot be used, and gives up.
    std::function<void(int)> answer = [&](int tries) {
        QTimer::singleShot(10, [&, tries] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                said = box->text();
                box->accept();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                if (++dialogs == 1) {
                    dialog->setDirectory(QString::fromStdString(folder.string()));
                    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(u("보고서"));
                    static_cast<QDialog*>(dialog)->accept();
                } else {
                    dialog->reject();
                    return;
                }
            }
            if (tries > 0)
                answer(tries - 1);
            else if (auto* stuck = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                stuck->reject();
        });
    };
    // Each tick handles whatever modal window is up: a message box is read and accepted, the first
    // file dialog gets the Hangul name, and the second is rejected, which ends the loop. After 300
    // tries, any dialog still up is rejected.
    answer(300);
    // SaveFileAs returns false because the second dialog was cancelled, and two dialogs appeared:
    // the first answer was refused, not saved.
    EXPECT_FALSE(form.SaveFileAs());
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(said.startsWith(u("文件名中有不能使用的字符: "))) << said.toStdString();
    EXPECT_TRUE(fs::is_empty(folder)); // no "?.nqf" beside it
    EXPECT_EQ(form.FileName(), "Untitled");
}

TEST_F(DesignerFormTest, TheGalleryOffersNoEntryItCouldOnlyReadUnderAnotherName)
{
    TnqDesignerForm form(*report);
    const auto describedAs = [&](const char* description) {
        form.AskGalleryEntry = [description] {
            return std::optional{std::pair{StringList{platform::utf8ToGbk(description)},
                                           std::optional<std::string>{}}};
        };
    };
    describedAs("问号样板");
    // The first entry is saved under a name of question marks; the second is saved under a plain
    // name and then renamed on disk to a Hangul name.
    ASSERT_TRUE(form.SaveFileAs(path("???.nqt")));
    describedAs("韩文样板");
    ASSERT_TRUE(form.SaveFileAs(path("hangul.nqt")));
    // In GBK the Hangul name reads "???.nqt": the other entry's name.
    fs::rename(folder / "hangul.nqt", folder / fs::u8path("보고서.nqt"));
    // The gallery is pointed at the test folder; New then opens it, and the timer reads its list
    // and rejects the dialog.
    form.SetTemplateFolder(folder.string());
    QStringList listed;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (auto* list = dialog->findChild<QListWidget*>())
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
        dialog->reject();
    });
    form.Action(DesignerAction::New)->trigger();
    // Only the entry whose name reads back as itself is listed; the Hangul one, which would be
    // read as the other file, is left out.
    EXPECT_EQ(listed, QStringList{u("问号样板")});
}

TEST_F(DesignerFormTest, ThePagePaintsGridPrintBoundsColumnsAndMarks)
{
    TnqPage& page = report->Pages[0];
    // Margins of 36 and two columns with a gap of 20 give the print bounds and column frames
    // checked below.
    page.Margins = {36, 36, 36, 36};
    page.Columns = 2;
    page.ColumnGap = 20;
    TnqView* v = report->CreateObject(page, otMemo);
    v->Left = 101;
    v->Top = 301;
    v->Width = 80;
    v->Height = 40;
    TnqDesignerForm form(*report);
    form.show();
    // Grabs the page widget as an image; the checks use object units directly as pixel positions.
    auto shown = [&] { return form.Page()->grab().toImage(); };
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255), grey = qRgb(128, 128, 128);

    QImage image = shown();
    // The 8-unit grid: a dot at every multiple of 8, paper between.
    for (const QPoint p : {QPoint(400, 600), QPoint(408, 608), QPoint(600, 704)}) {
        EXPECT_EQ(image.pixel(p), black) << p.x() << "," << p.y();
        EXPECT_EQ(image.pixel(p + QPoint(3, 3)), white) << p.x() << "," << p.y();
    }
    // The print bounds, and the two page columns as dotted frames.
    const int left = page.leftMargin(), right = page.rightEdge();
    // Each column is half of the printable width less the gap. The divider at left + column must
    // be dotted: more than 3, but fewer than all 20, of the sampled pixels are grey.
    const int column = (right - left - page.ColumnGap) / 2;
    EXPECT_EQ(image.pixel(left, 501), grey);
    EXPECT_EQ(image.pixel(right, 501), grey);
    EXPECT_EQ(image.pixel(101, page.topMargin()), grey);
    int dotted = 0;
    for (int y = 500; y < 520; ++y)
        dotted += image.pixel(left + column, y) == grey;
    EXPECT_GT(dotted, 3);
    EXPECT_LT(dotted, 20);
    // The selected object's marks invert what lies under them.
    EXPECT_EQ(image.pixel(v->Left + v->Width + 1, v->Top + v->Height + 1), white);
    form.Document().Select(*v);
    image = shown();
    EXPECT_EQ(image.pixel(v->Left + v->Width + 1, v->Top + v->Height + 1), black);
    EXPECT_EQ(image.pixel(v->Left + v->Width / 2 + 1, v->Top - 1), black); // an edge middle

    // Ctrl+G turns the grid off, so the former dot at 400,600 becomes white paper.
    form.HandleKey(Qt::Key_G, Qt::ControlModifier); // grid off
    EXPECT_EQ(shown().pixel(400, 600), white);
}
