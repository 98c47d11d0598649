/*
 * Tests PrintBuiltPages, PrintPrepared and ChangePrinter against an in-memory printer system. The
 * PrintJob fixture sets up one printer, "Office", with two papers, and passes a LoggingTarget to
 * each print call. The target records every document begin, sheet break, end and abort as a
 * string, and names each finished sheet by the first text drawn on it, so each test compares the
 * whole log with an expected list. After every call, the fixture's print helper also checks that
 * no job is left running in the printer system.
 */
#include "engine/core/errors.h"
#include "engine/output/page_range.h"
#include "engine/output/print_job.h"
#include "engine/output/print_target.h"
#include "output_fixture.h"
#include "platform/measuring_canvas.h"
#include "platform/memory_printer.h"
#include "platform/recording_canvas.h"

#include <memory>

using namespace nq;
using namespace outputtest;

namespace {

// Logs the documents and sheets it is given; a sheet is named by the first text drawn
// on it and the paper the printer had.
class LoggingTarget : public TnqPrintTarget {
public:
    // The target shares the fixture's printer system: it sets jobRunning on begin, clears it on
    // end or abort, and reads device 0's orientation when naming a sheet.
    explicit LoggingTarget(platform::MemoryPrinterSystem& system) : system_(system) {}

    // One entry per event, in order: "begin <title>", a sheet name, "new", "end" or "abort".
    std::vector<std::string> log;
    // When set, BeginDoc declines and logs nothing, so the print never gets a document.
    bool refuse = false;

    bool BeginDoc(const std::string& title) override
    {
        if (refuse)
            return false;
        log.push_back("begin " + title);
        system_.jobRunning = true;
        return true;
    }
    // The sheet drawn so far is logged before "new", so a sheet's name always comes before the
    // break that follows it.
    void NewPage() override
    {
        flush();
        log.push_back("new");
    }
    // A document with no drawn sheet logs only "begin" and "end", because flush does nothing
    // without a canvas.
    void EndDoc() override
    {
        flush();
        log.push_back("end");
        system_.jobRunning = false;
    }
    // The open sheet is dropped without being logged, so a sheet that was cut short never appears
    // in the log.
    void Abort() override
    {
        sheet_.reset();
        log.push_back("abort");
        system_.jobRunning = false;
    }
    // The canvas is created lazily at 5000 by 7000 over the measuring canvas, so a page that never
    // asks for one leaves no sheet to log.
    platform::Canvas& Canvas() override
    {
        if (!sheet_)
            sheet_ = std::make_unique<platform::RecordingCanvas>(platform::measuringCanvas(),
                                                                 platform::Size{5000, 7000});
        return *sheet_;
    }

private:
    // Names the sheet by its first recorded text, or "blank" if it has none, and appends " L" when
    // device 0 is landscape, for example "Page 3 L". It then discards the sheet so the next page
    // starts empty.
    void flush()
    {
        if (!sheet_)
            return;
        const auto texts = sheet_->recording().texts();
        const bool landscape = system_.devices[0]->current.landscape;
        log.push_back((texts.empty() ? std::string("blank") : texts.front().text) +
                      (landscape ? " L" : ""));
        sheet_.reset();
    }

    platform::MemoryPrinterSystem& system_;
    std::unique_ptr<platform::RecordingCanvas> sheet_;
};

class PrintJob : public OutputTest {
protected:
    PrintJob()
    {
        // Printer 0 offers paper codes 9 ("A4") and 11 ("A5").
        system.add("Office").paperList = {{9, "A4"}, {11, "A5"}};
        system.currentPrinter = 0;
    }

    platform::PrinterSystem* printers() override { return &system; }

    // Prints the built pages into a fresh target and returns its log. If completed is given, it
    // receives PrintBuiltPages' result. The expectation holds whether the print ended or aborted.
    std::vector<std::string> print(const TnqPrintRequest& request, bool* completed = nullptr)
    {
        LoggingTarget target(system);
        const bool done = PrintBuiltPages(report, store(), target, request);
        if (completed)
            *completed = done;
        EXPECT_FALSE(system.jobRunning);
        return target.log;
    }

    platform::MemoryPrinterSystem system;
};

} // namespace

TEST_F(PrintJob, PrintsTheChosenPagesAndCopiesOnSheetsOfOneDocument)
{
    addNumberedPages(4);
    report.Title = "Transfer";
    // "3,1" still prints in page order. With the third field true the copies are whole passes
    // (1,3,1,3); with it false each page repeats in place (1,1,3,3).
    EXPECT_EQ(print({"3,1", 2, true, ppAllPages}),
              (std::vector<std::string>{"begin Transfer", "Page 1", "new", "Page 3", "new",
                                        "Page 1", "new", "Page 3", "end"}));
    // An empty title makes the document "Untitled".
    report.Title.clear();
    EXPECT_EQ(print({"3,1", 2, false, ppAllPages}),
              (std::vector<std::string>{"begin Untitled", "Page 1", "new", "Page 1", "new",
                                        "Page 3", "new", "Page 3", "end"}));
    // An empty list with ppEvenPages keeps pages 2 and 4 of the four.
    EXPECT_EQ(print({"", 1, true, ppEvenPages}),
              (std::vector<std::string>{"begin Untitled", "Page 2", "new", "Page 4", "end"}));
    // No page chosen: a document begins and ends with nothing in it.
    EXPECT_EQ(print({"9", 1, true, ppAllPages}),
              (std::vector<std::string>{"begin Untitled", "end"}));
    // After printing, each stored page is released: no unpacked copy, not visible, and no printer
    // canvas left on the store.
    for (int i = 0; i < store().Count(); ++i) {
        EXPECT_EQ(store()[i].Unpacked, nullptr);
        EXPECT_FALSE(store()[i].Visible);
    }
    EXPECT_EQ(store().PrinterCanvas, nullptr);
}

TEST_F(PrintJob, APaperChangeSplitsThePrintIntoDocuments)
{
    addPage({"Page 1"});
    addPage({"Page 2"});
    // Page 3 alone uses paper 9 in landscape. Each change of paper or orientation ends one
    // document and begins another, so five pages give three documents.
    addPage({"Page 3"}, 9, poLandscape);
    addPage({"Page 4"});
    addPage({"Page 5"});
    EXPECT_EQ(print({"", 1, true, ppAllPages}),
              (std::vector<std::string>{"begin Untitled", "Page 1", "new", "Page 2", "end",
                                        "begin Untitled", "Page 3 L", "end", "begin Untitled",
                                        "Page 4", "new", "Page 5", "end"}));
    // Each page's sheet metrics are those of the printer it went to: 600 dpi.
    EXPECT_EQ(store()[2].Metrics.SheetWidthDev, system.devices[0]->caps().physicalHeight);
    // Page 3's sheet is wider than tall, and page 4 returns to portrait.
    EXPECT_GT(store()[2].Metrics.SheetWidthDev, store()[2].Metrics.SheetHeightDev);
    EXPECT_LT(store()[3].Metrics.SheetWidthDev, store()[3].Metrics.SheetHeightDev);
}

TEST_F(PrintJob, CancellingAbortsAfterThePageBeingPrinted)
{
    addNumberedPages(5);
    std::vector<int> progress;
    report.OnProgress = [&](int pageNo) {
        progress.push_back(pageNo);
        if (pageNo == 2)
            report.Stopped = true;
    };
    bool completed = true;
    // The stop is set in page 2's progress call. Page 2 has already started after "new", but Abort
    // drops its sheet, so only page 1 is logged.
    EXPECT_EQ(print({"", 1, true, ppAllPages}, &completed),
              (std::vector<std::string>{"begin Untitled", "Page 1", "new", "abort"}));
    EXPECT_FALSE(completed);
    EXPECT_EQ(progress, (std::vector<int>{1, 2}));
}

TEST_F(PrintJob, ABadPageListPrintsNothing)
{
    addNumberedPages(3);
    LoggingTarget target(system);
    // The malformed list "1,,3" throws before any document begins, so the log stays empty.
    EXPECT_THROW(PrintBuiltPages(report, store(), target, {"1,,3", 1, true, ppAllPages}), Error);
    EXPECT_TRUE(target.log.empty());

    // A printer that takes no document (no file named) gets nothing more.
    target.refuse = true;
    // A refused BeginDoc makes the call return false and adds nothing to the log.
    EXPECT_FALSE(PrintBuiltPages(report, store(), target, {"", 1, true, ppAllPages}));
    EXPECT_TRUE(target.log.empty());
}

TEST_F(PrintJob, PrintPreparedClearsStoppedAndKeepsTheMouseHandler)
{
    addNumberedPages(2);
    int mouseOvers = 0;
    report.OnMouseOverObject = [&](TnqView&, int&) { ++mouseOvers; };
    report.Stopped = true;
    LoggingTarget target(system);
    // An empty request prints both pages as begin, page 1, new, page 2, end: five entries.
    EXPECT_TRUE(PrintPrepared(report, store(), target, {}, nullptr));
    EXPECT_EQ(target.log.size(), 5u);
    EXPECT_FALSE(report.Stopped);
    ASSERT_TRUE(report.OnMouseOverObject);
    EXPECT_EQ(engineState().ActiveReport, &report);
}

TEST_F(PrintJob, ChangePrinterSettlesTheTemplatePagesOnTheNewPrinter)
{
    platform::MemoryPrinterDevice& second = system.add("Plotter");
    second.paperList = {{9, "A4"}};
    second.dpi = 300;
    TnqPage& page = report.Pages.Add();
    startPrinterModel(&system);
    TnqPrinter& printer = printerModel();

    // The template page's PrnInfo is recomputed from the new printer's capabilities, at 300 dpi.
    ASSERT_TRUE(ChangePrinter(report, 0, 1));
    EXPECT_EQ(printer.PrinterIndex, 1);
    EXPECT_EQ(report.PrinterName, "Plotter");
    EXPECT_EQ(page.PrnInfo.SheetWidthDev, second.caps().physicalWidth);
    EXPECT_TRUE(ui.messages.empty());

    // When switching back fails, the call returns false, shows exactly one message, and leaves the
    // printer index and report name on "Plotter".
    system.devices[0]->failing = true;
    EXPECT_FALSE(ChangePrinter(report, 1, 0));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "\xCB\xF9\xD1\xA1\xB4\xF2\xD3\xA1\xBB\xFA\xB4\xED\xCE\xF3");
    EXPECT_EQ(printer.PrinterIndex, 1);
    EXPECT_EQ(report.PrinterName, "Plotter");
}
