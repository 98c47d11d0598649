// The band engine: master and detail data, keeping bands together, splitting them over
// pages, band and page columns, blank rows, scripted page breaks, errors and stopping.

#include "build_fixture.h"
#include "engine/build/build_progress.h"
#include "engine/build/report_db_dataset.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/expr/expr_globals.h"
#include "engine/model/picture_view.h"
#include "platform/client_dataset.h"

using namespace nq;
using namespace buildtest;

namespace {

using Row = std::map<std::string, Variant>;

// Rows with a single field N counting from 1 to n; an n of zero or less gives no rows.
std::vector<Row> numbered(int n)
{
    std::vector<Row> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({{"N", Variant(i)}});
    return rows;
}

// Detail rows of the master's current ORDER.
class DetailTable : public Table {
public:
    // Holds a reference to master, which must outlive this table; the master's current ORDER is
    // read on every move.
    DetailTable(platform::Component* owner, std::string name, const Table& master)
        : Table(owner, std::move(name)), master_(master)
    {
    }
    // Starts at row 0 and skips forward to the first row whose ORDER matches. If none matches,
    // RecNo ends at rows.size(), which means this master has no details.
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
    // Steps back over non-matching rows. RecNo >= 0 is tested before matches(), so the loop stops
    // at -1 without reading rows[-1].
    void Prior() override
    {
        do
            --RecNo;
        while (RecNo >= 0 && !matches());
    }

private:
    // Compares as text, so an ORDER stored as 1 on either side matches whatever kind of variant
    // the other holds. A row without ORDER never matches. RecNo must already be within rows.
    bool matches() const
    {
        Variant order;
        master_.field("ORDER", order);
        const Row& row = rows[size_t(RecNo)];
        auto mine = row.find("ORDER");
        return mine != row.end() && mine->second.toText() == order.toText();
    }
    // Stops at rows.size() when nothing further matches; the bound is checked before matches()
    // reads the row.
    void skip()
    {
        while (RecNo < int(rows.size()) && !matches())
            ++RecNo;
    }
    const Table& master_;
};

// Page index of each printed object, in print order, so it can be compared against expected lists.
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

// Stops the report when the page given is reported, like Cancel pressed while it builds.
class CancellingProgress : public TnqBuildProgress {
public:
    // The suffix is the page number after two blanks, so for page 2 a first line ending in "12"
    // does not match.
    explicit CancellingProgress(int cancelAtPage) : cancelAt_("  " + std::to_string(cancelAtPage))
    {
    }

    // The build runs inside start. Run returns what Close last received; ok_ is reset so the
    // object can be reused.
    bool Run(TnqReport& report, const std::function<void()>& start) override
    {
        report_ = &report;
        ok_ = true;
        start();
        return ok_;
    }
    void Close(bool ok) override { ok_ = ok; }
    void SetCaption(const std::string&) override {}
    void SetFirstLine(const std::string& text) override { line_ = text; }
    void SetSecondLine(const std::string&) override {}
    // Once the first line ends with the suffix, the report's Stopped flag is set. Nothing here
    // clears it again.
    void ProcessEvents() override
    {
        if (line_.size() >= cancelAt_.size() &&
            line_.compare(line_.size() - cancelAt_.size(), cancelAt_.size(), cancelAt_) == 0)
            report_->Stopped = true;
    }

private:
    std::string cancelAt_;
    std::string line_;
    TnqReport* report_ = nullptr;
    bool ok_ = true;
};

} // namespace

class MasterDetail : public BuildTest {
protected:
    // Orders 1, 2 and 3; order 2 has no items.
    void makeReport(uint16_t masterFlags)
    {
        Table& orders =
            addTable("nqOrders",
                     {{{"ORDER", Variant(1)}}, {{"ORDER", Variant(2)}}, {{"ORDER", Variant(3)}}});
        // The DetailTable follows nqOrders' current record, so nqItems yields only the items of
        // the order being printed.
        items = &static_cast<DetailTable&>(addTable(new DetailTable(&form, "nqItems", orders)));
        items->rows = {{{"ORDER", Variant(1)}, {"ITEM", Variant("a")}, {"QTY", Variant(2)}},
                       {{"ORDER", Variant(1)}, {"ITEM", Variant("b")}, {"QTY", Variant(3)}},
                       {{"ORDER", Variant(3)}, {"ITEM", Variant("c")}, {"QTY", Variant(5)}}};
        TnqPage& page = addPage();
        addBand(page, btMasterHeader, "MH", 0, 20);
        addText(page, "Head", 0, 0, 100, 20, "Orders");
        // masterFlags is added only to the master data band, so a test can switch on
        // flBandPrintIfSubsetEmpty.
        addBand(page, btMasterData, "MD", 30, 20, "nqOrders").Flags |= masterFlags;
        addText(page, "Order", 0, 30, 100, 20, "[ORDER]");
        addBand(page, btDetailData, "DD", 60, 20, "nqItems");
        // [LINE#] restarts for each master: order 3's only item prints as "c 1".
        addText(page, "Item", 20, 60, 100, 20, "[ITEM] [LINE#]");
        addBand(page, btMasterFooter, "MF", 90, 20);
        // [COUNT(MD)] counts master bands that printed: 2 when order 2 is left out, 3 when it
        // prints.
        addText(page, "Foot", 0, 90, 100, 20, "[COUNT(MD)]");
    }
    DetailTable* items = nullptr;
};

TEST_F(MasterDetail, AMasterWithoutDetailsIsLeftOut)
{
    makeReport(0);
    build();
    // Order 2 has no items, so its master band is skipped and the count excludes it.
    EXPECT_EQ(sink.sequence(true),
              (std::vector<std::string>{"Head:Orders", "Order:1", "Item:a 1", "Item:b 2", "Order:3",
                                        "Item:c 1", "Foot:2"}));
}

TEST_F(MasterDetail, PrintIfSubsetEmptyPrintsAMasterWithoutDetails)
{
    makeReport(flBandPrintIfSubsetEmpty);
    build();
    EXPECT_EQ(sink.sequence(true),
              (std::vector<std::string>{"Head:Orders", "Order:1", "Item:a 1", "Item:b 2", "Order:2",
                                        "Order:3", "Item:c 1", "Foot:3"}));
}

TEST_F(MasterDetail, TheMasterHeaderWaitsForTheFirstMasterThatPrints)
{
    makeReport(0);
    // Only order 3's item remains. The header still prints once, directly before Order:3, and the
    // footer counts one master.
    items->rows.erase(items->rows.begin(), items->rows.begin() + 2); // order 1 has none now
    build();
    EXPECT_EQ(sink.sequence(true),
              (std::vector<std::string>{"Head:Orders", "Order:3", "Item:c 1", "Foot:1"}));
}

TEST_F(MasterDetail, AFooterShowsTheTotalsOfEveryDataBandItNames)
{
    makeReport(0);
    report->FindObject("Foot")->Memo = {"[COUNT(MD)] [COUNT(DD)] [SUM([QTY], DD)]"};
    build();
    // Two masters printed, three items, and quantities 2 + 3 + 5 = 10.
    EXPECT_EQ(sink.named("Foot").front().text, "2 3 10");
}

using BandEngine = BuildTest;

TEST_F(BandEngine, ABandMovesToTheNextPageTogetherWithItsChild)
{
    addTable("nqRows", numbered(8));
    TnqPage& page = addPage();
    addBand(page, btReportTitle, "Title", 0, 41);
    TnqBandView& data = addBand(page, btMasterData, "MD", 100, 100, "nqRows");
    addText(page, "Row", 0, 100, 100, 20, "[N]");
    data.ChildBand = "Child";
    addBand(page, btChild, "Child", 250, 30);
    addText(page, "Note", 0, 250, 100, 20, "note [N]");
    build();
    // 41 + 7 × 130 = 951 leaves 120: room for the band alone, not for it and its child.
    EXPECT_EQ(pagesOf(sink.named("Row")), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(pagesOf(sink.named("Note")), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1}));
    // There is no page header, so on the new page the band starts at 0 and its child sits right
    // below it at 100.
    EXPECT_EQ(sink.named("Row").back().top, 0);
    EXPECT_EQ(sink.named("Note").back().top, 100);
}

// A 90-high title leaves too little room for a 1200-high band. Row 1 moves to page 1 and overruns
// it, and row 2 goes to page 2, making three pages with each row at top 0.
TEST_F(BandEngine, ABandTallerThanAPageBreaksOnceAndRunsPastTheBottom)
{
    addTable("nqRows", numbered(2));
    TnqPage& page = addPage();
    addBand(page, btReportTitle, "Title", 0, 90);
    addText(page, "TitleText", 0, 0, 100, 20, "title");
    addBand(page, btMasterData, "MD", 100, 1200, "nqRows");
    addText(page, "Row", 0, 100, 100, 20, "[N]");
    build();
    EXPECT_EQ(sink.pages, 3);
    EXPECT_EQ(pagesOf(sink.named("Row")), (std::vector<int>{1, 2}));
    EXPECT_EQ(topsOf(sink.named("Row")), (std::vector<int32_t>{0, 0}));
}

TEST_F(BandEngine, ABandTallerThanAPageFirstOnAnEmptyPageStartsThere)
{
    addTable("nqRows", numbered(2));
    TnqPage& page = addPage();
    addBand(page, btPageHeader, "PH", 0, 30);
    addText(page, "Header", 0, 0, 100, 20, "header");
    addBand(page, btMasterData, "MD", 100, 1200, "nqRows");
    addText(page, "Row", 0, 100, 100, 20, "[N]");
    build();
    // Below the page header, the first page holds nothing yet: the first row starts
    // there instead of leaving the page blank; the second breaks once.
    EXPECT_EQ(sink.pages, 2);
    EXPECT_EQ(pagesOf(sink.named("Row")), (std::vector<int>{0, 1}));
    EXPECT_EQ(topsOf(sink.named("Row")), (std::vector<int32_t>{30, 30}));
}

TEST_F(BandEngine, ABreakedBandSplitsItsTallTextOverPages)
{
    addTable("nqRows", numbered(1));
    TnqPage& page = addPage();
    TnqBandView& data = addBand(page, btMasterData, "MD", 0, 1150, "nqRows");
    // Stretched and breaked together let the band grow to its text and split across pages instead
    // of moving whole.
    data.Flags |= flBandStretched | flBandBreaked;
    std::string lines;
    for (int i = 1; i <= 250; ++i)
        lines += "line " + std::to_string(i) + "\n";
    addText(page, "Long", 0, 0, 300, 20, lines);
    // Below the text: it follows the text's last slice.
    addText(page, "Below", 0, 30, 100, 20, "below");
    // Beside the text's column: it keeps its place in the band.
    auto picture = std::make_unique<TnqPictureView>();
    picture->Name = "Stamp";
    picture->Left = 400;
    picture->Top = 1100;
    picture->Height = 20;
    picture->Width = 50;
    page.AddObject(std::move(picture));
    addBand(page, btMasterFooter, "MF", 1160, 20);
    addText(page, "After", 0, 1160, 100, 20, "after");
    build();

    // Each page has room for 1069 units: 106 lines, 106 lines, the last 38.
    const std::vector<Printed> slices = sink.named("Long");
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(pagesOf(slices), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(topsOf(slices), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(slices[0].text.substr(0, 14), "line 1|line 2|");
    EXPECT_EQ(slices[1].text.substr(0, 9), "line 107|");
    EXPECT_EQ(slices[2].text.substr(0, 9), "line 213|");
    EXPECT_EQ(slices[2].text.substr(slices[2].text.size() - 8), "line 250");
    // The picture below the first page's room moved on to the second page.
    ASSERT_EQ(sink.named("Stamp").size(), 1u);
    EXPECT_EQ(sink.named("Stamp").front().page, 1);
    // 1100 − 1069 = 31: the picture keeps its distance from the break point.
    EXPECT_EQ(sink.named("Stamp").front().top, 1100 - 1069);
    // The text ends 38 lines + 2 gaps + 1 down the last page; what lay 10 below its
    // template height follows it there, and the footer follows that.
    ASSERT_EQ(sink.named("Below").size(), 1u);
    EXPECT_EQ(sink.named("Below").front().page, 2);
    // The last slice ends at 38 × 10 + 3 = 383. Below kept its 10-unit gap under the 20-high
    // template text (top 30 − 20), so it lands at 393.
    EXPECT_EQ(sink.named("Below").front().top, 38 * 10 + 3 + 10);
    ASSERT_EQ(sink.named("After").size(), 1u);
    EXPECT_EQ(sink.named("After").front().page, 2);
    // The footer band starts where Below's band ends, 20 lower at 413.
    EXPECT_EQ(sink.named("After").front().top, 38 * 10 + 3 + 10 + 20);
}

TEST_F(BandEngine, BandColumnsPrintRecordsSideBySide)
{
    addTable("nqRows", numbered(4));
    TnqPage& page = addPage();
    TnqBandView& data = addBand(page, btMasterData, "MD", 0, 50, "nqRows");
    data.Columns = 3;
    data.ColumnWidth = 200;
    data.ColumnGap = 20;
    addText(page, "Row", 5, 0, 100, 20, "[N]");
    addBand(page, btMasterFooter, "MF", 60, 20);
    addText(page, "After", 0, 60, 100, 20, "after");
    build();
    const std::vector<Printed> rows = sink.named("Row");
    ASSERT_EQ(rows.size(), 4u);
    // Each column steps ColumnWidth + ColumnGap = 220 from the text's 5, giving 5, 225 and 445.
    // The fourth record wraps to a new row 50 lower.
    const int32_t lefts[] = {5, 225, 445, 5};
    const int32_t tops[] = {0, 0, 0, 50};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].left, lefts[i]) << i;
        EXPECT_EQ(rows[i].top, tops[i]) << i;
    }
    // The unfinished second row ends before the footer prints.
    EXPECT_EQ(sink.named("After").front().left, 0);
    // The unfinished row still takes its full 50 height, so the footer starts at 50 + 50 = 100.
    EXPECT_EQ(sink.named("After").front().top, 100);
}

TEST_F(BandEngine, PageColumnsFillLeftThenRightWithColumnHeadersAndFooters)
{
    addTable("nqRows", numbered(25));
    TnqPage& page = addPage();
    page.Columns = 2;
    page.ColumnGap = 20;
    addBand(page, btColumnHeader, "CH", 0, 30);
    addText(page, "ColHead", 0, 0, 100, 20, "head");
    addBand(page, btMasterData, "MD", 40, 100, "nqRows");
    addText(page, "Row", 0, 40, 100, 20, "[N]");
    addBand(page, btColumnFooter, "CF", 200, 20);
    addText(page, "ColFoot", 0, 200, 100, 20, "foot");
    build();
    // Columns are (758 - 20) div 2 = 369 wide; ten rows of 100 fit under the header.
    EXPECT_EQ(sink.pages, 2);
    const std::vector<Printed> rows = sink.named("Row");
    ASSERT_EQ(rows.size(), 25u);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].page, int(i / 20));
        // The right column starts at 369 + 20 = 389. Records 0–9 fill the left column, 10–19 the
        // right, and record 20 starts page 1 on the left.
        EXPECT_EQ(rows[i].left, (i / 10) % 2 == 0 ? 0 : 389);
        EXPECT_EQ(rows[i].top, 30 + 100 * int32_t(i % 10));
    }
    const std::vector<Printed> heads = sink.named("ColHead");
    EXPECT_EQ(pagesOf(heads), (std::vector<int>{0, 0, 1}));
    const std::vector<Printed> feet = sink.named("ColFoot");
    EXPECT_EQ(pagesOf(feet), (std::vector<int>{0, 0, 1}));
    // A full column ends at 30 + 10 × 100 = 1030. Page 1's left column holds five rows and ends at
    // 30 + 500 = 530; the right column stays unused, so it gets no header or footer.
    EXPECT_EQ(topsOf(feet), (std::vector<int32_t>{1030, 1030, 530}));
}

TEST_F(BandEngine, BlankRowsFillThePageAboveTheFooter)
{
    addTable("nqRows", numbered(3));
    TnqPage& page = addPage();
    TnqBandView& data = addBand(page, btMasterData, "MD", 0, 100, "nqRows");
    data.Flags |= flBandAutoAppendBlank;
    addText(page, "Row", 0, 0, 100, 20, "[LINE#] [N]");
    addBand(page, btMasterFooter, "MF", 110, 50);
    addText(page, "Foot", 0, 110, 100, 20, "[SUM([N])]");
    build();
    // Rows go on while 1071 - CurY leaves room for one more and the footer.
    std::vector<std::string> rows;
    for (const Printed& p : sink.named("Row"))
        rows.push_back(p.text);
    // After nine rows, 1071 − 900 = 171 still holds one more 100-high row plus the 50-high footer,
    // so a tenth is added. At 1000 only 71 is left, so filling stops there.
    EXPECT_EQ(rows, (std::vector<std::string>{"1 1", "2 2", "3 3", "4 ", "5 ", "6 ", "7 ", "8 ",
                                              "9 ", "10 "}));
    ASSERT_EQ(sink.named("Foot").size(), 1u);
    EXPECT_EQ(sink.named("Foot").front().top, 1000);
    EXPECT_EQ(sink.named("Foot").front().text, "6"); // blank rows add nothing
}

TEST_F(BandEngine, EachNewPageCallOfABandScriptIsOnePageBreak)
{
    addTable("nqRows", numbered(3));
    TnqPage& page = addPage();
    TnqBandView& data = addBand(page, btMasterData, "MD", 0, 20, "nqRows");
    addText(page, "Row", 0, 0, 100, 20, "[N]");
    setScript(data, "if [N] = 2 then\nbegin\n  NEWPAGE;\n  NEWPAGE\nend");
    build();
    EXPECT_EQ(sink.pages, 3);
    // Row 2's script calls NEWPAGE twice, making two breaks. Page 1 is left empty, and rows 2 and
    // 3 share page 2 at 0 and 20.
    EXPECT_EQ(pagesOf(sink.named("Row")), (std::vector<int>{0, 2, 2}));
    EXPECT_EQ(topsOf(sink.named("Row")), (std::vector<int32_t>{0, 0, 20}));
}

TEST_F(BandEngine, AnObjectErrorStopsTheRunAndIsShownOnceWithReportAndObjectNames)
{
    addTable("nqRows", numbered(30));
    TnqPage& page = addPage();
    addBand(page, btMasterData, "MD", 0, 100, "nqRows");
    TestText& row = addText(page, "Row", 0, 0, 100, 20, "first line\nsecond [N]");
    setScript(row, "if [N] = 12 then X := NOSUCHNAME");
    build();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, text(TextId::ErrorCaption));
    EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Error);
    // The message shows the object's memo lines joined by \r, then the report and object names,
    // then the interpreter's undefined-symbol text.
    EXPECT_EQ(ui.messages[0].text, text(TextId::CalcErrorHead) + "\rfirst line\rsecond [N]\r\r" +
                                       text(TextId::ReportLabel) + " nqReport1\r" +
                                       text(TextId::ObjectLabel) + " Row\r\r" +
                                       text(TextId::SymbolNotDefined) + " \"NOSUCHNAME\"");
    EXPECT_EQ(sink.pages, 0);   // the pages built are dropped
    // The count includes row 12 itself, because RecordingSink counts a write before calling
    // WriteBuilt.
    EXPECT_EQ(sink.writes, 12); // nothing after the failing object
}

TEST_F(BandEngine, CancelKeepsThePagesBuiltSoFar)
{
    addTable("nqRows", numbered(40));
    TnqPage& page = addPage();
    addBand(page, btMasterData, "MD", 0, 100, "nqRows");
    addText(page, "Row", 0, 0, 100, 20, "[N]");
    report->ShowProgress = true;
    // The second page's end reports page 2: Cancel then stops the run on the third,
    // after the row that began it.
    CancellingProgress progress(2);
    EXPECT_FALSE(build(&progress));
    // Ten rows of 100 fit on a page (1–10, 11–20). Row 21 opens page 3 before the stop takes
    // effect, giving 21 rows on three pages.
    EXPECT_EQ(sink.pages, 3);
    EXPECT_EQ(sink.named("Row").size(), 21u);
    EXPECT_FALSE(report->Stopped); // a new run starts afresh
}

TEST_F(BandEngine, CancellingTheFirstOfTwoPassesLeavesNoPages)
{
    addTable("nqRows", numbered(40));
    TnqPage& page = addPage();
    addBand(page, btMasterData, "MD", 0, 100, "nqRows");
    addText(page, "Row", 0, 0, 100, 20, "[N]");
    report->ShowProgress = true;
    // With two passes, the cancel comes during the first pass, so no page reaches the sink.
    report->TwoPass = 1;
    CancellingProgress progress(2);
    build(&progress);
    EXPECT_EQ(sink.pages, 0);
}

TEST_F(BandEngine, AReportRepeatingOverItsDatasetFormsItsPagesOncePerRecord)
{
    Table& customers =
        addTable("nqCustomers",
                 {{{"NAME", Variant("x")}}, {{"NAME", Variant("y")}}, {{"NAME", Variant("z")}}});
    // rtMultiple with customers as the report's dataset runs the page once per record: one title,
    // and one page each for x, y and z.
    report->ReportType = rtMultiple;
    report->SetDataset(&customers);
    TnqPage& page = addPage();
    addBand(page, btReportTitle, "Title", 0, 20);
    addText(page, "Name", 0, 0, 100, 20, "[NAME]");
    build();
    EXPECT_EQ(sink.pages, 3);
    EXPECT_EQ(sink.sequence(true), (std::vector<std::string>{"Name:x", "Name:y", "Name:z"}));
    EXPECT_EQ(pagesOf(sink.objects), (std::vector<int>{0, 1, 2}));
}

TEST_F(BandEngine, APagePrintedToThePreviousPageContinuesWhereItEnded)
{
    // Three rows of 100 leave the page open; three of 357 fill its 1071 exactly.
    struct Case {
        int32_t rowHeight;
        int pages;
        int page;
        int32_t top;
    } cases[] = {{100, 1, 0, 300}, {357, 2, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowHeight);
        report->Clear();
        sink.Clear();
        const std::string table = "nqRows" + std::to_string(c.rowHeight);
        addTable(table, numbered(3));
        TnqPage& first = addPage();
        addBand(first, btMasterData, "MD", 0, c.rowHeight, table);
        addText(first, "Row", 0, 0, 100, 20, "[N]");
        TnqPage& second = addPage();
        second.PrintToPrevPage = 1;
        addBand(second, btReportTitle, "Title2", 0, 20);
        addText(second, "Second", 0, 0, 100, 20, "second");
        build();
        EXPECT_EQ(sink.pages, c.pages);
        ASSERT_EQ(sink.named("Second").size(), 1u);
        EXPECT_EQ(sink.named("Second").front().page, c.page);
        EXPECT_EQ(sink.named("Second").front().top, c.top);
    }
}

TEST_F(BandEngine, AnObjectNamingABinaryFieldPrintsTheFieldsContent)
{
    auto* pictures = new platform::ClientDataSet(&form, "Pics");
    pictures->addField("NAME", platform::FieldType::String, 10);
    pictures->addField("PIC", platform::FieldType::Graphic);
    // The first row's PIC holds data and the second row's is null, so Photo prints the data once
    // and then nothing.
    pictures->appendRow({Variant("one"), Variant("BM-first")});
    pictures->appendRow({Variant("two"), Variant()});
    pictures->open();
    (new TnqDBDataSet(&form, "nqPics"))->SetDataSet(pictures);
    TnqPage& page = addPage();
    addBand(page, btMasterData, "MD", 0, 50, "nqPics");
    auto picture = std::make_unique<TnqPictureView>();
    picture->Name = "Photo";
    picture->Width = 40;
    picture->Height = 40;
    picture->Memo = {"[Pics.\"PIC\"]"};
    page.AddObject(std::move(picture));
    // A name that is a field, but not a binary one, links nothing.
    auto other = std::make_unique<TnqPictureView>();
    other->Name = "NotBinary";
    other->Left = 50;
    other->Width = 40;
    other->Height = 40;
    other->Memo = {"[Pics.\"NAME\"]"};
    page.AddObject(std::move(other));
    build();
    // NotBinary stays empty on both records even though NAME holds "one" and "two".
    EXPECT_EQ(sink.sequence(true),
              (std::vector<std::string>{"Photo:BM-first", "NotBinary:", "Photo:", "NotBinary:"}));
}

TEST_F(BandEngine, AnInvisibleBandPrintsItsChildOnlyWhenAskedTo)
{
    for (uint16_t flags : {uint16_t(0), flBandPrintChildIfInvisible}) {
        SCOPED_TRACE(flags);
        report->Clear();
        sink.Clear();
        TnqPage& page = addPage();
        TnqBandView& title = addBand(page, btReportTitle, "Title", 0, 30);
        title.Flags |= flags;
        title.ChildBand = "Child";
        setScript(title, "Visible := False");
        addText(page, "TitleText", 0, 0, 100, 20, "title");
        addBand(page, btChild, "Child", 50, 30);
        addText(page, "ChildText", 0, 50, 100, 20, "child");
        build();
        // The script hides the title, so it prints nothing; its child prints only under
        // flBandPrintChildIfInvisible.
        EXPECT_EQ(sink.sequence(),
                  flags ? std::vector<std::string>{"ChildText"} : std::vector<std::string>{});
    }
}

TEST_F(BandEngine, AnUnfinishedRowOfBandColumnsEndsOnce)
{
    addTable("nqRows", numbered(1));
    TnqPage& page = addPage();
    addBand(page, btMasterData, "MD", 0, 50, "nqRows").Columns = 3;
    addText(page, "Row", 0, 0, 100, 20, "[N]");
    // The footer is hidden but prints its child: two bands in a row end the row.
    TnqBandView& footer = addBand(page, btMasterFooter, "MF", 60, 20);
    footer.Flags |= flBandPrintChildIfInvisible;
    footer.ChildBand = "Child";
    setScript(footer, "Visible := False");
    addBand(page, btChild, "Child", 100, 20);
    addText(page, "ChildText", 0, 100, 100, 20, "child");
    build();
    ASSERT_EQ(sink.named("ChildText").size(), 1u);
    // The single record leaves a three-column row open. The child closes it and prints one row
    // height down, at 50, back at the left edge.
    EXPECT_EQ(sink.named("ChildText").front().top, 50);
    EXPECT_EQ(sink.named("ChildText").front().left, 0);
}

TEST_F(BandEngine, AChildBandChainThatComesBackToItsStartIsCut)
{
    TnqPage& page = addPage();
    addBand(page, btReportTitle, "Title", 0, 20).ChildBand = "Child";
    addText(page, "TitleText", 0, 0, 100, 20, "title");
    addBand(page, btChild, "Child", 50, 20).ChildBand = "Title";
    addText(page, "ChildText", 0, 50, 100, 20, "child");
    build();
    // Title → Child → Title forms a loop; each band prints once and the chain is cut on its return
    // to the start.
    EXPECT_EQ(sink.sequence(), (std::vector<std::string>{"TitleText", "ChildText"}));
}
