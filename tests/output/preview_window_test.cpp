/*
 * Drives the Qt preview window, its embedded form, the progress window and the print dialog
 * through real widgets and synthetic clicks, keys and wheel events. The PreviewWindow fixture
 * installs an in-memory printer system with one A4 printer and restarts the printer model over it.
 * The scripted Ui answers file and message prompts from queues and records each message it shows.
 * Each test opens a TnqPreviewForm over the fixture's report and acts on it. It then reads back
 * the shared preview state, the checks on buttons and menu items, the scroll bars, the report's
 * pages and the stored settings.
 */
#include "engine/build/prepared_pages_sink.h"
#include "engine/core/binary_stream.h"
#include "engine/core/string_table.h"
#include "engine/expr/expr_engine.h"
#include "engine/expr/expr_globals.h"
#include "engine/model/band_view.h"
#include "engine/model/expression_hooks.h"
#include "engine/model/function_library_registry.h"
#include "engine/output/qt/preview_form.h"
#include "engine/output/qt/preview_widget.h"
#include "engine/output/qt/print_dialog.h"
#include "engine/output/qt/progress_form.h"
#include "engine/output/qt/show_report.h"
#include "output_fixture.h"
#include "platform/gbk_codec.h"
#include "platform/measuring_canvas.h"
#include "platform/memory_printer.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_printer_properties.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_ui.h"
#include "platform/server_wait.h"
#include "tests/platform/widget_application.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>

using namespace nq;
using namespace outputtest;

namespace {

namespace fs = std::filesystem;

// The page label's text as the window shows it.
std::string labelOf(const TnqPreviewForm& form)
{
    return form.PageLabel()->text().toStdString();
}

class PreviewWindow : public OutputTest {
protected:
    void SetUp() override
    {
        // The widget application has to exist before any widget that the fixture or a test
        // creates.
        ensureWidgetApplication();
        OutputTest::SetUp();
        system.add("Office").paperList = {{9, "A4"}};
        system.currentPrinter = 0;
        // Only the printers entry is replaced, and the other installed services stay. The printer
        // model is restarted so that it reads the new system.
        platform::Services services = platform::installedServices();
        services.printers = &system;
        platform::installServices(services);
        nq::stopPrinterModel();
        nq::startPrinterModel(&system);
    }

    // A window of the report's pages with a page area of exactly that size.
    std::unique_ptr<TnqPreviewForm> open(int width = 800, int height = 600)
    {
        auto form = std::make_unique<TnqPreviewForm>();
        // The page area gets its fixed size before ResetView runs, so the fitting zooms are worked
        // out for exactly width × height.
        form->PageArea()->setFixedSize(width, height);
        form->ConnectReport(report);
        form->ApplyReportSettings();
        form->show();
        form->ResetView(true);
        return form;
    }

    platform::MemoryPrinterSystem system;
};

} // namespace

TEST_F(PreviewWindow, ZoomModesGiveTheirZoomAndShowIt)
{
    addNumberedPages(3);
    auto form = open(800, 600);
    form->ChooseZoomMode(pzPageWidth);
    // At 800 pixels, page width gives 780 / 758, shown as 103%. The button and the menu action for
    // the mode are checked together.
    EXPECT_DOUBLE_EQ(form->State().Zoom, 780.0 / 758);
    EXPECT_EQ(form->Button(TnqPreviewButtonId::Zoom)->text(), "103%");
    EXPECT_TRUE(form->Button(TnqPreviewButtonId::PageWidth)->isChecked());
    EXPECT_TRUE(form->MenuAction(TnqPreviewMenuItem::PageWidth)->isChecked());

    QTest::mouseClick(form->Button(TnqPreviewButtonId::OnePage), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(form->State().Zoom, 580.0 / 1071);
    EXPECT_FALSE(form->Button(TnqPreviewButtonId::PageWidth)->isChecked());
    EXPECT_TRUE(form->Button(TnqPreviewButtonId::OnePage)->isChecked());

    form->MenuAction(TnqPreviewMenuItem::TwoPages)->trigger();
    // Two pages share 800 pixels less three 10-pixel gaps: 770 / (2 × 758).
    EXPECT_DOUBLE_EQ(form->State().Zoom, 770.0 / 1516);
    EXPECT_EQ(form->State().PagesPerRow(), 2);

    form->MenuAction(TnqPreviewMenuItem::Zoom50)->trigger();
    EXPECT_EQ(form->Button(TnqPreviewButtonId::Zoom)->text(), "50%");
    EXPECT_TRUE(form->MenuAction(TnqPreviewMenuItem::Zoom50)->isChecked());
    QTest::mouseClick(form->Button(TnqPreviewButtonId::Zoom100), Qt::LeftButton);
    EXPECT_TRUE(form->Button(TnqPreviewButtonId::Zoom100)->isChecked());
    EXPECT_EQ(form->Button(TnqPreviewButtonId::Zoom)->text(), "100%");

    // The next preview starts where this one left off.
    form->MenuAction(TnqPreviewMenuItem::Zoom75)->trigger();
    // The zoom chosen last outlives the window and is the one the next window opens with.
    form.reset();
    addNumberedPages(1);
    auto next = open();
    EXPECT_DOUBLE_EQ(next->State().Zoom, 0.75);
}

TEST_F(PreviewWindow, WholePageShowsAllOfAWidePage)
{
    // A landscape page on a wide screen: its height would fit at a zoom its width does
    // not, so the width decides and nothing is left to scroll sideways.
    addPage({"Landscape"}, 9, poLandscape);
    auto form = open(1200, 1000);
    QTest::mouseClick(form->Button(TnqPreviewButtonId::OnePage), Qt::LeftButton);
    // A4 on its side is 1071 wide and 758 high. The width allows 1180 / 1071 ≈ 1.10, shown as
    // 110%, while the height allows 980 / 758 ≈ 1.29, so the smaller one wins.
    EXPECT_DOUBLE_EQ(form->State().Zoom, 1180.0 / 1071);
    EXPECT_EQ(form->Button(TnqPreviewButtonId::Zoom)->text(), "110%");
    EXPECT_LE(form->Pages()->Item(0).LayoutRect.Right, 1200 - 10);
    EXPECT_LE(form->Pages()->Item(0).LayoutRect.Bottom, 1000 - 10);
    EXPECT_FALSE(form->HorizontalBar()->isEnabled());
    EXPECT_FALSE(form->VerticalBar()->isEnabled());
}

TEST_F(PreviewWindow, PlusMinusAndCtrlWheelStepTheZoom)
{
    addNumberedPages(2);
    auto form = open(800, 600);
    form->ChooseZoomMode(pzDefault);
    QWidget* area = form->PageArea();
    const auto zoomText = [&] { return form->Button(TnqPreviewButtonId::Zoom)->text(); };

    QTest::keyClick(area, Qt::Key_Plus);
    EXPECT_EQ(zoomText(), "125%");
    QTest::keyClick(area, Qt::Key_Minus, Qt::ControlModifier);
    // Ctrl+Minus from 125 and then Minus from 100 land on 75, a fixed step, so its menu action is
    // checked.
    QTest::keyClick(area, Qt::Key_Minus);
    EXPECT_EQ(zoomText(), "75%");
    EXPECT_TRUE(form->MenuAction(TnqPreviewMenuItem::Zoom75)->isChecked());
    QTest::keyClick(area, Qt::Key_Equal, Qt::ControlModifier); // Ctrl+= is Ctrl++ unshifted
    EXPECT_EQ(zoomText(), "100%");

    const auto wheel = [&](int notches, Qt::KeyboardModifiers modifiers) {
        const QPointF at(100, 100);
        // Qt measures the wheel in eighths of a degree, 120 to a notch; a positive y means the
        // wheel was turned away from the user.
        QWheelEvent event(at, area->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area, &event);
    };
    wheel(2, Qt::ControlModifier); // away from the user: in
    // Two notches step twice from 100: first to 125, then to 150.
    EXPECT_EQ(zoomText(), "150%");
    wheel(-1, Qt::ControlModifier);
    EXPECT_EQ(zoomText(), "125%");
    EXPECT_DOUBLE_EQ(lastZoom().Zoom, 1.25);
    // Without Ctrl the wheel scrolls and leaves the zoom alone.
    wheel(-1, Qt::NoModifier);
    EXPECT_EQ(zoomText(), "125%");
    // A notch toward the user, without Ctrl, scrolls 10 pixels down from the top.
    EXPECT_EQ(form->State().ScrollY(), 10);
}

TEST_F(PreviewWindow, PagingButtonsAndKeys)
{
    addNumberedPages(12);
    auto form = open(800, 600);
    QWidget* area = form->PageArea();
    EXPECT_EQ(labelOf(*form), "\xE9\xA1\xB5 1/12"); // 页 1/12 (Qt's text is UTF-8)

    QTest::mouseClick(form->Button(TnqPreviewButtonId::Next), Qt::LeftButton);
    QTest::mouseClick(form->Button(TnqPreviewButtonId::Next), Qt::LeftButton);
    EXPECT_EQ(labelOf(*form), "\xE9\xA1\xB5 3/12");
    // The bar follows the page: it sits at the third page's top less 10.
    EXPECT_EQ(form->VerticalBar()->value(), form->Pages()->Item(2).LayoutRect.Top - 10);

    QTest::keyClick(area, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(labelOf(*form), "\xE9\xA1\xB5 4/12");
    QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(labelOf(*form), "\xE9\xA1\xB5 12/12");
    // Ctrl+End left the bar at the last page's position, which serves as the reference for Home
    // and Up.
    const int bottom = form->VerticalBar()->value();
    QTest::keyClick(area, Qt::Key_Home); // Home alone does nothing
    EXPECT_EQ(form->VerticalBar()->value(), bottom);
    QTest::keyClick(area, Qt::Key_Up);
    EXPECT_EQ(form->VerticalBar()->value(), bottom - 10);
    QTest::keyClick(area, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(form->VerticalBar()->value(), 0);
    EXPECT_EQ(labelOf(*form), "\xE9\xA1\xB5 1/12");

    // Moving the bar past the line 11 pixels below the top of page 2 makes it current.
    form->VerticalBar()->setValue(form->Pages()->Item(1).LayoutRect.Top - 10);
    EXPECT_EQ(labelOf(*form), "\xE9\xA1\xB5 2/12");
    QTest::mouseClick(form->Button(TnqPreviewButtonId::Last), Qt::LeftButton);
    EXPECT_EQ(form->State().CurrentPage, 12);
    QTest::mouseClick(form->Button(TnqPreviewButtonId::First), Qt::LeftButton);
    EXPECT_EQ(form->State().CurrentPage, 1);

    // Keys reach the preview whatever has the focus; Space opens the zoom menu.
    form->Button(TnqPreviewButtonId::Zoom)->setFocus();
    // With the focus on the zoom button, Ctrl+PageDown still reaches the preview and moves from
    // page 1 to page 2.
    QTest::keyClick(form->Button(TnqPreviewButtonId::Zoom), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(form->State().CurrentPage, 2);
}

TEST_F(PreviewWindow, SaveAndOpenRoundTrip)
{
    addNumberedPages(4);
    // A folder named after the process keeps parallel runs apart; it is removed at the end.
    const fs::path dir = fs::temp_directory_path() / ("nq_preview_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto form = open();
    ui.fileAnswers.push_back((dir / "copy.txt").string()); // saved as copy.nqp
    form->SaveFile();
    // SaveFile writes the .nqp extension in place of the one typed.
    ASSERT_TRUE(fs::exists(dir / "copy.nqp"));
    EXPECT_FALSE(fs::exists(dir / "copy.txt"));
    std::vector<std::string> streams;
    // Each page's object stream is kept, to compare with the pages read back later.
    for (int i = 0; i < form->Pages()->Count(); ++i)
        streams.push_back(std::string(form->Pages()->Item(i).ObjectStream.data()));

    form->DeletePage(); // Cancel: the scripted answer is No
    EXPECT_EQ(form->Pages()->Count(), 4);
    ui.messageAnswers.push_back(platform::MessageResult::Yes);
    form->GoToPage(3);
    form->DeletePage();
    EXPECT_EQ(form->Pages()->Count(), 3);
    EXPECT_EQ(form->State().CurrentPage, 1);

    ui.fileAnswers.push_back((dir / "copy.nqp").string());
    // Loading replaces the window's pages with the file's four, marks the report as no longer
    // rebuildable and shows page 1.
    form->LoadFile();
    ASSERT_EQ(form->Pages()->Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::string(form->Pages()->Item(i).ObjectStream.data()), streams[size_t(i)]);
    EXPECT_FALSE(report.Rebuildable);
    EXPECT_EQ(labelOf(*form), "\xE9\xA1\xB5 1/4");
    EXPECT_EQ(report.PreparedPages->Count(), 0); // the window holds the pages
    fs::remove_all(dir);
}

TEST_F(PreviewWindow, TheExportButtonWritesTheFormatTheNameAsks)
{
    addNumberedPages(2);
    const fs::path dir = fs::temp_directory_path() / ("nq_preview_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto form = open();
    QToolButton* button = form->Button(TnqPreviewButtonId::Export);
    ASSERT_TRUE(button->isVisibleTo(form.get()));
    EXPECT_EQ(button->toolTip().toStdString(), "导出");
    ui.fileAnswers.push_back((dir / "pages.txt").string());
    // The click opens the scripted file dialog, which answers pages.txt; the .txt extension picks
    // the text format, whose file is checked below.
    QTest::mouseClick(button, Qt::LeftButton);
    // The dialog offers every registered format by its extensions.
    ASSERT_EQ(ui.filters.size(), 1u);
    EXPECT_EQ(ui.filters[0], "XLSX|*.xlsx|HTML|*.html;*.htm|CSV|*.csv|Text|*.txt;*.tsv|PDF|*.pdf|"
                             "PNG|*.png|SVG|*.svg");
    std::ifstream in(dir / "pages.txt", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, "Page 1\nLine 1.1\nPage 2\nLine 2.1\n");
    EXPECT_EQ(form->Pages()->Count(), 2); // the window keeps its pages

    // A name no format writes is explained, and nothing is written.
    ui.fileAnswers.push_back((dir / "pages.doc").string());
    form->ExportFile();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("pages.doc"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "pages.doc"));
    fs::remove_all(dir);

    // Taking the export flag out of PreviewButtons and applying the settings again hides the
    // button.
    report.PreviewButtons = pbZoom | pbPrint;
    form->ApplyReportSettings();
    EXPECT_FALSE(button->isVisibleTo(form.get()));
}

TEST_F(PreviewWindow, FilesThatCannotBeOpenedOrSavedAreExplainedInChinese)
{
    addNumberedPages(2);
    auto form = open();
    const std::string missing = "/nonexistent-folder/report.nqp";
    ui.fileAnswers.push_back(missing);
    form->SaveFile();
    ui.fileAnswers.push_back(missing);
    form->LoadFile();
    ASSERT_EQ(ui.messages.size(), 2u);
    // Messages reach the Ui as GBK bytes, so the expected text goes through utf8ToGbk before the
    // file name is appended.
    EXPECT_EQ(ui.messages[0].text, platform::utf8ToGbk("无法创建文件 \"") + missing + "\"");
    EXPECT_EQ(ui.messages[1].text, platform::utf8ToGbk("无法打开文件 \"") + missing + "\"");
    for (const auto& message : ui.messages)
        EXPECT_EQ(message.caption, text(TextId::ErrorCaption));
}

TEST_F(PreviewWindow, AddingAndDeletingPages)
{
    report.Pages.Add();
    addNumberedPages(5);
    auto form = open();
    form->GoToPage(3);
    // AddPage inserts an empty page before the current one. With page 3 current, index 2 gets a
    // one-byte stream, and the former third page moves to index 3.
    form->AddPage();
    ASSERT_EQ(form->Pages()->Count(), 6);
    EXPECT_EQ(form->Pages()->Item(2).ObjectStream.data().size(), 1u); // empty, before page 3
    EXPECT_GT(form->Pages()->Item(3).ObjectStream.data().size(), 1u);

    while (form->Pages()->Count() > 1) {
        ui.messageAnswers.push_back(platform::MessageResult::Yes);
        form->DeletePage();
    }
    // The message count taken before the last delete shows whether one more question was asked.
    const size_t asked = ui.messages.size();
    form->DeletePage(); // the last page stays, nobody is asked
    EXPECT_EQ(form->Pages()->Count(), 1);
    EXPECT_EQ(ui.messages.size(), asked);
    EXPECT_EQ(ui.messages.back().text, "\xC9\xBE\xB3\xFD\xB8\xC3\xD2\xB3\xC2\xF0?"); // 删除该页吗?
}

TEST_F(PreviewWindow, SearchScrollsToEachHitAndF3GoesOn)
{
    addNumberedPages(9);
    addPage({"Line 5.1 again"});
    auto form = open(800, 600);
    form->StartSearch("line 5.1", false, false);
    EXPECT_EQ(form->State().CurrentPage, 5);
    EXPECT_EQ(form->MarkedPage(), 4);
    const TnqRect& page5 = form->Pages()->Item(4).LayoutRect;
    // The hit's top 10 pixels below the view's top, at 100 %.
    EXPECT_GE(form->Search().FoundBounds.Top, 60);
    EXPECT_LT(form->Search().FoundBounds.Top, 80);
    EXPECT_EQ(form->VerticalBar()->value(), page5.Top + form->Search().FoundBounds.Top - 10);
    QTest::keyClick(form->PageArea(), Qt::Key_F3);
    // F3 goes on to the tenth page's second match. With no match after it, a further F3 leaves
    // page 10 current.
    EXPECT_EQ(form->State().CurrentPage, 10);
    QTest::keyClick(form->PageArea(), Qt::Key_F3); // no more: nothing moves
    EXPECT_EQ(form->State().CurrentPage, 10);
}

TEST_F(PreviewWindow, OnlyPagesInViewKeepLiveObjects)
{
    for (int n = 1; n <= 500; ++n)
        addPage({"Page " + std::to_string(n)});
    auto form = open(800, 600);
    form->ChooseZoomPercent(50);
    // grab renders the area, and that rendering is what unpacks the pages in view.
    form->PageArea()->grab(); // paints
    EXPECT_GE(form->LivePages(), 1);
    // At 50 %, two A4 pages share a row. A 600-pixel view crosses at most three rows set 546
    // pixels apart, hence at most six live pages.
    EXPECT_LE(form->LivePages(), 6);
    EXPECT_NE(form->Pages()->Item(0).Unpacked, nullptr);

    form->GoToPage(250);
    form->PageArea()->grab();
    EXPECT_LE(form->LivePages(), 6);
    // After the move to page 250, the first page's unpacked objects have been released.
    EXPECT_EQ(form->Pages()->Item(0).Unpacked, nullptr);
    EXPECT_NE(form->Pages()->Item(249).Unpacked, nullptr);
}

TEST_F(PreviewWindow, ButtonsFollowTheReportSettings)
{
    addNumberedPages(1);
    report.PreviewButtons = pbZoom | pbLoad | pbSave | pbPrint | pbFind | pbHelp | pbExit;
    auto form = open();
    EXPECT_TRUE(form->Button(TnqPreviewButtonId::Print)->isVisibleTo(form.get()));
    EXPECT_TRUE(form->Button(TnqPreviewButtonId::Print)->isEnabled());
    // pbPageSetup is not in the set, so its button is hidden; pbExit is in the set, and Close
    // shows.
    EXPECT_FALSE(form->Button(TnqPreviewButtonId::PageSetup)->isVisibleTo(form.get()));
    EXPECT_TRUE(form->Button(TnqPreviewButtonId::Close)->isVisibleTo(form.get()));

    report.PreviewButtons = pbFind;
    // With ModifyPrepared false, the delete-page menu action is hidden.
    report.ModifyPrepared = false;
    form->ApplyReportSettings();
    EXPECT_FALSE(form->Button(TnqPreviewButtonId::Zoom)->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Button(TnqPreviewButtonId::Open)->isVisibleTo(form.get()));
    EXPECT_FALSE(form->MenuAction(TnqPreviewMenuItem::DeletePage)->isVisible());

    // Without printers, printing is not offered.
    platform::Services services = platform::installedServices();
    // Only the printers entry is removed; with none installed, the Print button stays visible but
    // is disabled.
    services.printers = nullptr;
    platform::installServices(services);
    report.PreviewButtons = pbPrint;
    form->ApplyReportSettings();
    EXPECT_FALSE(form->Button(TnqPreviewButtonId::Print)->isEnabled());
}

TEST_F(PreviewWindow, PlacementIsKeptInTheSettings)
{
    addNumberedPages(1);
    report.ModalPreview = false;
    settings.writeBool("Form\\TnqPreviewForm", "Maximized", false);
    settings.writeInt("Form\\TnqPreviewForm", "Width", 700);
    settings.writeInt("Form\\TnqPreviewForm", "Height", 500);
    auto form = std::make_unique<TnqPreviewForm>();
    // ShowWindow reads the placement from the settings section, as the 700-pixel width shows, and
    // ClosePreview writes the current size back.
    form->ShowWindow(report);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->width(), 700);
    form->resize(640, 480);
    form->ClosePreview();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(settings.readInt("Form\\TnqPreviewForm", "Width", 0), 640);
    EXPECT_EQ(settings.readInt("Form\\TnqPreviewForm", "Height", 0), 480);
    EXPECT_FALSE(settings.readBool("Form\\TnqPreviewForm", "Maximized", true));

    // The window gives the pages back to nobody: they go with it.
    form.reset();
    EXPECT_EQ(report.PreparedPages->Count(), 0);
}

TEST_F(PreviewWindow, HugeKeptPlacementOpensInsideTheWorkAreaAndEscapeCloses)
{
    addNumberedPages(1);
    report.ModalPreview = false;
    settings.writeBool("Form\\TnqPreviewForm", "Maximized", false);
    settings.writeInt("Form\\TnqPreviewForm", "XPosition", -70000);
    settings.writeInt("Form\\TnqPreviewForm", "YPosition", 90000);
    settings.writeInt("Form\\TnqPreviewForm", "Width", 100000);
    settings.writeInt("Form\\TnqPreviewForm", "Height", 100000);
    auto form = std::make_unique<TnqPreviewForm>();
    form->ShowWindow(report);
    ASSERT_TRUE(form->isVisible());
    // The whole window, its frame too, covers the work area.
    const QRect area = form->screen()->availableGeometry();
    // A kept position and size far outside any screen give way to the screen's available geometry,
    // frame included.
    EXPECT_EQ(form->frameGeometry(), area);

    QTest::keyClick(form->PageArea(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    // What goes back into the settings is the window as it was shown.
    EXPECT_EQ(settings.readInt("Form\\TnqPreviewForm", "Width", 0), form->geometry().width());
    EXPECT_EQ(settings.readInt("Form\\TnqPreviewForm", "YPosition", 0), form->geometry().y());
}

TEST_F(PreviewWindow, EmbeddedPreviewTellsThePage)
{
    addNumberedPages(3);
    QWidget host;
    TnqPreview preview(&host);
    std::vector<int> pages;
    // OnPageChanged receives each change with its 1-based page number; the last one reported is
    // page 3.
    preview.OnPageChanged = [&](TnqPreview&, int pageNo) { pages.push_back(pageNo); };
    report.Preview = &preview;
    host.resize(700, 500);
    host.show();
    // With report.Preview set, ShowBuiltPages shows the pages in the embedded preview, which has
    // no Close button.
    ShowBuiltPages(report);
    preview.Window().GoToPage(3);
    EXPECT_EQ(preview.CurrentPage(), 3);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.back(), 3);
    EXPECT_FALSE(
        preview.Window().Button(TnqPreviewButtonId::Close)->isVisibleTo(&preview.Window()));
    preview.Disconnect();
    // Disconnect hands the three pages back to the report.
    EXPECT_EQ(report.PreparedPages->Count(), 3);
    // The report is a fixture member that outlives this local preview, so its pointer is cleared
    // before the preview goes.
    report.Preview = nullptr;
}

TEST_F(PreviewWindow, ProgressCancelStopsTheReport)
{
    TnqProgressForm progress;
    bool sawStop = false;
    // Run calls the body while the progress window is up. Clicking each push button in the window
    // stops the report, and ProcessEvents lets the click arrive before Stopped is read.
    const bool ok = progress.Run(report, [&] {
        progress.SetFirstLine("\xD5\xFD\xD4\xDA");
        for (QPushButton* b : progress.Window()->findChildren<QPushButton*>())
            b->click();
        progress.ProcessEvents();
        sawStop = report.Stopped;
        progress.Close(!report.Stopped);
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(sawStop);
}

// The report title's script loops for ever; the progress window still sees the user:
// its Cancel button, Escape and its close box (also how quitting the host closes it)
// each stop the run.
TEST_F(PreviewWindow, TheProgressWindowStopsAScriptThatNeverEnds)
{
    // The registry is emptied both before and after, so the engine starts with no registered
    // libraries and leaves none behind.
    functionLibraryRegistry().clear();
    StartExpressionEngine();
    TnqPage& page = report.Pages.Add();
    auto& title = static_cast<TnqBandView&>(page.AddObject(std::make_unique<TnqBandView>()));
    title.Name = "Title";
    title.Width = 700;
    title.Height = 40;
    // The band's script never ends by itself; only a stop from the progress window can break the
    // loop.
    title.Script = {"begin rounds := 0; while 1 do rounds := rounds + 1 end"};
    // Should the loop not stop, it ends as a failure of the run instead of never.
    int idle = 0;

    const std::vector<std::pair<std::string, std::function<void(QDialog&)>>> users = {
        {"Cancel",
         [](QDialog& window) {
             for (QPushButton* b : window.findChildren<QPushButton*>())
                 b->click();
         }},
        {"Escape", [](QDialog& window) { QTest::keyClick(&window, Qt::Key_Escape); }},
        {"close box", [](QDialog& window) { window.close(); }},
    };
    for (const auto& [user, act] : users) {
        SCOPED_TRACE(user);
        // Globals are reset for each way of stopping, so every run starts with fresh interpreter
        // state and a new rounds variable.
        resetExprGlobals();
        exprGlobals().Interpreter.OnIdle = [&] {
            if (++idle > 3000)
                throw std::runtime_error("the script was never stopped");
        };
        idle = 0;
        TnqProgressForm progress;
        auto* window = static_cast<QDialog*>(progress.Window());
        // The init-capture takes act by reference. The action fires 300 ms later, while BuildPages
        // is running the script.
        QTimer::singleShot(300, window, [&act = act, window] { act(*window); });
        // BuildPages fails without showing a message. A rounds value above 0 proves the script did
        // run, and the window is hidden afterwards.
        EXPECT_FALSE(BuildPages(report, &progress));
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_GT(exprGlobals().GlobalVariables.GetVariable("rounds").toFloat(), 0);
        EXPECT_FALSE(window->isVisible());
    }
    resetExpressionHooks();
    resetExprGlobals();
    functionLibraryRegistry().clear();
}

TEST_F(PreviewWindow, ProgressCancelEndsAWaitOnTheServer)
{
    TnqProgressForm progress;
    std::vector<bool> stopped;
    progress.Run(report, [&] {
        stopped.push_back(platform::serverWaitStopped());
        // Cancel pressed while the run waits on a server: the wait's next look sees it.
        QPushButton* cancel = progress.Window()->findChild<QPushButton*>();
        // The click is posted for the event loop rather than made at once. By the second
        // serverWaitStopped call it has been delivered, and that call reports true.
        QTimer::singleShot(0, cancel, [cancel] { cancel->click(); });
        stopped.push_back(platform::serverWaitStopped());
        progress.Close(false);
    });
    EXPECT_EQ(stopped, (std::vector<bool>{false, true}));
    EXPECT_TRUE(report.Stopped);
    // Outside the window's run nothing stops a wait.
    EXPECT_FALSE(platform::serverWaitStopped());
}

TEST_F(PreviewWindow, PrintDialogGoesBackToItsPrinterWhenCancelled)
{
    system.add("Second").paperList = {{9, "A4"}};
    nq::startPrinterModel(&system);
    TnqPrintForm dialog(3, false);
    EXPECT_EQ(dialog.CopiesText(), "3");
    EXPECT_FALSE(dialog.Collate());
    // The dialog lists the fixture's two printers. Picking one changes the printer model at once,
    // and typing a page list switches the range to Pages.
    ASSERT_EQ(dialog.Printers()->count(), 2); // without the virtual printer
    dialog.Printers()->setCurrentIndex(1);
    EXPECT_EQ(printerModel().PrinterIndex, 1);
    QTest::keyClicks(dialog.PagesBox(), "2-");
    EXPECT_EQ(dialog.RangeKind(), TnqPageRangeKind::Pages);
    dialog.reject();
    // reject puts the model back on the printer chosen before the dialog opened.
    EXPECT_EQ(printerModel().PrinterIndex, 0);
}

TEST_F(PreviewWindow, PrintDialogExplainsAWrongEntryAndStaysOpen)
{
    const auto button = [](QWidget& dialog, TextId caption) {
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == platform::toQString(text(caption)))
                return b;
        return static_cast<QPushButton*>(nullptr);
    };
    // Messages are compared as the GBK bytes the Ui receives.
    const std::string copiesMessage = platform::utf8ToGbk("打印份数应为 1 到 999 之间的整数.");
    const auto pagesMessage = [](const std::string& list) {
        return platform::utf8ToGbk("页范围 \"" + list +
                                   "\" 不正确. 请输入页号或页范围, 逗号分隔. 例如: 1,3,5-12");
    };
    struct Case {
        std::string pages; // typed into the page box, which checks "页(&P):"
        std::string copies;
        bool pagesWrong;
    };
    // The first four page lists fail to parse. The rest have acceptable pages but copies that are
    // not an integer from 1 to 999, or are empty.
    const Case cases[] = {
        {"1,,3", "1", true},  {"abc", "2", true}, {"1,", "2", true},     {"-3", "2", true},
        {"2-", "abc", false}, {"", "0", false},   {"", "100000", false}, {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pages \"" + c.pages + "\", copies \"" + c.copies + "\"");
        TnqPrintForm dialog(1, true);
        dialog.show();
        if (!c.pages.empty())
            QTest::keyClicks(dialog.PagesBox(), QString::fromStdString(c.pages));
        dialog.CopiesBox()->setText(QString::fromStdString(c.copies));
        ui.messages.clear();
        QTest::mouseClick(button(dialog, TextId::Ok), Qt::LeftButton);

        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.pagesWrong ? pagesMessage(c.pages) : copiesMessage);
        EXPECT_EQ(ui.messages[0].caption, text(TextId::ErrorCaption));
        QLineEdit* wrong = c.pagesWrong ? dialog.PagesBox() : dialog.CopiesBox();
        // The wrong box takes the focus with all its text selected, ready to be typed over.
        EXPECT_EQ(dialog.focusWidget(), wrong);
        EXPECT_EQ(wrong->selectedText(), wrong->text());

        // Put right, the same button prints.
        wrong->setText(c.pagesWrong ? "1-2" : "2");
        QTest::mouseClick(button(dialog, TextId::Ok), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(ui.messages.size(), 1u);
    }

    // A page list left in the box counts only while "页(&P):" is chosen; the arrows
    // explain a wrong count too.
    TnqPrintForm dialog(1, true);
    dialog.show();
    QTest::keyClicks(dialog.PagesBox(), "abc");
    dialog.RangeButton(TnqPageRangeKind::All)->click();
    dialog.CopiesBox()->setText("x");
    ui.messages.clear();
    // Clicking each arrow with "x" in the copies box shows two messages, the second about the
    // count, and leaves the focus on that box.
    for (QToolButton* arrow : dialog.findChildren<QToolButton*>())
        arrow->click();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, copiesMessage);
    EXPECT_EQ(dialog.focusWidget(), dialog.CopiesBox());
    dialog.CopiesBox()->setText("999");
    for (QToolButton* arrow : dialog.findChildren<QToolButton*>())
        if (arrow->arrowType() == Qt::UpArrow)
            arrow->click();
    // 999 is the top of the range, so the up arrow leaves it there.
    EXPECT_EQ(dialog.CopiesText(), "999");
    QTest::mouseClick(button(dialog, TextId::Ok), Qt::LeftButton);
    // The page list "abc" is still in its box, yet with All chosen the dialog accepts.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(PreviewWindow, MessagesShowOverTheDialogTheyAreAbout)
{
    // With the windowed Ui, the print dialog's explanation is owned by the print dialog,
    // not by the host window behind it.
    QWidget host;
    platform::QtUi windowed(&host);
    platform::Services services = platform::installedServices();
    services.ui = &windowed;
    platform::installServices(services);

    TnqPrintForm dialog(1, true);
    QWidget* owner = nullptr;
    QString said;
    // The outer timer runs inside dialog.exec(). Its accept is refused and opens the message box
    // modally, so the inner timer fires inside the box's own loop. That timer reads the box's
    // parent, closes the box and then rejects the dialog, so exec returns.
    QTimer::singleShot(0, [&] {
        dialog.CopiesBox()->setText("abc");
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                owner = box->parentWidget();
                said = box->text();
                box->accept();
            }
            dialog.reject();
        });
        dialog.accept(); // refused: the box opens
    });
    dialog.exec();
    EXPECT_EQ(owner, &dialog);
    EXPECT_EQ(said, QString::fromUtf8("打印份数应为 1 到 999 之间的整数."));
}

TEST_F(PreviewWindow, PrinterPropertiesShowTheReportsPaper)
{
    // The platform's own printers, where the printer into PDF files is always found.
    platform::QtPrinterSystem printers;
    platform::Services services = platform::installedServices();
    services.printers = &printers;
    platform::installServices(services);
    nq::startPrinterModel(&printers);

    TnqPrintForm dialog(1, true);
    // The paper's 2410 by 1400 is expected to read as 241 × 140 in the label of the properties
    // dialog.
    dialog.SetReportPaper(256, 2410, 1400, -1, poPortrait); // the transfer note's paper
    QString paper;
    QString orientation;
    bool offersPaper = true;
    // The timer fires once the properties dialog runs modally. Without that dialog there is
    // nothing to read, and the expectations below fail.
    QTimer::singleShot(0, [&] {
        auto* properties =
            dynamic_cast<platform::PrinterPropertiesDialog*>(QApplication::activeModalWidget());
        if (!properties)
            return;
        paper = properties->paperLabel()->text();
        orientation = properties->orientationLabel()->text();
        // Nothing there chooses a paper or places several pages on a sheet.
        offersPaper = properties->findChildren<QComboBox*>().size() >
                      (properties->duplexList() != nullptr) + (properties->colorList() != nullptr) +
                          (properties->resolutionList() != nullptr);
        properties->reject();
    });
    dialog.PropertiesButton()->click();
    EXPECT_TRUE(paper.contains(QString::fromUtf8("241 × 140 毫米"))) << paper.toStdString();
    EXPECT_EQ(orientation, QString::fromUtf8("纵向"));
    EXPECT_FALSE(offersPaper);
}

TEST_F(PreviewWindow, PageSetupOffersNoPagesPerSheet)
{
    platform::QtPrinterSystem printers;
    platform::Services services = platform::installedServices();
    services.printers = &printers;
    platform::installServices(services);
    nq::startPrinterModel(&printers);
    addNumberedPages(1);
    report.PreviewButtons |= pbPageSetup;
    auto form = open();

    bool shown = false;
    bool offered = true;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        shown = true;
        // The combo is looked up by its object name in the platform's page setup dialog; absent or
        // hidden both count as not offered.
        auto* pagesPerSheet = dialog->findChild<QComboBox*>("pagesPerSheetCombo");
        offered = pagesPerSheet && pagesPerSheet->isVisibleTo(dialog);
        dialog->close();
    });
    form->PageSetup();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(offered);
}

TEST_F(PreviewWindow, Screenshot)
{
    // NQ_PREVIEW_SCREENSHOT=out.png [NQ_PREVIEW_NQP=report.nqp]: a look at the window.
    const char* out = std::getenv("NQ_PREVIEW_SCREENSHOT");
    // Without NQ_PREVIEW_SCREENSHOT the test is skipped, so ordinary runs do nothing here.
    if (!out)
        GTEST_SKIP() << "no screenshot asked for";
    auto measuring = platform::QtCanvas::createMeasuring();
    // Text is measured with a Qt canvas while the pages are built, and the previous canvas is put
    // back at the end.
    platform::Canvas* previous = platform::installMeasuringCanvas(measuring.get());
    if (const char* nqp = std::getenv("NQ_PREVIEW_NQP")) {
        LoadPrepared(report, nqp);
    } else {
        // Transfer notes: a title, a header and a framed table of eight rows.
        const std::string song = "\xCB\xCE\xCC\xE5"; // 宋体
        for (int n = 1; n <= 6; ++n) {
            // Each generated page is A4 portrait, paper 9, as on the fixture's printer.
            TnqPage source(9, 0, 0, -1, poPortrait);
            TnqPreparedPage& page = store().Add(source);
            // Writes one memo as a printing record into the page's object stream, centred
            // vertically on top of the given alignment.
            const auto text = [&](const std::string& s, int x, int y, int w, int h, int size,
                                  int style, uint16_t frame, uint32_t align) {
                TnqMemoView memo;
                memo.Left = x;
                memo.Top = y;
                memo.Width = w;
                memo.Height = h;
                memo.FrameTyp = frame;
                memo.Font = {song, size, style, 0, 134};
                memo.Alignment = align | nqtaMiddle;
                memo.Memo = {s};
                writePrintingRecord(memo, page.ObjectStream);
            };
            text("\xB5\xF7\xB2\xA6\xB5\xA5", 60, 50, 640, 40, 20, 2, nqftNone,
                 nqtaCenter); // 调拨单
            text("No. 2026-" + std::to_string(1000 + n), 520, 95, 180, 20, 10, 0, nqftNone,
                 nqtaRight);
            const int frame = nqftLeft | nqftTop | nqftRight | nqftBottom;
            const int widths[] = {60, 300, 80, 100, 100};
            int y = 120;
            // Row 0 is the header, with style 2. Rows 1 to 8 number items on from earlier pages,
            // eight to a page, so page 2 starts at Item 9.
            for (int row = 0; row <= 8; ++row) {
                int x = 60;
                for (int col = 0; col < 5; ++col) {
                    std::string cell = row == 0 ? std::string("Column ") + char('A' + col)
                                                : "Item " + std::to_string((n - 1) * 8 + row) +
                                                      "." + std::to_string(col);
                    text(cell, x, y, widths[col], 24, 10, row == 0 ? 2 : 0, uint16_t(frame),
                         col >= 2 ? nqtaRight : nqtaLeft);
                    x += widths[col];
                }
                y += 24;
            }
            text("Page " + std::to_string(n) + " / 6", 60, 1000, 640, 20, 9, 0, nqftNone,
                 nqtaCenter);
        }
    }
    TnqPreviewForm form;
    form.ConnectReport(report);
    form.ApplyReportSettings();
    form.resize(1200, 860);
    form.show();
    // Short waits let the window lay itself out, once before the view is reset and again before it
    // is grabbed.
    QTest::qWait(100);
    form.ResetView(true);
    if (const char* zoom = std::getenv("NQ_PREVIEW_ZOOM"))
        form.ChooseZoomPercent(std::atoi(zoom));
    if (const char* search = std::getenv("NQ_PREVIEW_FIND"))
        form.StartSearch(search, false, false);
    QTest::qWait(100);
    EXPECT_TRUE(form.grab().save(out));
    // The report is disconnected before the window is destroyed.
    form.DisconnectReport();
    platform::installMeasuringCanvas(previous);
}
