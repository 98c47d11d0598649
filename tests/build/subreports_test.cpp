// Sub-reports: pages printed inside sub-report objects, side by side, over page breaks,
// nested, and the sub-report objects a report cannot print.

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

std::vector<int> pagesOf(const std::vector<Printed>& printed)
{
    std::vector<int> pages;
    for (const Printed& p : printed)
        pages.push_back(p.page);
    return pages;
}

std::vector<int32_t> topsOf(const std::vector<Printed>& printed)
{
    std::vector<int32_t> tops;
    for (const Printed& p : printed)
        tops.push_back(p.top);
    return tops;
}

// 0, step, 2 × step ... for `n` values from `first`.
std::vector<int32_t> steps(int32_t first, int32_t step, int n)
{
    std::vector<int32_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(first + i * step);
    return out;
}

class SubReports : public BuildTest {
protected:
    TnqSubReportView& addSubReport(TnqPage& page, const std::string& name, int32_t left,
                                   int32_t top, int32_t width, int32_t pageIndex)
    {
        auto sub = std::make_unique<TnqSubReportView>();
        sub->Name = name;
        sub->Left = left;
        sub->Top = top;
        sub->Width = width;
        sub->Height = 20;
        sub->SubPageIndex = pageIndex;
        return static_cast<TnqSubReportView&>(page.AddObject(std::move(sub)));
    }

    // A page listing the table `name` in rows of 20, its field in a text at left 5.
    TnqPage& listPage(const std::string& name, const std::string& field)
    {
        TnqPage& page = addPage();
        addBand(page, btMasterData, name + "Rows", 0, 20, name);
        addText(page, name + "Text", 5, 0, 100, 20, "[" + field + "]");
        return page;
    }
};

TEST_F(SubReports, TwoSideBySideContinueTogetherAndThePositionFollowsTheLongerOne)
{
    addTable("Short", rowsOf("S", 3));
    addTable("Long", rowsOf("L", 60));
    TnqPage& main = addPage();
    addBand(main, btReportTitle, "Title", 0, 30);
    addSubReport(main, "SubShort", 0, 10, 300, 1);
    addSubReport(main, "SubLong", 350, 10, 300, 2);
    addBand(main, btReportSummary, "Summary", 40, 20);
    addText(main, "End", 0, 40, 100, 20, "end");
    listPage("Short", "S");
    listPage("Long", "L");

    ASSERT_TRUE(build());
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(sink.pages, 2); // the two sub-report pages are never formed on their own

    // Both start at the object's place: the title's top plus the object's 10.
    const std::vector<Printed> shortRows = sink.named("ShortText");
    EXPECT_EQ(pagesOf(shortRows), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(topsOf(shortRows), steps(10, 20, 3));
    for (const Printed& p : shortRows)
        EXPECT_EQ(p.left, 5);

    // Rows of 20 from 10 fit 53 times above the sheet's bottom at 1071; the other 7
    // continue at the top of the next page.
    const std::vector<Printed> longRows = sink.named("LongText");
    ASSERT_EQ(longRows.size(), 60u);
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(longRows[i].text, std::to_string(i + 1));
        EXPECT_EQ(longRows[i].page, i < 53 ? 0 : 1) << i;
        EXPECT_EQ(longRows[i].top, i < 53 ? 10 + 20 * i : 20 * (i - 53)) << i;
        EXPECT_EQ(longRows[i].left, 355);
    }
    // The position after both is below the longer one's last row.
    const std::vector<Printed> end = sink.named("End");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].page, 1);
    EXPECT_EQ(end[0].top, 140);
}

// Both walk one table in rows of different heights, so they stop for the next page at
// different records: each goes on from its own record, not from where the other stopped.
TEST_F(SubReports, TwoSideBySideOverOneTableEachGoOnFromTheirOwnRecord)
{
    addTable("Rows", rowsOf("R", 60));
    TnqPage& main = addPage();
    addBand(main, btReportTitle, "Title", 0, 30);
    addSubReport(main, "SubNarrow", 0, 10, 300, 1);
    addSubReport(main, "SubTall", 350, 10, 300, 2);
    addBand(main, btReportSummary, "Summary", 40, 20);
    addText(main, "End", 0, 40, 100, 20, "end");
    listPage("Rows", "R");
    TnqPage& tall = addPage();
    addBand(tall, btMasterData, "TallRows", 0, 30, "Rows");
    addText(tall, "TallText", 5, 0, 100, 30, "[LINE#]:[R]");

    ASSERT_TRUE(build());
    EXPECT_TRUE(ui.messages.empty());
    // Rows of 20 from 10: 53 on the first page and 7 on the second; rows of 30: 35 on
    // the first page and 25 on the second.
    const std::vector<Printed> narrow = sink.named("RowsText");
    const std::vector<Printed> tallRows = sink.named("TallText");
    ASSERT_EQ(narrow.size(), 60u);
    ASSERT_EQ(tallRows.size(), 60u);
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(narrow[i].text, std::to_string(i + 1)) << i;
        EXPECT_EQ(narrow[i].page, i < 53 ? 0 : 1) << i;
        EXPECT_EQ(tallRows[i].text, std::to_string(i + 1) + ":" + std::to_string(i + 1)) << i;
        EXPECT_EQ(tallRows[i].page, i < 35 ? 0 : 1) << i;
        EXPECT_EQ(tallRows[i].top, i < 35 ? 10 + 30 * i : 30 * (i - 35)) << i;
    }
    const std::vector<Printed> end = sink.named("End");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].page, 1);
    EXPECT_EQ(end[0].top, 25 * 30);
}

// A dataset that its own events move keeps no place of its own to go back to.
TEST_F(SubReports, TwoSideBySideOverATableMovedByItsEventsAreRefusedByName)
{
    Table& rows = addTable("Rows", rowsOf("R", 3));
    rows.OnNext = [](TnqDataset&) {};
    TnqPage& main = addPage();
    addBand(main, btReportTitle, "Title", 0, 30);
    addSubReport(main, "SubA", 0, 10, 300, 1);
    addSubReport(main, "SubB", 350, 10, 300, 2);
    listPage("Rows", "R");
    listPage("Rows", "R");

    try {
        build();
        ADD_FAILURE() << "built";
    } catch (const Error& error) {
        EXPECT_NE(
            std::string(error.what()).find("Sub-reports SubA and SubB both walk dataset Rows"),
            std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(sink.named("RowsText").empty());
}

TEST_F(SubReports, PageBreakOptionsOfASubReportPageAreIgnored)
{
    addTable("Rows", rowsOf("R", 3));
    addTable("One", rowsOf("O", 1));
    TnqPage& main = addPage();
    addBand(main, btReportTitle, "Title", 0, 1000);
    addSubReport(main, "SubRows", 0, 10, 300, 1);
    addSubReport(main, "SubTall", 350, 990, 300, 2);

    // Every record would start a new page.
    TnqPage& rows = listPage("Rows", "R");
    rows.Objects[0]->Flags |= flBandFormNewPage;
    // Ten lines that do not fit 81 units above the bottom: split, they would begin here.
    TnqPage& tall = addPage();
    TnqBandView& band = addBand(tall, btMasterData, "TallBand", 0, 20, "One");
    band.Flags |= flBandStretched | flBandBreaked;
    addText(tall, "TallText", 0, 0, 100, 20, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10");

    ASSERT_TRUE(build());
    EXPECT_EQ(pagesOf(sink.named("RowsText")), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(topsOf(sink.named("RowsText")), steps(10, 20, 3));
    const std::vector<Printed> text = sink.named("TallText");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].page, 1);
    EXPECT_EQ(text[0].top, 0);
    EXPECT_EQ(text[0].text, "1|2|3|4|5|6|7|8|9|10");
}

TEST_F(SubReports, NestedSubReportsContinueOverPagesAtEveryLevel)
{
    addTable("Outer", rowsOf("O", 2));
    addTable("Inner", rowsOf("I", 60));
    TnqPage& main = addPage();
    addBand(main, btReportTitle, "Title", 0, 20);
    addSubReport(main, "SubOuter", 0, 0, 300, 1);
    addBand(main, btReportSummary, "Summary", 40, 20);
    addText(main, "End", 0, 40, 100, 20, "end");

    // Two rows, then their footer holding the inner sub-report.
    TnqPage& outer = listPage("Outer", "O");
    addBand(outer, btMasterFooter, "OuterFooter", 25, 20);
    addSubReport(outer, "SubInner", 20, 25, 300, 2);
    listPage("Inner", "I");

    ASSERT_TRUE(build());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(topsOf(sink.named("OuterText")), (std::vector<int32_t>{0, 20}));
    // The inner rows start below the two outer rows, at 40: 51 rows fit on the first
    // page and 9 follow on the second.
    const std::vector<Printed> inner = sink.named("InnerText");
    ASSERT_EQ(inner.size(), 60u);
    EXPECT_EQ(inner[0].top, 40);
    EXPECT_EQ(inner[0].left, 25); // the inner object's 20 plus the text's 5
    EXPECT_EQ(inner[50].page, 0);
    EXPECT_EQ(inner[51].page, 1);
    EXPECT_EQ(inner[51].top, 0);
    EXPECT_EQ(inner[59].top, 160);
    // Every level goes on below the last inner row.
    const std::vector<Printed> end = sink.named("End");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].page, 1);
    EXPECT_EQ(end[0].top, 180);
    EXPECT_EQ(sink.pages, 2);
}

TEST_F(SubReports, GroupsAndTotalsOfASubReportComeOutAsOnAPageOfTheirOwn)
{
    addTable("Sales", {{{"CUST", Variant("A")}, {"AMT", Variant(1)}},
                       {{"CUST", Variant("A")}, {"AMT", Variant(2)}},
                       {{"CUST", Variant("B")}, {"AMT", Variant(4)}}});
    TnqPage& main = addPage();
    addBand(main, btReportTitle, "Title", 0, 20);
    addSubReport(main, "SubSales", 0, 0, 300, 1);

    TnqPage& sales = addPage();
    addBand(sales, btGroupHeader, "Group", 0, 20, "[CUST]");
    addText(sales, "GroupName", 0, 0, 100, 20, "[CUST]");
    addBand(sales, btMasterData, "Rows", 30, 20, "Sales");
    addText(sales, "Amount", 0, 30, 100, 20, "[LINE#]:[AMT]");
    addBand(sales, btGroupFooter, "GroupFoot", 60, 20);
    addText(sales, "GroupTotal", 0, 60, 100, 20, "[SUM([AMT])]");

    ASSERT_TRUE(build());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(sink.sequence(true),
              (std::vector<std::string>{"GroupName:A", "Amount:1:1", "Amount:2:2", "GroupTotal:3",
                                        "GroupName:B", "Amount:1:4", "GroupTotal:4"}));
    EXPECT_EQ(topsOf(sink.objects), steps(0, 20, 7));
}

// The rows of the current master record only.
class ItemsOf : public Table {
public:
    ItemsOf(platform::Component* owner, const Table& master)
        : Table(owner, "Items"), master_(master)
    {
    }
    void First() override
    {
        RecNo = 0;
        skip();
    }
    void Next() override
    {
        ++RecNo;
        skip();
    }

private:
    void skip()
    {
        Variant order;
        master_.field("ORDER", order);
        while (RecNo < int(rows.size()) &&
               rows[size_t(RecNo)].at("ITEM_ORDER").toText() != order.toText())
            ++RecNo;
    }
    const Table& master_;
};

TEST_F(SubReports, ASubReportInADataBandPrintsOncePerRecordBelowIt)
{
    Table& orders = addTable("Orders", rowsOf("ORDER", 3));
    Table& items = addTable(new ItemsOf(&form, orders));
    items.rows = {{{"ITEM_ORDER", Variant(1)}, {"ITEM", Variant("a")}},
                  {{"ITEM_ORDER", Variant(1)}, {"ITEM", Variant("b")}},
                  {{"ITEM_ORDER", Variant(3)}, {"ITEM", Variant("c")}}};
    TnqPage& main = addPage();
    addBand(main, btMasterData, "OrderRows", 0, 30, "Orders");
    addText(main, "Order", 0, 0, 100, 20, "order [ORDER]");
    addSubReport(main, "SubItems", 50, 20, 300, 1);
    addBand(main, btReportSummary, "Summary", 50, 20);
    addText(main, "End", 0, 50, 100, 20, "end");
    TnqPage& list = addPage();
    addBand(list, btMasterData, "ItemRows", 0, 20, "Items");
    addText(list, "Item", 5, 0, 100, 20, "[LINE#] [ITEM]");

    ASSERT_TRUE(build());
    EXPECT_TRUE(ui.messages.empty());
    // Each order's items start at the object's place in its band and the next order
    // follows below them; an order without items takes no room below its object.
    EXPECT_EQ(sink.sequence(true),
              (std::vector<std::string>{"Order:order 1", "Item:1 a", "Item:2 b", "Order:order 2",
                                        "Order:order 3", "Item:1 c", "End:end"}));
    EXPECT_EQ(topsOf(sink.objects), (std::vector<int32_t>{0, 20, 40, 60, 80, 100, 120}));
    EXPECT_EQ(sink.named("Item")[0].left, 55);
}

// The sub-report walks the very table of the band it prints in: the band's list goes on
// with its own next record afterwards.
TEST_F(SubReports, AListGoesOnFromItsOwnRecordAfterASubReportWalkedItsTable)
{
    addTable("Orders", rowsOf("ORDER", 3));
    TnqPage& main = addPage();
    addBand(main, btMasterData, "OrderRows", 0, 30, "Orders");
    addText(main, "Order", 0, 0, 100, 20, "order [ORDER] [LINE#]");
    addSubReport(main, "SubAll", 50, 20, 300, 1);
    TnqPage& list = addPage();
    addBand(list, btMasterData, "AllRows", 0, 20, "Orders");
    addText(list, "All", 5, 0, 100, 20, "[ORDER]");

    ASSERT_TRUE(build());
    EXPECT_TRUE(ui.messages.empty());
    const std::vector<std::string> all = {"All:1", "All:2", "All:3"};
    std::vector<std::string> expected;
    for (const char* order : {"1", "2", "3"}) {
        expected.push_back(std::string("Order:order ") + order + " " + order);
        expected.insert(expected.end(), all.begin(), all.end());
    }
    EXPECT_EQ(sink.sequence(true), expected);
}

TEST_F(SubReports, AnObjectNamingNoPrintablePageIsRefusedByNameAndIndex)
{
    struct Case {
        const char* what;
        int32_t index;
        const char* expected;
    };
    const Case cases[] = {
        {"past the last page", 7, "SubList (SubPageIndex 7) names no page of the report"},
        {"negative", -1, "SubList (SubPageIndex -1) names no page of the report"},
        {"its own page", 0, "SubList (SubPageIndex 0) would print its own page 0"},
        {"a page printing it back", 1, "SubList (SubPageIndex 1) would print its own page 0"},
        {"a dialog page", 2, "SubList (SubPageIndex 2) names a dialog page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        report->Clear();
        sink.Clear();
        TnqPage& main = addPage();
        addBand(main, btReportTitle, "Title", 0, 20);
        addSubReport(main, "SubList", 0, 0, 300, c.index);
        TnqPage& back = addPage();
        addBand(back, btReportTitle, "BackTitle", 0, 20);
        addSubReport(back, "SubBack", 0, 0, 300, 0);
        report->Pages.Add().PageKind = ptDialog;
        try {
            build();
            ADD_FAILURE() << "built";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(sink.pages, 0);
    }
}

TEST_F(SubReports, TwoSubReportsPrintingOnePageAreRefused)
{
    addTable("Rows", rowsOf("R", 3));
    TnqPage& main = addPage();
    addBand(main, btReportTitle, "Title", 0, 20);
    addSubReport(main, "SubA", 0, 0, 300, 1);
    addSubReport(main, "SubB", 350, 0, 300, 1);
    listPage("Rows", "R");
    EXPECT_THROW(build(), Error);
    EXPECT_EQ(sink.pages, 0);
}

} // namespace
