/*
 * Tests the report and page model. This covers the defaults of a new report and page, and how
 * constructor arguments settle into paper code, size, bin and printer sheet data. It also covers
 * margin properties that answer differently in design and print modes, and editing the page
 * collection by index. Further tests check that engine-wide active references are cleared when
 * pages, reports or datasets are destroyed, and cover dataset end handling, the fallback literal
 * parser and the script constant tables. Several tests write engineState() directly through the
 * ModelTest fixture.
 */
#include "engine/core/errors.h"
#include "engine/model/band_view.h"
#include "engine/model/expression_hooks.h"
#include "engine/model/report.h"
#include "engine/model/report_dataset.h"
#include "engine/model/script_constants.h"
#include "model_fixture.h"

#include <map>

using namespace nq;

using Reports = ModelTest;

TEST_F(Reports, NewReportAndPageDefaults)
{
    TnqReport report;
    EXPECT_EQ(report.Pages.Count(), 0);
    EXPECT_EQ(report.Pages.Parent, &report);
    EXPECT_EQ(report.ReportType, rtSimple);
    EXPECT_TRUE(report.ShowProgress && report.ModalPreview && report.ModifyPrepared);
    EXPECT_TRUE(report.DefaultCollate);
    EXPECT_EQ(report.DefaultCopies, 1);
    EXPECT_EQ(report.InitialZoom, pzDefault);

    // Add returns a reference to the new page, whose defaults are checked in place.
    TnqPage& page = report.Pages.Add();
    EXPECT_EQ(page.PaperCode, 9);
    EXPECT_EQ(page.PaperWidth, 2100);
    EXPECT_EQ(page.PaperHeight, 2970);
    EXPECT_EQ(page.Orientation, poPortrait);
    EXPECT_EQ(page.PaperBin, 0xFFFF); // the printer's default bin
    EXPECT_EQ(page.MarginsUsed, 0xFFFF);
    EXPECT_EQ(page.Margins, TnqRect{});
    EXPECT_EQ(page.PageKind, ptReport);
    EXPECT_EQ(page.BorderStyle, bsDialog);
    EXPECT_EQ(page.Caption, "Form");
    EXPECT_EQ(page.Color, clBtnFace);
    EXPECT_EQ(page.Left, 220);
    EXPECT_EQ(page.Top, 120);
    EXPECT_EQ(page.Width, 380);
    EXPECT_EQ(page.Height, 300);
    EXPECT_EQ(page.Position, poScreenCenter);
    EXPECT_TRUE(page.Visible);
}

TEST_F(Reports, PagesTakeThePaperThePrinterSettlesOn)
{
    // Each case gives constructor input, then the settled values and the sheet size. A bin of -1
    // settles to 0xFFFF and an explicit 7 is kept, except with a custom size. Landscape swaps both
    // the paper size and the sheet size, as in 2100x2970 becoming 2970x2100.
    struct Case {
        int32_t code, width, height, bin;
        uint8_t orientation;
        int32_t settledCode, settledWidth, settledHeight, settledBin;
        int32_t sheetWidth, sheetHeight;
    } cases[] = {
        {9, 0, 0, -1, poPortrait, 9, 2100, 2970, 0xFFFF, 758, 1071},
        {9, 0, 0, -1, poLandscape, 9, 2970, 2100, 0xFFFF, 1071, 758},
        {11, 1, 1, -1, poPortrait, 11, 1480, 2100, 0xFFFF, 534, 758},
        {9, 0, 0, 7, poPortrait, 9, 2100, 2970, 7, 758, 1071},
        // Codes 48 and 49 are no paper of the virtual printer: a custom size instead.
        {48, 2000, 1000, 7, poPortrait, 256, 2000, 1000, 0xFFFF, 721, 361},
        {256, 1500, 1200, -1, poPortrait, 256, 1500, 1200, 0xFFFF, 541, 433},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The argument order is code, width, height, bin, orientation. Given sizes of 0 or 1 for a
        // listed code are replaced by that code's own size, as in 1x1 becoming 1480x2100 for code
        // 11.
        TnqPage page(c.code, c.width, c.height, c.bin, c.orientation);
        EXPECT_EQ(page.PaperCode, c.settledCode);
        EXPECT_EQ(page.PaperWidth, c.settledWidth);
        EXPECT_EQ(page.PaperHeight, c.settledHeight);
        EXPECT_EQ(page.Orientation, c.orientation);
        EXPECT_EQ(page.PaperBin, c.settledBin);
        EXPECT_EQ(page.PrnInfo.SheetWidth, c.sheetWidth);
        EXPECT_EQ(page.PrnInfo.SheetHeight, c.sheetHeight);
        // The offset is 18 for every case and the area width is the sheet width minus 36, so 758
        // gives 722.
        EXPECT_EQ(page.PrnInfo.OffsetX, 18);
        EXPECT_EQ(page.PrnInfo.AreaWidth, c.sheetWidth - 36);
    }
}

TEST_F(Reports, MarginPropertiesReadThePrintBoundsWhileBuilding)
{
    TnqPage page(9, 0, 0, -1, poPortrait); // sheet 758 x 1071, printable from 18 to 740 x 1053
    // As the design-mode checks show, left is 36, top is 0, right is 0 and bottom is 50.
    page.Margins = {36, 0, 0, 50};
    struct Case {
        bool marginsUsed;
        int left, top, right, bottom;
    } cases[] = {
        {true, 36, 18, 740, 1021},
        {false, 0, 0, 758, 1071},
    };
    for (const Case& c : cases) {
        page.MarginsUsed = c.marginsUsed ? 0xFFFF : 0;
        // While designing, the properties return the stored margins whatever MarginsUsed holds.
        engineState().DocumentMode = DocumentModeKind::Designing;
        EXPECT_EQ(page.GetProperty("LeftMargin").toInteger(), 36);
        EXPECT_EQ(page.GetProperty("TopMargin").toInteger(), 0);
        EXPECT_EQ(page.GetProperty("RightMargin").toInteger(), 0);
        EXPECT_EQ(page.GetProperty("BottomMargin").toInteger(), 50);
        // While printing with margins used, each value becomes an edge: left 36 stays 36, top 0
        // rises to the printable 18, right 0 becomes 758-18=740 and bottom 50 becomes
        // 1071-50=1021. With margins unused, the whole sheet 0, 0, 758, 1071 is returned.
        engineState().DocumentMode = DocumentModeKind::Printing;
        EXPECT_EQ(page.GetProperty("LEFTMARGIN").toInteger(), c.left);
        EXPECT_EQ(page.GetProperty("TOPMARGIN").toInteger(), c.top);
        EXPECT_EQ(page.GetProperty("RIGHTMARGIN").toInteger(), c.right);
        EXPECT_EQ(page.GetProperty("BOTTOMMARGIN").toInteger(), c.bottom);
    }

    // A page footer band takes its height off the bottom while a report is built.
    TnqBandView footerView(btPageFooter);
    TnqBand footer;
    footer.View = &footerView;
    footer.Height = 40;
    // Bands are indexed by band type. MarginsUsed is 0 after the loop, so printing gives
    // 1071-40=1031, while designing ignores the footer and gives 1071.
    page.Bands[btPageFooter] = &footer;
    EXPECT_EQ(page.bottomEdge(), 1031);
    engineState().DocumentMode = DocumentModeKind::Designing;
    EXPECT_EQ(page.bottomEdge(), 1071);
}

TEST_F(Reports, ClearFreesPagesAndDictionary)
{
    TnqReport report;
    report.CreateObject(report.Pages.Add(), otMemo);
    report.Pages.Add();
    report.Dictionary.Variables = {{" Totals", ""}, {"Sum", "[A]+[B]"}};
    report.Dictionary.FieldAliases = {{"cds", "Body"}};
    report.Dictionary.BandDatasources = {{"nqDBDataSet1", "Rows"}};
    // Clear drops the pages, the objects created on them and all three dictionary tables. The memo
    // created on the first page, looked up as Memo1, is then gone.
    report.Clear();
    EXPECT_EQ(report.Pages.Count(), 0);
    EXPECT_TRUE(report.Dictionary.Variables.empty());
    EXPECT_TRUE(report.Dictionary.FieldAliases.empty());
    EXPECT_TRUE(report.Dictionary.BandDatasources.empty());
    EXPECT_EQ(report.FindObject("Memo1"), nullptr);
}

TEST_F(Reports, PagesAreDeletedAndMovedByIndex)
{
    TnqReport report;
    for (const char* name : {"A", "B", "C"})
        report.Pages.Add().Name = name;
    // Move(0,2) turns A,B,C into B,C,A, Move(2,1) then gives B,A,C, and Delete(0) leaves A,C.
    report.Pages.Move(0, 2);
    EXPECT_EQ(report.Pages[0].Name, "B");
    EXPECT_EQ(report.Pages[2].Name, "A");
    report.Pages.Move(2, 1);
    EXPECT_EQ(report.Pages[1].Name, "A");
    report.Pages.Delete(0);
    EXPECT_EQ(report.Pages.Count(), 2);
    EXPECT_EQ(report.Pages[0].Name, "A");
    EXPECT_EQ(report.Pages.IndexOf(report.Pages[1]), 1);
    // An index outside 0 to Count-1 throws Error for Delete, for a Move target and for operator[].
    EXPECT_THROW(report.Pages.Delete(2), Error);
    EXPECT_THROW(report.Pages.Move(0, 5), Error);
    EXPECT_THROW(report.Pages[-1], Error);
}

TEST_F(Reports, FreedPagesAndReportsLeaveNoActiveReference)
{
    auto report = std::make_unique<TnqReport>();
    engineState().ActiveReport = report.get();
    engineState().OuterReport = report.get();
    engineState().ActivePage = &report->Pages.Add();
    // Deleting the page held as ActivePage resets it to nullptr, and destroying the report resets
    // both report references.
    report->Pages.Delete(0);
    EXPECT_EQ(engineState().ActivePage, nullptr);
    report.reset();
    EXPECT_EQ(engineState().ActiveReport, nullptr);
    EXPECT_EQ(engineState().OuterReport, nullptr);
}

TEST_F(Reports, RepeatingDatasetIsForgottenWhenItGoesAway)
{
    platform::Component form(nullptr, "Form1");
    TnqReport report(&form, "nqReport1");
    auto dataset = std::make_unique<TnqDataset>(&form, "nqUserDataset1");
    // The report and dataset share the form as owner. After the dataset is destroyed the report
    // reads nullptr, and the report itself is still found on the form.
    report.SetDataset(dataset.get());
    EXPECT_EQ(report.Dataset(), dataset.get());
    dataset.reset();
    EXPECT_EQ(report.Dataset(), nullptr);
    EXPECT_EQ(form.findComponent("nqReport1"), &report);
}

TEST_F(Reports, DatasetCountsRecordsUpToItsRange)
{
    TnqDataset dataset;
    int nexts = 0;
    // With RangeEndCount 2, First and two Next calls reach the end, and the expectation below
    // requires OnNext to have run once across them.
    dataset.OnNext = [&](TnqDataset&) { ++nexts; };
    dataset.RangeEnd = reCount;
    dataset.RangeEndCount = 2;
    dataset.First();
    EXPECT_FALSE(dataset.Eof());
    dataset.Next();
    dataset.Next();
    EXPECT_TRUE(dataset.Eof());
    EXPECT_EQ(nexts, 1);

    // Without a count, only the owner decides the end.
    dataset.RangeEnd = reLast;
    EXPECT_FALSE(dataset.Eof());
    dataset.OnCheckEOF = [](TnqDataset& d, bool& eof) { eof = d.RecNo >= 3; };
    dataset.Next();
    EXPECT_TRUE(dataset.Eof());
}

TEST_F(Reports, LiteralValuesUntilTheParserIsInstalled)
{
    // Before a parser is installed, a doubled quote inside quotes becomes one quote and spaces
    // around an integer are ignored. "1.5" stays a string rather than a number.
    // expressionToPostfix returns its text unchanged.
    EXPECT_EQ(literalValue("'a''b'").toText(), "a'b");
    EXPECT_EQ(literalValue(" 12 ").kind(), VariantKind::Integer);
    EXPECT_EQ(literalValue("-7").toInteger(), -7);
    EXPECT_EQ(literalValue("1.5").toText(), "1.5");
    EXPECT_TRUE(literalValue("1.5").isString());
    EXPECT_EQ(literalValue("").toText(), "");
    EXPECT_EQ(expressionToPostfix("A+B"), "A+B");
}

TEST_F(Reports, ScriptConstantsOfObjectValues)
{
    std::map<std::string, int32_t> constants;
    for (const TnqScriptConstant& c : objectScriptConstants())
        constants[c.Name] = c.Value;
    const std::map<std::string, int32_t> expected = {
        {"nqftNone", 0},
        {"nqftRight", 1},
        {"nqftBottom", 2},
        {"nqftLeft", 4},
        {"nqftTop", 8},
        {"nqtaLeft", 0},
        {"nqtaRight", 1},
        {"nqtaCenter", 2},
        {"nqtaVertical", 4},
        {"nqtaMiddle", 8},
        {"nqtaDown", 16},
        {"baNone", 0},
        {"baLeft", 1},
        {"baRight", 2},
        {"baCenter", 3},
        {"baWidth", 4},
        {"baBottom", 5},
        {"baTop", 6},
        {"psSolid", 0},
        {"psDash", 1},
        {"psDot", 2},
        {"psDashDot", 3},
        {"psDashDotDot", 4},
        {"psDouble", 5},
        {"fsBold", 2},
        {"fsItalic", 1},
        {"fsUnderline", 4},
        {"btBMP", 0},
        {"btJPG", 1},
        {"btICO", 2},
        {"btWMF", 3},
        // the dialog controls' label alignments, combo box styles and date formats
        {"taLeftJustify", 0},
        {"taRightJustify", 1},
        {"taCenter", 2},
        {"csDropDown", 0},
        {"csDropDownList", 2},
        {"csLookup", 3},
        {"dfShort", 0},
        {"dfLong", 1},
    };
    EXPECT_EQ(constants, expected);
    // The map would collapse repeated names, so the equal size, 39, shows the table lists each
    // name once.
    EXPECT_EQ(objectScriptConstants().size(), expected.size());
}

TEST(ScriptConstants, FortyTwoColourNamesInListOrder)
{
    // The list order is pinned by its first and last names, clWhite and clInfoBk.
    const auto colours = colourScriptConstants();
    ASSERT_EQ(colours.size(), 42u);
    EXPECT_STREQ(colours.front().Name, "clWhite");
    EXPECT_STREQ(colours.back().Name, "clInfoBk");
    std::map<std::string, int32_t> byName;
    for (const TnqScriptConstant& c : colours)
        byName[c.Name] = c.Value;
    EXPECT_EQ(byName.size(), 42u); // no name twice
    EXPECT_EQ(byName["clRed"], 255);
    EXPECT_EQ(byName["clTransparent"], clNone);
    // Unsigned hex constants are cast to int32_t so they compare with the signed stored values.
    EXPECT_EQ(byName["clScrollBar"], int32_t(0x80000000));
    EXPECT_EQ(byName["clBtnFace"], clBtnFace);
    EXPECT_EQ(byName["clInfoBk"], int32_t(0x80000018));
}
