// Groups and aggregates: group breaks, nested groups, record counters and totals per
// group, page and report.

#include "build_fixture.h"
#include "engine/core/string_table.h"
#include "engine/expr/expr_globals.h"

using namespace nq;
using namespace buildtest;

namespace {

using Row = std::map<std::string, Variant>;

// One record of the sales table, keyed by the column names that the report's texts name in
// brackets; the region is used only by the nested-group test.
Row sale(const char* region, const char* customer, int amount)
{
    return {
        {"REGION", Variant(region)}, {"CUSTOMER", Variant(customer)}, {"AMOUNT", Variant(amount)}};
}

} // namespace

// Builds reports over the nqSales table and checks what the sink recorded as printed, in order.
class GroupedReport : public BuildTest {
protected:
    // A group header on CUSTOMER above the data band, its footer below, a summary.
    TnqPage& customerGroups(std::vector<Row> rows)
    {
        // The data band below names this table, so its records drive the loop.
        addTable("nqSales", std::move(rows));
        TnqPage& page = addPage();
        // The header's condition is "[CUSTOMER]": a new group opens each time the value differs
        // from the previous record's.
        addBand(page, btGroupHeader, "GH", 0, 20, "[CUSTOMER]");
        addText(page, "GroupHead", 0, 0, 200, 20, "[CUSTOMER]");
        addBand(page, btMasterData, "MD", 50, 20, "nqSales");
        // LINE# counts within the current group and starts again at each header, while
        // LINETHROUGH# keeps counting across groups. So the first B record prints "1 3".
        addText(page, "Line", 0, 50, 300, 20, "[LINE#] [LINETHROUGH#] [CUSTOMER] [AMOUNT]");
        addBand(page, btGroupFooter, "GF", 100, 20);
        // COUNT(MD) counts the data band's records since the group opened; the summary's SUM below
        // runs over every record.
        addText(page, "GroupFoot", 0, 100, 300, 20, "[CUSTOMER] [SUM([AMOUNT])] [COUNT(MD)]");
        addBand(page, btReportSummary, "Summary", 150, 20);
        addText(page, "Total", 0, 150, 300, 20, "[SUM([AMOUNT])]");
        return page;
    }
};

TEST_F(GroupedReport, EachGroupIsFramedByItsHeaderAndFooterWithItsOwnTotals)
{
    customerGroups({sale("N", "A", 10), sale("N", "A", 20), sale("N", "B", 5)});
    EXPECT_TRUE(build());
    // Trace: group A sums 10+20=30 over 2 records, group B gives 5 over 1, and the summary gives
    // 35.
    EXPECT_EQ(sink.sequence(true), (std::vector<std::string>{
                                       "GroupHead:A",
                                       "Line:1 1 A 10",
                                       "Line:2 2 A 20",
                                       "GroupFoot:A 30 2",
                                       "GroupHead:B",
                                       "Line:1 3 B 5",
                                       "GroupFoot:B 5 1",
                                       "Total:35",
                                   }));
    // Bands follow one another down the page.
    std::vector<int32_t> tops;
    for (const Printed& p : sink.objects)
        tops.push_back(p.top);
    // Eight objects of height 20 are stacked from 0 in steps of 20, whatever gaps the design tops
    // 0, 50, 100 and 150 left between bands.
    EXPECT_EQ(tops, (std::vector<int32_t>{0, 20, 40, 60, 80, 100, 120, 140}));
}

TEST_F(GroupedReport, NestedGroupsCloseInnerFirstAndOpenOuterFirst)
{
    // The last two records share customer B but differ in region. The outer break must therefore
    // close and reopen the inner group too, which is why "InnerHead:B" prints twice.
    addTable("nqSales", {sale("N", "A", 1), sale("N", "B", 2), sale("S", "B", 3)});
    TnqPage& page = addPage();
    addBand(page, btGroupHeader, "Outer", 0, 20, "[REGION]");
    addText(page, "OuterHead", 0, 0, 100, 20, "[REGION]");
    addBand(page, btGroupHeader, "Inner", 30, 20, "[CUSTOMER]");
    addText(page, "InnerHead", 0, 30, 100, 20, "[CUSTOMER]");
    addBand(page, btMasterData, "MD", 60, 20, "nqSales");
    addText(page, "Line", 0, 60, 100, 20, "[AMOUNT]");
    addBand(page, btGroupFooter, "InnerF", 90, 20);
    addText(page, "InnerFoot", 0, 90, 100, 20, "[CUSTOMER] [SUM([AMOUNT])]");
    addBand(page, btGroupFooter, "OuterF", 120, 20);
    addText(page, "OuterFoot", 0, 120, 100, 20, "[REGION] [SUM([AMOUNT])]");
    EXPECT_TRUE(build());
    EXPECT_EQ(sink.sequence(true), (std::vector<std::string>{
                                       "OuterHead:N",
                                       "InnerHead:A",
                                       "Line:1",
                                       "InnerFoot:A 1",
                                       "InnerHead:B",
                                       "Line:2",
                                       "InnerFoot:B 2",
                                       "OuterFoot:N 3",
                                       "OuterHead:S",
                                       "InnerHead:B",
                                       "Line:3",
                                       "InnerFoot:B 3",
                                       "OuterFoot:S 3",
                                   }));
}

TEST_F(GroupedReport, MinMaxAndAverageStartFromTheirFirstValue)
{
    // Both amounts are negative, so a maximum that started from 0 would print 0 instead of -3.
    // Hiding zeros is turned off so such a 0 would show.
    addTable("nqSales", {sale("N", "A", -5), sale("N", "A", -3)});
    TnqPage& page = addPage();
    addBand(page, btMasterData, "MD", 0, 20, "nqSales");
    addBand(page, btMasterFooter, "MF", 30, 20);
    addText(page, "Foot", 0, 30, 300, 20,
            "[MAX([AMOUNT])] [MIN([AMOUNT])] [AVG([AMOUNT])] [COUNT(MD)]")
        .setFlag(flHideZeros, false);
    addBand(page, btReportSummary, "Summary", 60, 20);
    addText(page, "Total", 0, 60, 300, 20, "[MIN([AMOUNT])] [AVG([AMOUNT])]");
    EXPECT_TRUE(build());
    // Printing the footer starts only the footer's own totals again: the summary's
    // minimum and average still saw both records.
    EXPECT_EQ(sink.sequence(true), (std::vector<std::string>{"Foot:-3 -5 -4 2", "Total:-5 -4"}));
}

// A page without a data band still shows its totals as totals over nothing, in one pass
// or two: a sum of nothing is 0, a minimum, maximum and average are empty.
class TotalsWithoutDataBand : public BuildTest, public ::testing::WithParamInterface<int> {};

TEST_P(TotalsWithoutDataBand, AreTotalsOverNothing)
{
    // The parameter is 0 or 1, so the same expectation covers one pass and two passes.
    report->TwoPass = GetParam();
    TnqPage& page = addPage();
    addBand(page, btReportSummary, "Summary", 0, 20);
    addText(page, "Total", 0, 0, 300, 20,
            "<[SUM([AMOUNT])]> <[MIN([AMOUNT])]> <[MAX([AMOUNT])]> <[AVG([AMOUNT])]>")
        .setFlag(flHideZeros, false);
    EXPECT_TRUE(build());
    // The angle brackets make empty results visible. A sum over no records gives 0, while MIN, MAX
    // and AVG give nothing.
    EXPECT_EQ(sink.sequence(true), (std::vector<std::string>{"Total:<0> <> <> <>"}));
}

INSTANTIATE_TEST_SUITE_P(Totals, TotalsWithoutDataBand, ::testing::Values(0, 1));

// Totals of a group footer and of the report summary over one data band: each case
// gives the records and the texts both bands show.
struct TotalsCase {
    const char* what;
    std::vector<Row> rows;
    const char* footer;
    const char* summary;
    // GroupFoot texts come first in group order, and the summary's text comes last.
    std::vector<std::string> printed; // the group footers' texts, then the summary's
};

// GoogleTest calls this to name a case in its output, so failures show the case's description
// instead of raw bytes.
void PrintTo(const TotalsCase& c, std::ostream* out)
{
    *out << c.what;
}

class GroupAndSummaryTotals : public BuildTest, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(GroupAndSummaryTotals, PrintAsExpected)
{
    // The header and data bands carry no texts, so only footer and summary texts reach the sink.
    const TotalsCase& c = GetParam();
    addTable("nqSales", c.rows);
    TnqPage& page = addPage();
    addBand(page, btGroupHeader, "GH", 0, 20, "[CUSTOMER]");
    addBand(page, btMasterData, "MD", 50, 20, "nqSales");
    addBand(page, btGroupFooter, "GF", 100, 20);
    addText(page, "GroupFoot", 0, 100, 400, 20, c.footer).setFlag(flHideZeros, false);
    addBand(page, btReportSummary, "Summary", 150, 20);
    addText(page, "Total", 0, 150, 400, 20, c.summary).setFlag(flHideZeros, false);
    // The build's result is not checked here; an error shows up as a message in the next line
    // instead.
    build();
    // GoogleTest evaluates the streamed text only when the check fails, so messages[0] is read
    // only when at least one message exists.
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    std::vector<std::string> printed;
    for (const Printed& p : sink.objects)
        printed.push_back(p.text);
    EXPECT_EQ(printed, c.printed);
}

// First case: A averages (10+20)/2=15, B averages 6, and the summary averages (10+20+6)/3=12.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupAndSummaryTotals,
    ::testing::Values(TotalsCase{"each footer averages its own records",
                                 {sale("N", "A", 10), sale("N", "A", 20), sale("N", "B", 6)},
                                 "[AVG([AMOUNT])]",
                                 "[AVG([AMOUNT])]",
                                 {"15", "6", "12"}},
                      TotalsCase{"a maximum of negative values, a minimum of positive ones",
                                 {sale("N", "A", -4), sale("N", "A", -9), sale("N", "B", 3),
                                  sale("N", "B", 7)},
                                 "[MAX([AMOUNT])] [MIN([AMOUNT])]",
                                 "[MAX([AMOUNT])] [MIN([AMOUNT])]",
                                 {"-4 -9", "7 3", "7 -9"}},
                      TotalsCase{"records without a value take no part but count",
                                 {sale("N", "A", 10),
                                  {{"CUSTOMER", Variant("A")}, {"AMOUNT", Variant::null()}},
                                  sale("N", "A", 20)},
                                 "[SUM([AMOUNT])] [AVG([AMOUNT])] [MIN([AMOUNT])] [COUNT(MD)]",
                                 "[SUM([AMOUNT])]",
                                 {"30 15 10 3", "30"}},
                      TotalsCase{"no records: nothing to average or compare",
                                 {},
                                 "[SUM([AMOUNT])]",
                                 "min=[MIN([AMOUNT])] max=[MAX([AMOUNT])] avg=[AVG([AMOUNT])] "
                                 "sum=[SUM([AMOUNT])] n=[COUNT(MD)]",
                                 {"min= max= avg= sum=0 n=0"}}));

TEST_F(GroupedReport, InvisibleRecordsCountOnlyForCallsFlaggedOne)
{
    // Three records, of which the data band's script hides B's.
    addTable("nqSales", {sale("N", "A", 10), sale("N", "B", 20), sale("N", "C", 30)});
    TnqPage& page = addPage();
    TnqBandView& data = addBand(page, btMasterData, "MD", 0, 20, "nqSales");
    addText(page, "Line", 0, 0, 100, 20, "[CUSTOMER]");
    setScript(data, "Visible := [CUSTOMER] <> 'B'");
    addBand(page, btReportSummary, "Summary", 60, 20);
    // Calls with the band and flag 1 also take the hidden record. Sums: 40 vs 60. Counts: 2 vs 3.
    // Averages: 40/2=20 and 60/3=20, so both print 20.
    addText(page, "Total", 0, 60, 300, 20,
            "[SUM([AMOUNT])] [SUM([AMOUNT],MD,1)] [COUNT(MD)] [COUNT(MD,1)] [AVG([AMOUNT])] "
            "[AVG([AMOUNT],MD,1)]");
    EXPECT_TRUE(build());
    // An average divides by the records it took.
    EXPECT_EQ(sink.sequence(true),
              (std::vector<std::string>{"Line:A", "Line:C", "Total:40 60 2 3 20 20"}));
}

TEST_F(GroupedReport, PageFootersTotalTheRecordsOfTheirPage)
{
    // Twelve records of 100 units each. A 71-unit footer leaves 1000 units, so ten records fit on
    // the first page.
    std::vector<Row> rows;
    for (int i = 1; i <= 12; ++i)
        rows.push_back(sale("N", "A", i));
    addTable("nqSales", std::move(rows));
    TnqPage& page = addPage();
    addBand(page, btMasterData, "MD", 0, 100, "nqSales");
    addBand(page, btReportSummary, "Summary", 150, 20);
    addText(page, "Average", 0, 150, 200, 20, "[AVG([AMOUNT])]");
    addBand(page, btPageFooter, "PF", 900, 71);
    addText(page, "PageSum", 0, 900, 200, 20, "[SUM([AMOUNT])]");
    // 1000 units for rows: ten on the first page, two on the second. The page footers'
    // totals start again on every page; the summary's average is over all twelve.
    EXPECT_TRUE(build());
    // Page one sums 1..10=55 and page two sums 11+12=23. The summary prints before page two's
    // footer and averages 78/12=6.5.
    EXPECT_EQ(sink.sequence(true),
              (std::vector<std::string>{"PageSum:55", "Average:6.5", "PageSum:23"}));
}

TEST_F(GroupedReport, TheFinalPassTotalsFromZero)
{
    std::vector<Row> rows;
    for (int i = 1; i <= 12; ++i)
        rows.push_back(sale("N", "A", i));
    addTable("nqSales", std::move(rows));
    TnqPage& page = addPage();
    addBand(page, btMasterData, "MD", 0, 100, "nqSales");
    // On the first page only: the last page's records stay in its totals when the
    // first pass ends.
    addBand(page, btPageFooter, "PF", 900, 71).Flags = flBandOnFirstPage;
    // TOTALPAGES is known only because of the two passes set below, and it prints 2.
    addText(page, "PageSum", 0, 900, 200, 20, "[SUM([AMOUNT])] [PAGE#]/[TOTALPAGES]");
    report->TwoPass = 1;
    EXPECT_TRUE(build());
    EXPECT_EQ(sink.sequence(true), (std::vector<std::string>{"PageSum:55 1/2"}));
}

TEST_F(GroupedReport, AValueThatCannotBeTotalledStopsTheRunNamingItsObjectAndBand)
{
    addTable("nqSales", {sale("N", "A", 1), sale("N", "B", 2)});
    TnqPage& page = addPage();
    addBand(page, btMasterData, "MD", 0, 20, "nqSales");
    addText(page, "Line", 0, 0, 100, 20, "[CUSTOMER]");
    addBand(page, btReportSummary, "Summary", 60, 20);
    // CUSTOMER holds text, which SUM cannot total, so evaluation fails at the first record.
    addText(page, "Total", 0, 60, 300, 20, "[SUM([CUSTOMER])]");
    build();
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& message = ui.messages[0].text;
    // rfind(x, 0) == 0 checks that the message starts with x. The expected start is a heading, the
    // expression, the report and object names, and then the call with its band.
    EXPECT_EQ(message.rfind(text(TextId::CalcErrorHead) + "\r[SUM([CUSTOMER])]\r\r" +
                                text(TextId::ReportLabel) + " nqReport1\r" +
                                text(TextId::ObjectLabel) + " Total\r\r" +
                                "SUM([CUSTOMER]) over MD: ",
                            0),
              0u)
        << message;
    EXPECT_EQ(sink.pages, 0);  // no page is left behind
    EXPECT_EQ(sink.writes, 1); // the run stopped after the first record
}

TEST_F(GroupedReport, AGroupHeaderWithFormNewPageStartsEachNewGroupOnANewPage)
{
    // With customers A, B and C, each group opens on a new page.
    TnqPage& page = customerGroups({sale("N", "A", 1), sale("N", "B", 2), sale("N", "C", 3)});
    // Objects[0] is the group header band, because it is the first object customerGroups adds.
    static_cast<TnqBandView*>(page.Objects[0].get())->Flags |= flBandFormNewPage;
    EXPECT_TRUE(build());
    EXPECT_EQ(sink.pages, 3);
    std::vector<int> pages;
    for (const Printed& p : sink.named("GroupHead"))
        pages.push_back(p.page);
    // Each group header opens its own page: A on 0, B on 1 and C on 2.
    EXPECT_EQ(pages, (std::vector<int>{0, 1, 2}));
}
