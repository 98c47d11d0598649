// The values of the page, report and designer option windows: millimetres typed with
// "," or ".", the order and fallbacks of applying the page options, the printer switch
// of the report options, and the designer's state and editor fonts.

#include "designer/option_values.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/model/enums.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/printer/printer_model.h"
#include "platform/memory_printer.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "platform/settings.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace nq;

// Checks the text conversions and apply steps behind the page, report and designer option windows.
// Free functions turn layout units into millimetre text and back, pageOptionEntries builds string
// entries from a page, and applyPageOptions writes edited entries back in a fixed order that an
// unreadable column count interrupts part way. The page fixture swaps in a scripted UI and
// in-memory settings and restarts the printer model around each test, so each test sees only the
// printers it starts. Report options switch the printer and settle every page's paper again, while
// designer options and editor fonts go into state and through settings.
TEST(OptionValues, MillimetresShownWithFourDigitsAndTypedWithEitherSeparator)
{
    // 36 units make 10 mm, so 45 units give 45 × 10 / 36 = 12.5 mm; 100 units give 27.777…, shown
    // as 27.78 with four significant digits, and 7 units give 1.944.
    const struct {
        int32_t units;
        const char* shown;
    } shown[] = {{36, "10"}, {45, "12.5"}, {0, "0"}, {100, "27.78"}, {7, "1.944"}, {-18, "-5"}};
    for (const auto& c : shown)
        EXPECT_EQ(millimetresText(c.units), c.shown) << c.units;
    // Paper sizes are in tenths of a millimetre, so 2159 shows as 215.9 and a whole 2970 shows no
    // fraction.
    EXPECT_EQ(paperMillimetresText(2159), "215.9");
    EXPECT_EQ(paperMillimetresText(2970), "297");

    // Typed text is trimmed and may use a comma or a point: 12,5 mm × 3.6 = 45 units. A sign and
    // an exponent are read, but a trailing unit, an inner space, hex, inf and nan are refused, an
    // exponent too large for a double fails, and 1e9 mm is held at the bound of 1,000,000 units
    // instead of overflowing.
    const struct {
        const char* typed;
        std::optional<int32_t> units;
    } typed[] = {
        {"12,5", 45},  {" 12.5 ", 45},     {"10", 36},           {"\t10\t", 36}, {"27.78", 100},
        {"-5", -18},   {"+5", 18},         {"1e1", 36},          {"0", 0},       {"", std::nullopt},
        {"  ", {}},    {"abc", {}},        {"1,2,3", {}},        {"12 5", {}},   {"12,5mm", {}},
        {"inf", {}},   {"nan", {}},        {"0x10", {}},         {"+-5", {}},    {"-", {}},
        {"1e400", {}}, {"1e9", 1'000'000}, {"-1e9", -1'000'000},
    };
    for (const auto& c : typed)
        EXPECT_EQ(unitsFromMillimetres(c.typed), c.units) << '"' << c.typed << '"';
    // The paper variant reads into tenths of a millimetre and takes the same separators.
    EXPECT_EQ(tenthsFromMillimetres("210"), 2100);
    EXPECT_EQ(tenthsFromMillimetres("215,9"), 2159);
    EXPECT_EQ(tenthsFromMillimetres("x"), std::nullopt);
}

TEST(OptionValues, ColumnsStepNotBelowNoneAndFailOnANonInteger)
{
    // The count moves by the step and is held between 0 and 100: a negative entry steps to 0, and
    // the largest int steps to 100 without wrapping.
    EXPECT_EQ(stepColumns("1", -1), "0");
    EXPECT_EQ(stepColumns("0", -1), "0");
    EXPECT_EQ(stepColumns("3", 1), "4");
    EXPECT_EQ(stepColumns("-4", 1), "0");
    EXPECT_EQ(stepColumns("2147483647", 1), "100");
    // A text that is not an integer, even one with a decimal comma, throws Error rather than being
    // rounded.
    try {
        stepColumns("2,5", 1);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'2,5' is not a valid integer value");
    }
}

namespace {

class PageOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetEngineState();
        previous = platform::installServices({&ui, &settings, nullptr});
        // Any model still running is stopped first, so every test starts from the same printer
        // state.
        stopPrinterModel();
        startPrinterModel(nullptr); // the virtual printer
        report.Pages.Add();
    }
    void TearDown() override
    {
        report.Clear();
        stopPrinterModel();
        platform::installServices(previous);
        resetEngineState();
    }

    // Every fixture test works on the single page added in SetUp.
    TnqPage& page() { return report.Pages[0]; }
    // Position of a paper code in the printer model's paper list, the form in which the entries
    // hold the paper.
    int paperIndex(int code) { return printerModel().PaperIndexOf(code); }

    platform::ScriptedUi ui;
    platform::MemorySettings settings;
    platform::Services previous;
    TnqReport report;
    DesignerOptions options;
};

} // namespace

TEST_F(PageOptionsTest, EntriesShowThePage)
{
    // Margins are left, top, right and bottom in units; MarginsUsed 0 shows as StretchToPrintArea
    // set, and UnlimitedHeight is taken from the designer options, not from the page.
    page().Margins = {36, 45, 100, 0};
    page().ColumnGap = 18;
    page().Columns = 3;
    page().MarginsUsed = 0;
    page().PrintToPrevPage = kWordTrue;
    options.UnlimitedHeight = true;
    PageOptionEntries e = pageOptionEntries(page(), options, printerModel());
    EXPECT_EQ((std::array{e.Left, e.Top, e.Right, e.Bottom, e.ColumnGap}),
              (std::array<std::string, 5>{"10", "12.5", "27.78", "0", "5"}));
    EXPECT_EQ(e.Columns, "3");
    EXPECT_TRUE(e.StretchToPrintArea);
    EXPECT_TRUE(e.PrintToPrevPage);
    EXPECT_TRUE(e.UnlimitedHeight);
    // A new page is on paper code 9 and shows it by its list position, with no bin chosen.
    EXPECT_EQ(e.PaperIndex, paperIndex(9));
    EXPECT_EQ(e.PaperWidth, ""); // only a custom size shows its width and height
    EXPECT_EQ(e.BinIndex, 0);
    EXPECT_FALSE(isCustomPaperIndex(printerModel(), e.PaperIndex));

    // A custom paper of 1000 × 1500 tenths takes the last index of the list and shows as 100 × 150
    // mm.
    page().ChangePaper(kCustomPaperCode, 1000, 1500, -1, poPortrait);
    e = pageOptionEntries(page(), options, printerModel());
    EXPECT_EQ(e.PaperIndex, printerModel().PaperCount - 1);
    EXPECT_TRUE(isCustomPaperIndex(printerModel(), e.PaperIndex));
    EXPECT_EQ(e.PaperWidth, "100");
    EXPECT_EQ(e.PaperHeight, "150");
}

// Entries built from a custom landscape page and applied unchanged must leave paper, orientation,
// margins, gap and columns as they were, so the text round trip loses nothing.
TEST_F(PageOptionsTest, UnchangedEntriesLeaveThePageAsItWas)
{
    page().ChangePaper(kCustomPaperCode, 1234, 2345, -1, poLandscape);
    page().Margins = {36, 40, 50, 60};
    page().ColumnGap = 20;
    page().Columns = 2;
    const std::array paper{page().PaperCode, page().PaperWidth, page().PaperHeight};
    applyPageOptions(pageOptionEntries(page(), options, printerModel()), page(), options,
                     printerModel());
    EXPECT_EQ((std::array{page().PaperCode, page().PaperWidth, page().PaperHeight}), paper);
    EXPECT_EQ(page().Orientation, poLandscape);
    EXPECT_EQ((std::array{page().Margins.Left, page().Margins.Top, page().Margins.Right,
                          page().Margins.Bottom, page().ColumnGap, page().Columns}),
              (std::array{36, 40, 50, 60, 20, 2}));
}

TEST_F(PageOptionsTest, CustomSizeIsReadOrFallsBackToA4)
{
    // Each case starts from A5, picks the custom paper and types a size; an unreadable, empty,
    // zero or negative dimension puts the page on code 9 at 2100 × 2970 tenths rather than keeping
    // A5. "21O" holds a letter O, not a zero.
    const struct {
        const char* width;
        const char* height;
        int32_t code, paperWidth, paperHeight;
    } cases[] = {
        {"210", "297", kCustomPaperCode, 2100, 2970},
        {" 100,5", "150.25 ", kCustomPaperCode, 1005, 1502}, // 1502.5 to the even neighbour
        {"21O", "297", 9, 2100, 2970},
        {"210", "", 9, 2100, 2970},
        {"0", "297", 9, 2100, 2970},
        {"-210", "297", 9, 2100, 2970},
    };
    for (const auto& c : cases) {
        page().ChangePaper(11, 0, 0, -1, poPortrait); // A5
        PageOptionEntries e = pageOptionEntries(page(), options, printerModel());
        e.PaperIndex = paperIndex(kCustomPaperCode);
        e.PaperWidth = c.width;
        e.PaperHeight = c.height;
        applyPageOptions(e, page(), options, printerModel());
        EXPECT_EQ((std::array{page().PaperCode, page().PaperWidth, page().PaperHeight}),
                  (std::array{c.code, c.paperWidth, c.paperHeight}))
            << c.width << " x " << c.height;
        // The sheet follows the paper the page settled on.
        EXPECT_EQ(page().PrnInfo.SheetWidth,
                  int(std::nearbyint(c.paperWidth * (93 / 1.015) / 254)));
    }
}

// Putting a text that cannot be read into any one of the five length fields zeroes all four
// margins and the column gap, even though the other four fields are readable.
TEST_F(PageOptionsTest, OneUnreadableMarginClearsAllMarginsAndTheGap)
{
    const char* unreadable[] = {"x", "", "1..2"};
    for (int field = 0; field < 5; ++field) {
        for (const char* text : unreadable) {
            page().Margins = {10, 10, 10, 10};
            page().ColumnGap = 10;
            PageOptionEntries e = pageOptionEntries(page(), options, printerModel());
            e.Left = "12,5";
            e.Top = "5";
            e.Right = "5";
            e.Bottom = "5";
            e.ColumnGap = "5";
            std::string* fields[] = {&e.Left, &e.Top, &e.Right, &e.Bottom, &e.ColumnGap};
            *fields[field] = text;
            applyPageOptions(e, page(), options, printerModel());
            EXPECT_EQ((std::array{page().Margins.Left, page().Margins.Top, page().Margins.Right,
                                  page().Margins.Bottom, page().ColumnGap}),
                      (std::array{0, 0, 0, 0, 0}))
                << "field " << field << " \"" << text << '"';
        }
    }
    // After the loop everything is 0, so only the typed fields change: 12,5 mm gives 45 units and
    // a padded 10 gives 36.
    PageOptionEntries e = pageOptionEntries(page(), options, printerModel());
    e.Left = "12,5";
    e.Bottom = " 10 ";
    applyPageOptions(e, page(), options, printerModel());
    EXPECT_EQ(page().Margins.Left, 45);
    EXPECT_EQ(page().Margins.Bottom, 36);
}

// Flags, orientation, paper and margins are written before the column count is read, so the
// count's error comes after them and leaves only Columns at 2. A valid count is applied
// afterwards, and 250 is held to 100.
TEST_F(PageOptionsTest, ANonIntegerColumnCountStopsAfterThePaperAndMargins)
{
    page().Columns = 2;
    PageOptionEntries e = pageOptionEntries(page(), options, printerModel());
    e.PrintToPrevPage = true;
    e.StretchToPrintArea = true;
    e.UnlimitedHeight = true;
    // Orientation 1 is applied as landscape.
    e.Orientation = 1;
    e.PaperIndex = paperIndex(11); // A5
    e.Left = "10";
    e.Columns = "3.5";
    try {
        applyPageOptions(e, page(), options, printerModel());
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "'3.5' is not a valid integer value");
    }
    EXPECT_EQ(page().PrintToPrevPage, kWordTrue);
    EXPECT_EQ(page().MarginsUsed, 0);
    EXPECT_TRUE(options.UnlimitedHeight);
    EXPECT_EQ(page().Margins.Left, 36);
    EXPECT_EQ(page().Columns, 2);
    // A5 landscape, and the sheet drawn for it.
    EXPECT_EQ((std::array{page().PaperCode, page().PaperWidth, page().PaperHeight}),
              (std::array{11, 2100, 1480}));
    EXPECT_EQ(page().Orientation, poLandscape);
    EXPECT_GT(page().PrnInfo.SheetWidth, page().PrnInfo.SheetHeight);

    e.Columns = "3";
    applyPageOptions(e, page(), options, printerModel());
    EXPECT_EQ(page().Columns, 3);
    e.Columns = "250";
    applyPageOptions(e, page(), options, printerModel());
    EXPECT_EQ(page().Columns, 100);
}

TEST_F(PageOptionsTest, PaperSourceOfTheChosenPrinter)
{
    // The device offers two paper sources but the model lists three bin names, so BinIndex 2 picks
    // the second source, code 15, and reading the page back shows 2 again.
    platform::MemoryPrinterSystem system;
    platform::MemoryPrinterDevice& device = system.add("Office");
    device.paperList = {{9, "A4"}, {11, "A5"}};
    device.sourceList = {{7, "Upper"}, {15, "Manual"}};
    stopPrinterModel();
    startPrinterModel(&system);
    TnqPrinter& printer = printerModel();
    ASSERT_EQ(printer.BinNames.size(), 3u);
    page().ChangePaper(9, 0, 0, -1, poPortrait);
    PageOptionEntries e = pageOptionEntries(page(), options, printer);
    EXPECT_EQ(e.BinIndex, 0);
    e.BinIndex = 2;
    applyPageOptions(e, page(), options, printer);
    EXPECT_EQ(page().PaperBin, 15);
    EXPECT_EQ(pageOptionEntries(page(), options, printer).BinIndex, 2);
    // Stopped here while the local printer system the model was started on still exists.
    stopPrinterModel();
}

TEST_F(PageOptionsTest, ReportOptionsSwitchThePrinterAndEveryPageTakesItsPaperAgain)
{
    // Two devices with the same papers, the second at 300 dpi; the device widths of both pages are
    // recorded on the first printer so they can be compared after the switch.
    platform::MemoryPrinterSystem system;
    platform::MemoryPrinterDevice& office = system.add("Office");
    office.paperList = {{9, "A4"}, {11, "A5"}};
    platform::MemoryPrinterDevice& plotter = system.add("Plotter");
    plotter.paperList = {{9, "A4"}, {11, "A5"}};
    plotter.dpi = 300;
    system.currentPrinter = 0;
    stopPrinterModel();
    startPrinterModel(&system);
    report.Clear();
    report.Pages.Add().ChangePaper(9, 0, 0, -1, poPortrait);
    report.Pages.Add().ChangePaper(11, 0, 0, -1, poLandscape);
    const int sheets[] = {report.Pages[0].PrnInfo.SheetWidthDev,
                          report.Pages[1].PrnInfo.SheetWidthDev};

    // ChooseOnLoad is the inverse of UseDefaultPrinter, and a true flag is stored as -1. Applying
    // switches the model to the plotter, records its name and settles each page's paper again on
    // it.
    ReportOptionEntries e = reportOptionEntries(report, printerModel());
    EXPECT_EQ(e.PrinterIndex, 0);
    EXPECT_TRUE(e.ChooseOnLoad); // UseDefaultPrinter is off in a new report
    EXPECT_FALSE(e.TwoPass);
    e.PrinterIndex = 1;
    e.ChooseOnLoad = false;
    e.TwoPass = true;
    ASSERT_TRUE(applyReportOptions(e, report));
    EXPECT_EQ(report.UseDefaultPrinter, -1);
    EXPECT_EQ(report.TwoPass, -1);
    EXPECT_EQ(report.PrinterName, "Plotter");
    EXPECT_EQ(printerModel().PrinterIndex, 1);
    // Half the resolution: half the device pixels, A4 portrait and A5 landscape alike.
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(report.Pages[i].PrnInfo.SheetWidthDev, sheets[i] / 2.0, 1) << i;
    // A5 landscape is as wide as A4 portrait, so the two recorded widths are within 5% of each
    // other.
    EXPECT_GT(sheets[1], sheets[0] * 0.95);
    EXPECT_EQ(report.Pages[1].Orientation, poLandscape);

    // A printer that fails: the user is told, the flags stay as chosen.
    office.failing = true;
    // Going back to the failing device makes applyReportOptions return false with one message, yet
    // UseDefaultPrinter is still written from ChooseOnLoad and the model stays on the plotter.
    e = reportOptionEntries(report, printerModel());
    EXPECT_FALSE(e.ChooseOnLoad);
    e.PrinterIndex = 0;
    e.ChooseOnLoad = true;
    EXPECT_FALSE(applyReportOptions(e, report));
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(report.UseDefaultPrinter, 0);
    EXPECT_EQ(printerModel().PrinterIndex, 1);
    stopPrinterModel();
}

TEST(OptionValues, DesignerTabKeepsTheUnlimitedHeightAndFontsKeepTheirTypedSizes)
{
    // applyDesignerTab copies the tab's choices into the state but leaves UnlimitedHeight alone;
    // that flag is set through applyPageOptions.
    DesignerOptions state;
    state.UnlimitedHeight = true;
    DesignerOptions chosen;
    chosen.GridSize = 18;
    chosen.Units = DesignUnits::Inches;
    chosen.GrayButtons = true;
    chosen.BandTitles = false;
    chosen.LocalizedPropNames = true;
    chosen.Position = PagePosition::Left;
    chosen.UnlimitedHeight = false;
    applyDesignerTab(chosen, state);
    EXPECT_EQ(state.GridSize, 18);
    EXPECT_EQ(state.Units, DesignUnits::Inches);
    EXPECT_TRUE(state.GrayButtons);
    EXPECT_FALSE(state.BandTitles);
    EXPECT_TRUE(state.LocalizedPropNames);
    EXPECT_EQ(state.Position, PagePosition::Left);
    EXPECT_TRUE(state.UnlimitedHeight);

    // Empty settings give the default fonts with UseDefaultFont set. Sizes are kept as typed text,
    // so even "1x" is written and read back unchanged.
    platform::MemorySettings settings;
    EditorFonts fonts;
    fonts.Load(settings);
    EXPECT_EQ((std::array{fonts.TextFontName, fonts.TextFontSize, fonts.ScriptFontName,
                          fonts.ScriptFontSize}),
              (std::array<std::string, 4>{"Arial", "10", "Courier New", "10"}));
    EXPECT_TRUE(fonts.UseDefaultFont);
    fonts.UseDefaultFont = false;
    fonts.TextFontName = "SimSun";
    fonts.TextFontSize = "12";
    fonts.ScriptFontSize = "1x";
    fonts.Save(settings);
    EXPECT_EQ(settings.read(kDesignerSection, "ScriptFontSize"), "1x");
    EditorFonts read;
    read.Load(settings);
    EXPECT_FALSE(read.UseDefaultFont);
    EXPECT_EQ(read.TextFontName, "SimSun");
    EXPECT_EQ(read.TextFontSize, "12");
    EXPECT_EQ(read.ScriptFontSize, "1x");
}
