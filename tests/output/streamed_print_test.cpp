// Printing while the report builds: the same sheets, drawn call for call, as a build
// into the prepared pages followed by a print of every page; no more than the open
// pages held at any time; a failing or declining output leaves no document.

#include "engine/build/prepared_pages_sink.h"
#include "engine/core/errors.h"
#include "engine/model/memo_view.h"
#include "engine/model/subreport_view.h"
#include "engine/output/page_output.h"
#include "engine/output/print_job.h"
#include "engine/output/streamed_print.h"
#include "engine/prepared/prepared_page.h"
#include "engine/prepared/prepared_report.h"
#include "engine/printer/printer_metrics.h"
#include "platform/gbk_codec.h"
#include "platform/measuring_canvas.h"
#include "platform/recording_canvas.h"
#include "tests/build/build_fixture.h"

#include <functional>
#include <memory>
#include <tuple>
#include <utility>

using namespace nq;
using namespace buildtest;

namespace {

using Row = std::map<std::string, Variant>;

// Keeps every sheet as the calls drawn on it; logs the document's course.
class RecordingOutput : public PageOutput {
public:
    std::vector<platform::Recording> sheets;
    std::vector<std::string> log;
    bool decline = false;
    int failAtSheet = -1; // BeginPage of that sheet throws
    // Told at each sheet; the streamed tests look at the pages held then.
    std::function<void()> onSheet;

    bool BeginDocument(const std::string& title) override
    {
        if (decline)
            return false;
        log.push_back("begin " + title);
        return true;
    }
    void BeginPage(const TnqPreparedPage& page, TnqPrinterMetrics& sheet) override
    {
        if (int(sheets.size()) == failAtSheet)
            throw Error("the disk is full");
        if (onSheet)
            onSheet();
        const bool landscape = page.Orientation == poLandscape;
        sheet = FullSheetMetrics(landscape ? page.PaperHeight : page.PaperWidth,
                                 landscape ? page.PaperWidth : page.PaperHeight, 300);
        canvas_ = std::make_unique<platform::RecordingCanvas>(
            platform::measuringCanvas(), platform::Size{sheet.AreaWidth, sheet.AreaHeight});
    }
    platform::Canvas& PageCanvas() override { return *canvas_; }
    void EndPage() override
    {
        sheets.push_back(canvas_->takeRecording());
        canvas_.reset();
    }
    void Finish() override { log.push_back("finish"); }
    void Abort() override { log.push_back("abort"); }

    // The texts of a sheet, in drawing order.
    std::vector<std::string> texts(size_t sheet) const
    {
        std::vector<std::string> out;
        for (const platform::RecordedText& text : sheets.at(sheet).texts())
            out.push_back(text.text);
        return out;
    }

private:
    std::unique_ptr<platform::RecordingCanvas> canvas_;
};

class StreamedPrint : public BuildTest {
public:
    TnqMemoView& addMemo(TnqPage& page, const std::string& name, int32_t left, int32_t top,
                         int32_t width, int32_t height, const std::string& memo)
    {
        auto text = std::make_unique<TnqMemoView>();
        text->Name = name;
        text->Left = left;
        text->Top = top;
        text->Width = width;
        text->Height = height;
        text->Memo = splitLines(memo);
        return static_cast<TnqMemoView&>(page.AddObject(std::move(text)));
    }

    // A square sheet of 361 units, about a dozen rows to a page.
    TnqPage& smallPage(TnqReport& owner)
    {
        TnqPage& page = owner.Pages.Add();
        page.ChangePaper(kCustomPaperCode, 1000, 1000, -1, poPortrait);
        page.MarginsUsed = kWordTrue;
        page.Margins = {10, 10, 10, 10};
        return page;
    }

    // Rows of three groups and more, a group header and a footer with the group's sum,
    // "第 N 页 / 共 M 页" at the foot of each page: two passes.
    TnqReport& groupedList(int rows)
    {
        std::vector<Row> table;
        for (int i = 1; i <= rows; ++i)
            table.push_back({{"GRP", Variant(i / 9)},
                             {"NAME", Variant("Item " + std::to_string(i))},
                             {"QTY", Variant(i)}});
        addTable("nqRows", std::move(table));
        TnqPage& page = smallPage(*report);
        addBand(page, btGroupHeader, "GH", 10, 20, "[GRP]");
        addMemo(page, "Group", 10, 10, 200, 20, "Group [GRP]");
        addBand(page, btMasterData, "Body", 40, 20, "nqRows");
        addMemo(page, "Name", 10, 40, 150, 20, "[NAME]");
        addMemo(page, "Qty", 200, 40, 80, 20, "[QTY]");
        addBand(page, btGroupFooter, "GF", 70, 20);
        addMemo(page, "Sum", 10, 70, 250, 20, "Sum [SUM([QTY])]");
        addBand(page, btPageFooter, "PF", 320, 25);
        addMemo(page, "Foot", 10, 322, 250, 20,
                platform::utf8ToGbk("第 [PAGE#] 页 / 共 [TOTALPAGES] 页"));
        // Framed across the page: as wide as the page when printed, one less while a
        // band is at work.
        TnqMemoView& rule = addMemo(page, "Rule", 10, 320, 100, 2, "");
        rule.BandAlign = baWidth;
        rule.FrameTyp = nqftLeft | nqftTop | nqftRight | nqftBottom;
        report->TwoPass = 1;
        return *report;
    }

    // Rows whose columns run past the right edge onto the next sheets; each row
    // comes back to the first sheet of its page.
    TnqReport& crossTab()
    {
        std::vector<Row> rows;
        for (int i = 1; i <= 30; ++i)
            rows.push_back({{"R", Variant(i)}});
        std::vector<Row> columns;
        for (int i = 1; i <= 7; ++i)
            columns.push_back({{"C", Variant(i)}});
        addTable("nqRows", std::move(rows));
        addTable("nqCols", std::move(columns));
        TnqPage& page = smallPage(*report);
        addBand(page, btPageHeader, "PH", 10, 20);
        addMemo(page, "Head", 10, 10, 100, 20, "[PAGE#]");
        addBand(page, btMasterData, "RowBand", 40, 20, "nqRows");
        TnqBandView& cross = addBand(page, btCrossData, "Columns", 0, 1000, "nqCols");
        cross.Left = 10;
        cross.Width = 100;
        addMemo(page, "Cell", 10, 40, 100, 20, "[R]-[C]");
        return *report;
    }

    // A text of 40 lines split over pages, and a footer band after it.
    TnqReport& splitText()
    {
        addTable("nqOne", {{{"N", Variant(1)}}});
        TnqPage& page = smallPage(*report);
        TnqBandView& body = addBand(page, btMasterData, "Body", 20, 40, "nqOne");
        body.Flags |= flBandStretched | flBandBreaked;
        std::string lines;
        for (int i = 1; i <= 40; ++i)
            lines += "line " + std::to_string(i) + "\n";
        addMemo(page, "Long", 10, 20, 300, 20, lines);
        addBand(page, btMasterFooter, "End", 80, 20);
        addMemo(page, "Closing", 10, 80, 100, 20, "end");
        return *report;
    }

    // Two sub-reports side by side in a title, the longer one going on over pages, and
    // a list after them.
    TnqReport& subReports()
    {
        addTable("nqShort", std::vector<Row>(4, {{"S", Variant(1)}}));
        addTable("nqLong", std::vector<Row>(30, {{"L", Variant(2)}}));
        addTable("nqAfter", std::vector<Row>(12, {{"A", Variant(3)}}));
        TnqPage& main = smallPage(*report);
        addBand(main, btReportTitle, "Title", 10, 30);
        for (const auto& [name, left, page] :
             {std::tuple{"SubShort", 10, 1}, std::tuple{"SubLong", 180, 2}}) {
            auto sub = std::make_unique<TnqSubReportView>();
            sub->Name = name;
            sub->Left = left;
            sub->Top = 15;
            sub->Width = 150;
            sub->Height = 20;
            sub->SubPageIndex = page;
            main.AddObject(std::move(sub));
        }
        addBand(main, btMasterData, "AfterRows", 60, 20, "nqAfter");
        addMemo(main, "AfterText", 10, 60, 100, 20, "after [A] [LINE#]");
        for (const auto& [table, field] : {std::pair{"nqShort", "S"}, std::pair{"nqLong", "L"}}) {
            TnqPage& page = smallPage(*report);
            addBand(page, btMasterData, std::string(table) + "Rows", 10, 20, table);
            addMemo(page, std::string(table) + "Text", 10, 10, 100, 20,
                    std::string("[") + field + "] [LINE#]");
        }
        return *report;
    }

    // Two reports, the second continuing on the last page of the first.
    TnqReport& composite()
    {
        addTable("nqFirst", std::vector<Row>(20, {{"F", Variant(1)}}));
        addTable("nqSecond", std::vector<Row>(25, {{"S", Variant(2)}}));
        TnqPage& page = smallPage(*report);
        addBand(page, btMasterData, "FirstRows", 10, 20, "nqFirst");
        addMemo(page, "FirstText", 10, 10, 100, 20, "[PAGE#]:[F]");
        auto* second = new TnqReport(&form, "nqReport2");
        second->ShowProgress = false;
        second->OnGetValue = report->OnGetValue;
        TnqPage& next = smallPage(*second);
        next.PrintToPrevPage = 1;
        addBand(next, btMasterData, "SecondRows", 10, 20, "nqSecond");
        addMemo(next, "SecondText", 10, 10, 100, 20, "[PAGE#]/[TOTALPAGES]:[S]");
        auto* list = new TnqCompositeReport(&form, "nqComposite1");
        list->ShowProgress = false;
        list->TwoPass = 1;
        list->ReportList = {report, second};
        return *list;
    }

    // The sheets of a build into the prepared pages, printed afterwards.
    std::vector<platform::Recording> builtThenPrinted(TnqReport& built)
    {
        RecordingOutput output;
        EXPECT_TRUE(BuildPages(built));
        EXPECT_TRUE(PrintBuiltPages(built, preparedPages(built), output, {}));
        preparedPages(built).Clear();
        return output.sheets;
    }
};

// A report of each kind whose pages are not simply written top to bottom, one at a
// time: the sheets match, call for call.
struct Kind {
    const char* name;
    TnqReport& (*make)(StreamedPrint&);
    int leastSheets;
};

class StreamedKinds : public StreamedPrint, public ::testing::WithParamInterface<Kind> {};

TEST_P(StreamedKinds, DrawTheSheetsOfABuildPrintedAfterwards)
{
    TnqReport& built = GetParam().make(*this);
    const std::vector<platform::Recording> expected = builtThenPrinted(built);
    ASSERT_GE(int(expected.size()), GetParam().leastSheets);
    ASSERT_TRUE(ui.messages.empty());

    RecordingOutput output;
    int pages = 0;
    EXPECT_TRUE(buildAndPrint(built, output, nullptr, &pages));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(pages, int(expected.size()));
    EXPECT_EQ(preparedPages(built).Count(), 0);
    EXPECT_EQ(output.log, (std::vector<std::string>{"begin Untitled", "finish"}));
    ASSERT_EQ(output.sheets.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(output.sheets[i], expected[i]) << "sheet " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Reports, StreamedKinds,
    ::testing::Values(Kind{"GroupedListTwoPasses",
                           [](StreamedPrint& t) -> TnqReport& { return t.groupedList(100); }, 6},
                      Kind{"CrossTabOverTwoSheetsAPage",
                           [](StreamedPrint& t) -> TnqReport& { return t.crossTab(); }, 4},
                      Kind{"TextSplitOverPages",
                           [](StreamedPrint& t) -> TnqReport& { return t.splitText(); }, 2},
                      Kind{"SubReportsSideBySideOverPages",
                           [](StreamedPrint& t) -> TnqReport& { return t.subReports(); }, 3},
                      Kind{"CompositeContinuingOnTheLastPage",
                           [](StreamedPrint& t) -> TnqReport& { return t.composite(); }, 3}),
    [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

TEST_F(StreamedPrint, TheFooterCountsEveryPageAndOnlyTheOpenPageIsHeld)
{
    groupedList(150);
    RecordingOutput output;
    PrintingPagesSink sink(*report, output);
    std::vector<int> held;
    output.onSheet = [&] { held.push_back(sink.held()); };
    TnqReportRunner runner(*report, sink, nullptr);
    ASSERT_TRUE(runner.BuildPages());
    ASSERT_TRUE(sink.finish(true));

    const int total = sink.Count();
    ASSERT_GE(total, 8);
    EXPECT_EQ(sink.printed(), total);
    ASSERT_EQ(int(output.sheets.size()), total);
    const std::string last =
        "第 " + std::to_string(total) + " 页 / 共 " + std::to_string(total) + " 页";
    const std::vector<std::string> texts = output.texts(size_t(total - 1));
    EXPECT_NE(std::find(texts.begin(), texts.end(), platform::utf8ToGbk(last)), texts.end());
    // A page goes to the output as the next one starts: the first pass kept none, and
    // the final pass one at a time.
    EXPECT_EQ(sink.mostHeld(), 1);
    EXPECT_EQ(held, std::vector<int>(size_t(total), 1));
    EXPECT_EQ(sink.held(), 0);
}

TEST_F(StreamedPrint, AFailingOutputStopsTheRunAndKeepsNoDocument)
{
    groupedList(150);
    RecordingOutput output;
    output.failAtSheet = 2;
    int pages = 0;
    try {
        buildAndPrint(*report, output, nullptr, &pages);
        ADD_FAILURE() << "the output's error was not told";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "the disk is full");
    }
    EXPECT_EQ(output.log, (std::vector<std::string>{"begin Untitled", "abort"}));
    // The run stopped at the failing page instead of building the rest.
    EXPECT_LE(pages, 4);
    EXPECT_FALSE(report->Stopped);
}

TEST_F(StreamedPrint, ADecliningOutputPrintsNothing)
{
    groupedList(40);
    RecordingOutput output;
    output.decline = true;
    EXPECT_FALSE(buildAndPrint(*report, output, nullptr));
    EXPECT_TRUE(output.sheets.empty());
    EXPECT_TRUE(output.log.empty());
}

TEST_F(StreamedPrint, ARunThatFailsDropsWhatWasPrinted)
{
    groupedList(100);
    report->TwoPass = 0;
    // The last group's sum fails after pages went out: the run shows its error and
    // keeps no page, so the document goes too.
    TnqPage& page = report->Pages[0];
    for (const auto& object : page.Objects) {
        if (object->Name == "Sum")
            setScript(*object, "if [GRP] = 10 then X := NOSUCHNAME");
    }
    RecordingOutput output;
    EXPECT_FALSE(buildAndPrint(*report, output, nullptr));
    ASSERT_EQ(ui.messages.size(), 1u);
    ASSERT_FALSE(output.log.empty());
    EXPECT_EQ(output.log.front(), "begin Untitled");
    EXPECT_EQ(output.log.back(), "abort");
    EXPECT_EQ(std::count(output.log.begin(), output.log.end(), "finish"), 0);
    EXPECT_GE(output.sheets.size(), 2u);
}

} // namespace
