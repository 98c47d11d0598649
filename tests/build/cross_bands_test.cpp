// Cross bands: cells where the cross header, data and footer strips meet the row bands,
// columns from the cross dataset, columns continuing on further pages, the column
// events, datasets per row band and totals per column and per row.

#include "build_fixture.h"
#include "engine/core/errors.h"
#include "engine/model/subreport_view.h"

using namespace nq;
using namespace buildtest;

namespace {

using Row = std::map<std::string, Variant>;

std::vector<Row> rowsOf(const std::string& field, int n)
{
    std::vector<Row> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({{field, Variant(i)}});
    return rows;
}

class CrossBands : public BuildTest {
protected:
    // A vertical strip of a cross band.
    TnqBandView& addCrossBand(TnqPage& page, uint8_t type, const std::string& name, int32_t left,
                              int32_t width, const std::string& dataSource = {})
    {
        TnqBandView& band = addBand(page, type, name, 0, 1000, dataSource);
        band.Left = left;
        band.Width = width;
        return band;
    }

    // A page whose printable width ends at 700, with a left margin of 10.
    TnqPage& page700()
    {
        TnqPage& page = addPage();
        page.MarginsUsed = 1;
        page.Margins = {10, 10, 0, 10};
        page.Margins.Right = page.PrnInfo.SheetWidth - 700;
        return page;
    }

    // The cells of that name as "page@left,top:text".
    std::vector<std::string> cells(const std::string& name) const
    {
        std::vector<std::string> out;
        for (const Printed& p : sink.named(name))
            out.push_back(std::to_string(p.page) + "@" + std::to_string(p.left) + "," +
                          std::to_string(p.top) + ":" + p.text);
        return out;
    }
};

TEST_F(CrossBands, ColumnsPastTheRightEdgeGoOnOnANewPageAndTheNextRowComesBack)
{
    addTable("Rows", rowsOf("R", 2));
    addTable("Cols", rowsOf("C", 12));
    TnqPage& page = page700();
    ASSERT_EQ(page.rightEdge(), 700);
    addBand(page, btMasterData, "RowBand", 20, 20, "Rows");
    addCrossBand(page, btCrossData, "Columns", 10, 100, "Cols");
    addText(page, "Cell", 10, 20, 100, 20, "[R]-[C]");
    // In the column's strip but in no row: it has nowhere to print.
    addText(page, "Stray", 10, 300, 100, 20, "stray");

    ASSERT_TRUE(build());
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(sink.pages, 2);
    EXPECT_TRUE(sink.named("Stray").empty());
    // Six columns of 100 from 10 fit within 700; the seventh starts the next sheet at its
    // left margin, at the row's height. The second row starts again on the first sheet.
    std::vector<std::string> expected;
    for (int r = 1; r <= 2; ++r) {
        const int top = 10 + 20 * (r - 1);
        for (int c = 1; c <= 12; ++c)
            expected.push_back(
                std::to_string(c <= 6 ? 0 : 1) + "@" + std::to_string(10 + 100 * ((c - 1) % 6)) +
                "," + std::to_string(top) + ":" + std::to_string(r) + "-" + std::to_string(c));
    }
    EXPECT_EQ(cells("Cell"), expected);
}

TEST_F(CrossBands, TheNewSheetShowsOverlayAndPageHeaderAndARepeatedCrossHeader)
{
    addTable("Rows", rowsOf("R", 1));
    addTable("Cols", rowsOf("C", 8));
    TnqPage& page = page700();
    addBand(page, btPageHeader, "Head", 10, 20);
    addText(page, "HeadText", 300, 10, 100, 20, "head [PAGE#]");
    addBand(page, btOverlay, "Over", 900, 20);
    addText(page, "OverText", 300, 900, 100, 20, "over");
    addBand(page, btMasterData, "RowBand", 40, 20, "Rows");
    TnqBandView& header = addCrossBand(page, btCrossHeader, "RowTitles", 10, 90);
    header.Flags |= flBandRepeatHeader;
    addCrossBand(page, btCrossData, "Columns", 100, 100, "Cols");
    addText(page, "Title", 10, 40, 90, 20, "row [R]");
    addText(page, "Cell", 100, 40, 100, 20, "[C]");

    ASSERT_TRUE(build());
    ASSERT_EQ(sink.pages, 2);
    EXPECT_EQ(cells("Title"), (std::vector<std::string>{"0@10,30:row 1", "1@10,30:row 1"}));
    // The header takes 90 on each sheet: six columns fit on the first (100 to 700), two
    // follow the repeated header on the second.
    EXPECT_EQ(cells("Cell"),
              (std::vector<std::string>{"0@100,30:1", "0@200,30:2", "0@300,30:3", "0@400,30:4",
                                        "0@500,30:5", "0@600,30:6", "1@100,30:7", "1@200,30:8"}));
    EXPECT_EQ(cells("HeadText"), (std::vector<std::string>{"0@300,10:head 1", "1@300,10:head 2"}));
    EXPECT_EQ(sink.countOn(1, "OverText"), 1);
}

TEST_F(CrossBands, ColumnEventsSeeEveryColumnAndAWidthOfZeroStacksTheNext)
{
    addTable("Rows", rowsOf("R", 1));
    addTable("Cols", rowsOf("C", 4));
    TnqPage& page = page700();
    addBand(page, btMasterData, "RowBand", 20, 20, "Rows");
    addCrossBand(page, btCrossData, "Columns", 10, 100, "Cols");
    addText(page, "Cell", 10, 20, 100, 20, "[COLUMN#]:[C]");
    int begun = 0;
    std::vector<int> columns;
    report->OnBeginColumn = [&](TnqBand& band) {
        EXPECT_EQ(band.Name, "RowBand");
        ++begun;
    };
    report->OnPrintColumn = [&](int column, int32_t& width) {
        EXPECT_EQ(width, 100);
        columns.push_back(column);
        if (column == 2)
            width = 0;
    };

    ASSERT_TRUE(build());
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(columns, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(cells("Cell"), (std::vector<std::string>{"0@10,10:1:1", "0@110,10:2:2",
                                                       "0@110,10:3:3", "0@210,10:4:4"}));
}

TEST_F(CrossBands, AStretchedRowIsAsTallAsItsTallestColumn)
{
    addTable("Rows", rowsOf("R", 2));
    addTable("Cols",
             {{{"T", Variant("x")}}, {{"T", Variant("a\r\nb\r\nc")}}, {{"T", Variant("y")}}});
    TnqPage& page = page700();
    addBand(page, btMasterData, "RowBand", 20, 20, "Rows").Flags |= flBandStretched;
    addCrossBand(page, btCrossData, "Columns", 10, 100, "Cols");
    TestText& cell = addText(page, "Cell", 10, 20, 100, 20, "");
    setScript(cell, "Memo := [T]");
    int begun = 0;
    int columns = 0;
    report->OnBeginColumn = [&](TnqBand&) { ++begun; };
    report->OnPrintColumn = [&](int, int32_t&) { ++columns; };
    // The run reloads the template at its end: the cell object is gone after it.
    const int32_t tallest = 3 * TestText::kLineHeight + 2 * cell.GapY;

    ASSERT_TRUE(build());
    // Each row is measured over its columns and then drawn: both fire the events.
    EXPECT_EQ(begun, 4);
    EXPECT_EQ(columns, 12);
    ASSERT_GT(tallest, 20);
    EXPECT_EQ(cells("Cell"),
              (std::vector<std::string>{"0@10,10:x", "0@110,10:a|b|c", "0@210,10:y",
                                        "0@10," + std::to_string(10 + tallest) + ":x",
                                        "0@110," + std::to_string(10 + tallest) + ":a|b|c",
                                        "0@210," + std::to_string(10 + tallest) + ":y"}));
}

TEST_F(CrossBands, APairClosedBySemicolonGivesOnlyThatBandItsColumns)
{
    addTable("Rows", rowsOf("R", 2));
    addTable("Months", rowsOf("M", 3));
    TnqPage& page = page700();
    addBand(page, btMasterHeader, "Captions", 20, 20);
    addBand(page, btMasterData, "RowBand", 50, 20, "Rows");
    addCrossBand(page, btCrossData, "Columns", 10, 100, " rowband = Months ; ignored");
    addText(page, "Caption", 10, 20, 100, 20, "caption");
    addText(page, "Cell", 10, 50, 100, 20, "[R].[M]");

    ASSERT_TRUE(build());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(cells("Caption").empty()); // the header has no columns
    EXPECT_EQ(cells("Cell"),
              (std::vector<std::string>{"0@10,30:1.1", "0@110,30:1.2", "0@210,30:1.3",
                                        "0@10,50:2.1", "0@110,50:2.2", "0@210,50:2.3"}));
}

TEST_F(CrossBands, APairWithoutEqualsSignIsRefusedNamingTheBand)
{
    addTable("Rows", rowsOf("R", 1));
    TnqPage& page = page700();
    addBand(page, btMasterData, "RowBand", 20, 20, "Rows");
    addCrossBand(page, btCrossData, "Columns", 10, 100, "RowBand;");
    addText(page, "Cell", 10, 20, 100, 20, "x");
    try {
        build();
        ADD_FAILURE() << "built";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("Columns: 'RowBand' is no pair"),
                  std::string::npos)
            << error.what();
    }
}

TEST_F(CrossBands, RowTotalsColumnTotalsAndTheGrandTotal)
{
    addTable("Rows", rowsOf("R", 3));
    addTable("Cols", rowsOf("C", 4));
    TnqPage& page = page700();
    addBand(page, btMasterData, "RowBand", 20, 20, "Rows");
    addBand(page, btMasterFooter, "Totals", 50, 20);
    addBand(page, btReportSummary, "Summary", 80, 20);
    addText(page, "Plain", 600, 80, 90, 20, "[SUM([R], RowBand)]");
    addCrossBand(page, btCrossData, "Columns", 10, 100, "Cols");
    addCrossBand(page, btCrossFooter, "RowTotal", 500, 90);
    addText(page, "Cell", 10, 20, 100, 20, "[[R] * [C]]");
    addText(page, "ColumnTotal", 10, 50, 100, 20, "[SUM([R] * [C])]");
    addText(page, "RowSum", 500, 20, 90, 20, "[SUM([R] * [C])]");
    addText(page, "Grand", 500, 50, 90, 20, "[SUM(SUM([R] * [C]))]");

    ASSERT_TRUE(build());
    EXPECT_TRUE(ui.messages.empty()) << (ui.messages.empty() ? "" : ui.messages[0].text);
    // Row r sums r × (1 + 2 + 3 + 4); column c sums c × (1 + 2 + 3).
    EXPECT_EQ(cells("RowSum"),
              (std::vector<std::string>{"0@410,10:10", "0@410,30:20", "0@410,50:30"}));
    EXPECT_EQ(cells("ColumnTotal"),
              (std::vector<std::string>{"0@10,70:6", "0@110,70:12", "0@210,70:18", "0@310,70:24"}));
    EXPECT_EQ(cells("Grand"), (std::vector<std::string>{"0@410,70:60"}));
    // A total of the row band outside the columns takes each record once.
    EXPECT_EQ(cells("Plain"), (std::vector<std::string>{"0@600,90:6"}));
}

// A cross-tab printed inside a sub-report lands at the sub-report's place like the row's
// other objects; one with more columns than fit across the sheet is refused, since the
// sheet to the right belongs to the page that prints the sub-report.
TEST_F(CrossBands, ACrossTabInASubReportPrintsAtItsPlaceOrIsRefusedWhenTooWide)
{
    struct Case {
        int columns;
        bool fits;
    };
    // The sub-report starts at 300: three columns of 100 end at 600, five at 800.
    for (const Case c : {Case{3, true}, Case{5, false}}) {
        SCOPED_TRACE(c.columns);
        report->Clear();
        sink.Clear();
        // Tables stay on the form: each case has its own.
        const std::string columns = "Cols" + std::to_string(c.columns);
        addTable("Rows" + std::to_string(c.columns), rowsOf("R", 2));
        addTable(columns, rowsOf("C", c.columns));
        TnqPage& main = page700();
        addBand(main, btReportTitle, "Title", 0, 30);
        auto sub = std::make_unique<TnqSubReportView>();
        sub->Name = "SubCross";
        sub->Left = 300;
        sub->Top = 10;
        sub->Width = 400;
        sub->Height = 20;
        sub->SubPageIndex = 1;
        main.AddObject(std::move(sub));
        TnqPage& page = page700();
        addBand(page, btMasterData, "RowBand", 20, 20, "Rows" + std::to_string(c.columns));
        addCrossBand(page, btCrossData, "Columns", 10, 100, columns);
        addText(page, "Cell", 10, 20, 100, 20, "[R]-[C]");
        if (!c.fits) {
            try {
                build();
                ADD_FAILURE() << "built";
            } catch (const Error& error) {
                EXPECT_NE(std::string(error.what())
                              .find("Cross-tab row RowBand of page 1, printed inside a sub-report"),
                          std::string::npos)
                    << error.what();
            }
            continue;
        }
        ASSERT_TRUE(build());
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(cells("Cell"),
                  (std::vector<std::string>{"0@300,20:1-1", "0@400,20:1-2", "0@500,20:1-3",
                                            "0@300,40:2-1", "0@400,40:2-2", "0@500,40:2-3"}));
    }
}

// In a page of two columns a row printed in the second column has its cells there too.
TEST_F(CrossBands, ARowInTheSecondPageColumnHasItsCellsThere)
{
    addTable("Rows", rowsOf("R", 3));
    addTable("Cols", rowsOf("C", 2));
    TnqPage& page = addPage();
    page.Columns = 2;
    page.ColumnGap = 20;
    // Columns are (758 - 20) div 2 = 369 wide: two rows of 500 fill the first.
    addBand(page, btMasterData, "RowBand", 0, 500, "Rows");
    addCrossBand(page, btCrossData, "Columns", 10, 100, "Cols");
    addText(page, "Cell", 10, 0, 100, 20, "[R]-[C]");

    ASSERT_TRUE(build());
    EXPECT_EQ(cells("Cell"),
              (std::vector<std::string>{"0@10,0:1-1", "0@110,0:1-2", "0@10,500:2-1",
                                        "0@110,500:2-2", "0@399,0:3-1", "0@499,0:3-2"}));
}

} // namespace
