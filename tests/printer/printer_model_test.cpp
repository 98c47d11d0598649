/*
 * Checks TnqPrinter, the printer model. AttachPrinter lists the platform's printers and appends a
 * virtual printer; with no system, or with a failing driver, the virtual printer is used alone.
 * ApplyPaper sets paper, bin and orientation; on a device it also reads back what the device
 * accepted. FillMetrics turns the current paper into device and page-unit metrics. A
 * MemoryPrinterSystem supplies the devices, and the process-wide model is started and stopped
 * around the last checks.
 */
#include "engine/core/string_table.h"
#include "engine/printer/paper_table.h"
#include "engine/printer/printer_model.h"
#include "platform/memory_printer.h"

#include <gtest/gtest.h>
#include <memory>

using namespace nq;

namespace {

// A printer with no system attached, so only the virtual printer and its paper table are in play.
std::unique_ptr<TnqPrinter> virtualOnly()
{
    auto p = std::make_unique<TnqPrinter>();
    p->AttachPrinter(nullptr);
    return p;
}

TnqPrinterMetrics metricsOf(const TnqPrinter& p)
{
    TnqPrinterMetrics m;
    p.FillMetrics(m);
    return m;
}

// A device offering three papers and two sources, currently on paper code 9.
platform::MemoryPrinterDevice& addOfficePrinter(platform::MemoryPrinterSystem& system)
{
    auto& d = system.add("Office");
    d.paperList = {{9, "A4"}, {11, "A5"}, {1, "Letter"}};
    d.sourceList = {{15, "Tray 1"}, {7, "Manual"}};
    d.current.paperCode = 9;
    return d;
}

} // namespace

TEST(PrinterModel, WithoutPrintersOnlyTheVirtualPrinterIsListed)
{
    TnqPrinter p;
    p.AttachPrinter(nullptr);
    ASSERT_EQ(p.PrinterNames.size(), 1u);
    EXPECT_EQ(p.PrinterNames[0], text(TextId::VirtualPrinter));
    EXPECT_TRUE(p.IsVirtual());
    // The paper list is the full 67-entry paper table, whose last entry is the custom paper.
    EXPECT_EQ(p.PaperCount, 67);
    EXPECT_EQ(p.PaperNames.back(), text(TextId::CustomPaper));
    EXPECT_EQ(p.PaperWidth, 2100);
    EXPECT_EQ(p.PaperHeight, 2970);
    EXPECT_EQ(p.BinNames, StringList{text(TextId::DefaultBin)});
}

TEST(PrinterModel, VirtualPrinterMetrics)
{
    struct Case {
        int code, width, height, orientation;
        int paperWidth, paperHeight, sheetWidth, sheetHeight;
    } cases[] = {
        {9, 0, 0, 0, 2100, 2970, 758, 1071},        // A4 portrait
        {9, 0, 0, 1, 2970, 2100, 1071, 758},        // A4 landscape
        {256, 1000, 1500, 0, 1000, 1500, 361, 541}, // custom size kept as given
        {11, 0, 0, 0, 1480, 2100, 534, 758},        // A5
    };
    for (const Case& c : cases) {
        auto owner = virtualOnly();
        TnqPrinter& p = *owner;
        p.ApplyPaper(c.code, c.width, c.height, -1, c.orientation, true);
        EXPECT_EQ(p.PaperWidth, c.paperWidth) << c.code;
        EXPECT_EQ(p.PaperHeight, c.paperHeight) << c.code;
        TnqPrinterMetrics m = metricsOf(p);
        // Sheet sizes scale with the paper: 1000 gives 361 and 2100 gives 758, and landscape swaps
        // width and height.
        EXPECT_EQ(m.SheetWidth, c.sheetWidth) << c.code;
        EXPECT_EQ(m.SheetHeight, c.sheetHeight) << c.code;
        // The virtual printer has a fixed border of 18 units, so its area is the sheet less 36 on
        // each axis.
        EXPECT_EQ(m.OffsetX, 18);
        EXPECT_EQ(m.OffsetY, 18);
        EXPECT_EQ(m.AreaWidth, c.sheetWidth - 36);
        EXPECT_EQ(m.AreaHeight, c.sheetHeight - 36);
    }
}

TEST(PrinterModel, SamePaper)
{
    auto owner = virtualOnly();
    TnqPrinter& p = *owner;
    p.ApplyPaper(256, 2101, 2969, -1, 0, true);
    // Custom sizes match within one unit each way (2101 against 2100, 2969 against 2970), but a
    // difference of two does not. In these cases a current bin of -1 accepts a request for bin 5,
    // and orientation and code must match exactly.
    EXPECT_TRUE(p.SamePaper(256, 2100, 2970, 5, 0));
    EXPECT_FALSE(p.SamePaper(256, 2100, 2970, -1, 1));
    EXPECT_FALSE(p.SamePaper(256, 2103, 2970, -1, 0));
    EXPECT_FALSE(p.SamePaper(9, 2101, 2969, -1, 0));
    p.ApplyPaper(256, 2102, 2970, -1, 0, true);
    EXPECT_FALSE(p.SamePaper(256, 2100, 2970, -1, 0));

    p.ApplyPaper(9, 0, 0, 15, 0, true);
    // With bin 15 current, a request for -1 or for its 16-bit form matches, as does 15, but bin 7
    // does not.
    EXPECT_TRUE(p.SamePaper(9, 0, 0, -1, 0));
    EXPECT_TRUE(p.SamePaper(9, 0, 0, 0xFFFF, 0)); // -1 on its low 16 bits
    EXPECT_TRUE(p.SamePaper(9, 0, 0, 15, 0));
    EXPECT_FALSE(p.SamePaper(9, 0, 0, 7, 0));
}

TEST(PrinterModel, IndexLookupsFallBack)
{
    auto owner = virtualOnly();
    TnqPrinter& p = *owner;
    // Code 9 sits at index 8 of the table. Unknown paper codes fall back to the last, custom
    // entry, and unknown bins to index 0.
    EXPECT_EQ(p.PaperIndexOf(9), 8);
    EXPECT_EQ(p.PaperIndexOf(48), p.PaperCount - 1); // not in the table: "自定义"
    EXPECT_EQ(p.BinIndexOf(12345), 0);
    EXPECT_EQ(p.BinIndexOf(-1), 0);
    // An unknown code is still accepted as the current paper.
    p.ApplyPaper(48, 1000, 1000, -1, 0, true);
    EXPECT_EQ(p.PaperCode, 48);
}

TEST(PrinterModel, ReadsThePlatformPrinter)
{
    platform::MemoryPrinterSystem system;
    system.add("Label");
    addOfficePrinter(system);
    system.setCurrentIndex(1);

    TnqPrinter p;
    p.AttachPrinter(&system);
    // The virtual printer comes after the system's printers, so VirtualIndex equals the number of
    // system printers.
    EXPECT_EQ(p.PrinterNames, (StringList{"Label", "Office", text(TextId::VirtualPrinter)}));
    EXPECT_EQ(p.PrinterIndex, 1);
    EXPECT_EQ(p.VirtualIndex, 2);
    EXPECT_EQ(p.DeviceName, "Office");
    EXPECT_EQ(p.PaperCodes, (std::vector<int>{9, 11, 1}));
    // The bin codes start with -1 ahead of the device's sources, which is why BinIndexOf(7) is 2.
    EXPECT_EQ(p.BinCodes, (std::vector<int>{-1, 15, 7}));
    EXPECT_EQ(p.BinCount, 3);
    EXPECT_EQ(p.PaperWidth, 2100);
    EXPECT_EQ(p.PaperHeight, 2970);
    EXPECT_EQ(p.BinIndexOf(7), 2);

    // 600 dpi, 25 pixels unprintable on every side.
    TnqPrinterMetrics m = metricsOf(p);
    // 4961 device pixels across map to the same 758-unit sheet as the virtual A4. The 25-pixel
    // offset rounds to 4 units, and the area loses 50 pixels.
    EXPECT_EQ(m.SheetWidthDev, 4961);
    EXPECT_EQ(m.OffsetXDev, 25);
    EXPECT_EQ(m.SheetWidth, 758);
    EXPECT_EQ(m.OffsetX, 4);
    EXPECT_EQ(m.AreaWidthDev, 4911);
}

TEST(PrinterModel, ApplyingPaperReflectsWhatTheDriverAccepted)
{
    platform::MemoryPrinterSystem system;
    auto& office = addOfficePrinter(system);
    // The device refuses any paper outside its list, as the A3 request below shows.
    office.strictPapers = true;
    TnqPrinter p;
    p.AttachPrinter(&system);

    p.ApplyPaper(11, 0, 0, 7, 1, false);
    EXPECT_EQ(office.current.paperCode, 11);
    EXPECT_TRUE(office.current.landscape);
    EXPECT_EQ(office.current.paperSource, 7);
    EXPECT_EQ(p.PaperWidth, 2100); // A5 landscape, read back from the device
    EXPECT_EQ(p.PaperHeight, 1480);
    EXPECT_EQ(p.Orientation, 1);

    p.ApplyPaper(8, 0, 0, -1, 0, false); // A3 is not offered: the driver keeps A4
    EXPECT_EQ(p.PaperCode, 9);
    EXPECT_EQ(office.current.paperSource, 7); // the default source leaves the tray alone
}

TEST(PrinterModel, NothingChangesWhileAJobRuns)
{
    platform::MemoryPrinterSystem system;
    addOfficePrinter(system);
    TnqPrinter p;
    p.AttachPrinter(&system);
    system.jobRunning = true;
    // While a job is running, ApplyPaper leaves the paper and the orientation as they were.
    p.ApplyPaper(11, 0, 0, -1, 1, true);
    EXPECT_EQ(p.PaperCode, 9);
    EXPECT_EQ(p.Orientation, 0);
}

TEST(PrinterModel, AFailingDriverIsReplacedByTheVirtualPrinter)
{
    platform::MemoryPrinterSystem system;
    addOfficePrinter(system).failing = true;
    TnqPrinter p;
    p.AttachPrinter(&system);
    // The failing device leaves the model on the virtual printer, with its table and its A4 sheet
    // metrics.
    EXPECT_TRUE(p.IsVirtual());
    EXPECT_EQ(p.PaperCount, 67);
    EXPECT_EQ(metricsOf(p).SheetWidth, 758);
}

TEST(PrinterModel, SelectingPrinters)
{
    platform::MemoryPrinterSystem system;
    addOfficePrinter(system).current.paperCode = 11;
    TnqPrinter p;
    p.AttachPrinter(&system);
    EXPECT_EQ(p.PaperCode, 11);
    p.SelectPrinter(p.VirtualIndex);
    EXPECT_TRUE(p.IsVirtual());
    EXPECT_EQ(p.PaperWidth, 1480); // the virtual printer keeps the paper, sizes from its table
    EXPECT_EQ(p.PaperCount, 67);
    p.SelectPrinter(0);
    // Selecting index 0 goes back to the device, whose three papers replace the table.
    EXPECT_EQ(p.PaperCount, 3);
}

TEST(PrinterModel, StartUpRemembersThePaperOfNewPages)
{
    platform::MemoryPrinterSystem system;
    addOfficePrinter(system).current.paperCode = 1;
    startPrinterModel(&system);
    EXPECT_TRUE(printerModelReady());
    // Start-up takes the current device's paper, Letter here, as the paper code for new pages.
    EXPECT_EQ(defaultPagePaperCode(), 1);
    EXPECT_EQ(printerModel().PaperWidth, 2159);
    stopPrinterModel();
    EXPECT_FALSE(printerModelReady());
    // Without start-up the model comes up on the virtual printer.
    EXPECT_TRUE(printerModel().IsVirtual());
    EXPECT_EQ(defaultPagePaperCode(), 9);
    // The model is stopped again, because the call to printerModel() brought it up.
    stopPrinterModel();
}

TEST(PaperTable, HoldsTheVirtualPrintersPapers)
{
    const auto& table = paperTable();
    EXPECT_EQ(table.size(), 67u);
    EXPECT_EQ(table[8].code, 9);
    EXPECT_STREQ(table[19].name, "#10 Envelope, 4 1/8  x 9 1/2\"");
    for (const TPaperInfo& paper : table)
        EXPECT_TRUE(paper.code != 48 && paper.code != 49);
    EXPECT_EQ(table.back().code, kCustomPaper);
}
