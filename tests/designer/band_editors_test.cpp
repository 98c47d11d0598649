// The band editors' decisions: which band types a page still takes, what the
// data-source chooser lists, shows and stores, the cross data band's "Band=Source;"
// texts, and a count source written by the chooser driving a real build.

#include "designer/band_editors.h"
#include "designer/designer_document.h"
#include "engine/build/built_page_sink.h"
#include "engine/build/report_runner.h"
#include "engine/build/user_dataset.h"
#include "engine/core/engine_state.h"
#include "engine/expr/expr_engine.h"
#include "engine/expr/expr_globals.h"
#include "engine/model/addin_registry.h"
#include "engine/model/band_view.h"
#include "engine/model/expression_hooks.h"
#include "engine/model/function_library_registry.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/subreport_view.h"
#include "platform/components.h"
#include "platform/gbk_codec.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"

#include <gtest/gtest.h>
#include <map>

using namespace nq;

namespace {

// Converts a UTF-8 literal to the GBK string form the band editors take and return, for example
// gbk("[无]").
std::string gbk(const char* utf8)
{
    return platform::utf8ToGbk(utf8);
}

// Each test starts from reset engine state and an empty add-in registry, so registrations made by
// other tests cannot change the lists checked here.
class BandEditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetEngineState();
        addInRegistry().clear();
        report = new TnqReport(&form, "nqReport1"); // owned by the form
        report->Pages.Add();
    }
    void TearDown() override { resetEngineState(); }

    TnqPage& page(int i = 0) { return report->Pages[i]; }
    // Adds a 700 by 20 band to page `page`. It returns a reference to the object the page now
    // owns.
    TnqBandView& band(uint8_t type, const std::string& name, int page = 0, int top = 0)
    {
        auto b = std::make_unique<TnqBandView>(type);
        b->Name = name;
        b->Top = top;
        b->Width = 700;
        b->Height = 20;
        return static_cast<TnqBandView&>(report->Pages[page].AddObject(std::move(b)));
    }
    // Collects every type index below kChoosableBandTypes whose flag from enabledBandTypes is
    // false. This lets a test compare the refused types as one vector.
    std::vector<int> disabled(int pageIndex = 0)
    {
        std::vector<int> out;
        const auto enabled = enabledBandTypes(*report, pageIndex);
        for (int t = 0; t < kChoosableBandTypes; ++t) {
            if (!enabled[size_t(t)])
                out.push_back(t);
        }
        return out;
    }

    platform::Component form{nullptr, "Form1"};
    TnqReport* report = nullptr;
};

} // namespace

TEST_F(BandEditorsTest, BandTypesAPageStillTakes)
{
    // An empty page takes every type, so the first enabled one is type 0.
    EXPECT_EQ(disabled(), std::vector<int>{});
    EXPECT_EQ(firstEnabledBandType(enabledBandTypes(*report, 0)), 0);

    // A page header is taken once; data bands, group headers and child bands again.
    band(btPageHeader, "PageHeader1");
    band(btMasterData, "MasterData1");
    band(btGroupHeader, "GroupHeader1");
    band(btChild, "Child1");
    EXPECT_EQ(disabled(), std::vector<int>{btPageHeader});

    // Every once-per-page type present: the first enabled one is the master header.
    for (int t : {btReportTitle, btReportSummary, btPageFooter, btOverlay, btColumnHeader,
                  btColumnFooter, btCrossHeader, btCrossData, btCrossFooter})
        band(uint8_t(t), "B" + std::to_string(t));
    // The page header and the nine types just added give the ten refused entries.
    EXPECT_EQ(disabled(), (std::vector<int>{0, 1, 2, 3, 13, 14, 15, 18, 19, 20}));
    // firstEnabledBandType returns the lowest index still enabled.
    EXPECT_EQ(firstEnabledBandType(enabledBandTypes(*report, 0)), btMasterHeader);
}

TEST_F(BandEditorsTest, APagePrintedBySubReportRefusesPageBandsAndGroups)
{
    // Pages 0, 1 and 2. The sub-report on page 0 points at page 2, so only page 2 counts as
    // printed by a sub-report.
    report->Pages.Add();
    report->Pages.Add();
    auto* sub = static_cast<TnqSubReportView*>(report->CreateObject(page(0), otSubReport));
    sub->SubPageIndex = 2;
    band(btCrossData, "CrossData1", 2);

    EXPECT_FALSE(pagePrintedBySubReport(*report, 1));
    EXPECT_TRUE(pagePrintedBySubReport(*report, 2));
    // Page 1 is not the target of any sub-report and still takes every type.
    EXPECT_EQ(disabled(1), std::vector<int>{});
    EXPECT_EQ(disabled(2), (std::vector<int>{0, 1, 2, 3, 14, 15, 16, 17, 19}));
    EXPECT_EQ(firstEnabledBandType(enabledBandTypes(*report, 2)), btMasterHeader);
}

TEST_F(BandEditorsTest, ChooserListsShowsAndStoresDataSources)
{
    // The datasets are created out of name order, and NotADataset is not a dataset. The list still
    // comes out as the two fixed entries, then only the datasets sorted by name.
    new TnqUserDataset(&form, "nqDBDataSet3");
    new TnqUserDataset(&form, "nqDBDataSet1");
    new platform::Component(&form, "NotADataset");
    const std::string none = gbk("[无]"), count = gbk("虚拟数据集");

    const StringList items = dataSourceItems(*report);
    EXPECT_EQ(items, (StringList{none, count, "nqDBDataSet1", "nqDBDataSet3"}));

    struct Case {
        std::string stored; // the band's text
        int item;           // what the chooser shows
        std::string countText;
    };
    // A number opens on row 1 with that count. A dataset name is matched without regard to case.
    // An empty text, "0" and the "[无]" text all open on row 0 with no count.
    const Case cases[] = {
        {"5", 1, "5"}, {"12", 1, "12"}, {"nqDBDataSet3", 3, ""}, {"NQDBDATASET1", 2, ""},
        {"", 0, ""},   {"0", 0, ""},    {none, 0, ""},
    };
    for (const Case& c : cases) {
        const DataSourceSelection s = openDataSource(*report, items, c.stored);
        EXPECT_EQ(s.Item, c.item) << c.stored;
        EXPECT_EQ(s.Count, c.countText) << c.stored;
    }

    // The "虚拟数据集" row stores the count. A dataset row stores its name and ignores the count.
    EXPECT_EQ(storedDataSource(*report, count, "5"), "5");
    EXPECT_EQ(storedDataSource(*report, "nqDBDataSet1", "7"), "nqDBDataSet1");
    EXPECT_EQ(storedDataSource(*report, none, ""), none); // names no dataset
}

TEST_F(BandEditorsTest, BandDataSourceAliasesReplaceAndRestrictTheDatasets)
{
    new TnqUserDataset(&form, "nqDBDataSet1");
    new TnqUserDataset(&form, "nqDBDataSet3");
    new TnqUserDataset(&form, "nqUserDataset1");
    const std::string company = gbk("公司"), rows = gbk("明细");
    // With aliases, the list shows the aliases instead of the dataset names. nqUserDataset1 has no
    // alias and is not listed.
    report->Dictionary.BandDatasources = {{"nqDBDataSet3", company}, {"nqDBDataSet1", rows}};

    const StringList items = dataSourceItems(*report);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ((StringList{items[2], items[3]}), (StringList{company, rows})); // sorted
    // Opening a stored dataset name selects its alias. Storing an alias gives back the dataset
    // name.
    EXPECT_EQ(items[openDataSource(*report, items, "nqDBDataSet1").Item], rows);
    EXPECT_EQ(storedDataSource(*report, company, ""), "nqDBDataSet3");

    // A source none of the listed ones stands for (a dataset of a form not open now) is
    // listed under its own name, so accepting the window unchanged keeps it.
    const StringList withPresent = dataSourceItems(*report, {"OtherForm.Table1"});
    const DataSourceSelection s = openDataSource(*report, withPresent, "OtherForm.Table1");
    ASSERT_GT(s.Item, 1);
    EXPECT_EQ(storedDataSource(*report, withPresent[size_t(s.Item)], ""), "OtherForm.Table1");
    // "0", counts and an empty text are not dataset names, so passing them as present sources adds
    // nothing.
    EXPECT_EQ(dataSourceItems(*report, {"0", "3", ""}), items);

    // Chosen without an alias (the dictionary editor's ">"): listed and found by its name.
    report->Dictionary.BandDatasources = {{"nqDBDataSet3", ""}, {"nqDBDataSet1", rows}};
    const StringList plain = dataSourceItems(*report, {"nqDBDataSet3"});
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ((StringList{plain[2], plain[3]}), (StringList{"nqDBDataSet3", rows}));
    // The unaliased dataset shows its own name, sorted before the alias, and is found at row 2.
    EXPECT_EQ(openDataSource(*report, plain, "nqDBDataSet3").Item, 2);
    EXPECT_EQ(storedDataSource(*report, plain[2], ""), "nqDBDataSet3");
}

TEST_F(BandEditorsTest, CrossSourceOfABand)
{
    struct Case {
        const char* text;
        const char* band;
        const char* source;
    };
    // Band names match without regard to case, and spaces around the name and the source are
    // dropped. A band without a closed pair gets "0", and an empty text stays empty.
    const Case cases[] = {
        {"MasterData1=nqDBDataSet1;", "MasterData1", "nqDBDataSet1"},
        {"masterdata1=nqDBDataSet1;DetailData1=3;", "DetailData1", "3"},
        {"MASTERDATA1=a;", "MasterData1", "a"},
        {" MasterData1 = a ;", "MasterData1", "a"},
        {"XMasterData1=a;", "MasterData1", "0"},             // another band's name ending the same
        {"DetailData1=a;MasterData1=b", "MasterData1", "0"}, // no ";" closes the pair
        {"nqDBDataSet3", "MasterData1", "nqDBDataSet3"},     // no ";": serves every band
        {"", "MasterData1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crossSourceOf(c.text, c.band), c.source) << c.text;
}

TEST_F(BandEditorsTest, CrossDataBandListsRowBandsAndComposesTheirSources)
{
    // The page mixes band types the cross editor lists with types it skips.
    for (auto [type, name] :
         std::initializer_list<std::pair<uint8_t, const char*>>{{btReportTitle, "ReportTitle1"},
                                                                {btPageHeader, "PageHeader1"},
                                                                {btMasterData, "MasterData1"},
                                                                {btOverlay, "Overlay1"},
                                                                {btCrossHeader, "CrossHeader1"},
                                                                {btCrossData, "CrossData1"},
                                                                {btGroupHeader, "GroupHeader1"},
                                                                {btCrossFooter, "CrossFooter1"},
                                                                {btDetailData, "DetailData1"},
                                                                {btChild, "Child1"}})
        band(type, name);
    StringList labels;
    for (const TnqBandView* b : crossListedBands(page()))
        labels.push_back(crossBandLabel(*b));
    // Only the master data, group header, detail data and child bands are listed, in the order
    // they were added, each labelled with its name and type caption.
    EXPECT_EQ(labels, (StringList{gbk("MasterData1: 主项数据"), gbk("GroupHeader1: 分组头"),
                                  gbk("DetailData1: 细项数据"), gbk("Child1: 子")}));

    // crossSources gives one entry per listed band in list order, whatever the order of the pairs
    // in the text.
    std::vector<CrossBandSource> sources =
        crossSources(page(), "DetailData1=5;MasterData1=nqDBDataSet3;");
    ASSERT_EQ(sources.size(), 4u);
    sources[1].Source = "4";
    // Every listed band is written. Child1 had no pair, so it is written as "=0".
    EXPECT_EQ(composeCrossSources(sources),
              "MasterData1=nqDBDataSet3;GroupHeader1=4;DetailData1=5;Child1=0;");
}

TEST_F(BandEditorsTest, CrossDataBandWithOneMasterDataBand)
{
    band(btMasterData, "MasterData1");
    TnqBandView& cross = band(btCrossData, "CrossData1");
    new TnqUserDataset(&form, "nqDBDataSet1");
    const StringList items = dataSourceItems(*report);
    // A new cross band's empty text gives MasterData1 the source "", which opens on row 0.
    std::vector<CrossBandSource> sources = crossSources(page(), cross.FormatString);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(openDataSource(*report, items, sources[0].Source).Item, 0); // "[无]"
    sources[0].Source = storedDataSource(*report, "nqDBDataSet1", "");

    DesignerDocument doc(*report);
    // storeBandText returns true because the text changed.
    ASSERT_TRUE(storeBandText(doc, cross, composeCrossSources(sources)));
    EXPECT_EQ(cross.FormatString, "MasterData1=nqDBDataSet1;");
}

TEST_F(BandEditorsTest, StoringRecordsUndoOnlyForAChange)
{
    TnqBandView& group = band(btGroupHeader, "GroupHeader1");
    group.FormatString = "[Dept]";
    DesignerDocument doc(*report);
    // Storing the same text returns false and records no undo step.
    EXPECT_FALSE(storeBandText(doc, group, "[Dept]"));
    EXPECT_FALSE(doc.CanUndo());
    ASSERT_TRUE(storeBandText(doc, group, "[Region]"));
    EXPECT_EQ(group.FormatString, "[Region]");
    ASSERT_TRUE(doc.Undo());
    // The band is read again from the page after the undo.
    EXPECT_EQ(static_cast<TnqBandView&>(*page().Objects[0]).FormatString, "[Dept]");
}

namespace {

// Counts the objects a run writes, by name.
class CountingSink : public TnqBuiltPageSink {
public:
    // The number of WriteObject calls for each object name. Clear empties it together with the
    // page count.
    std::map<std::string, int> written;
    int pages = 0;
    int Count() const override { return pages; }
    void Clear() override
    {
        pages = 0;
        written.clear();
    }
    void AppendPage(const TnqPage&) override { ++pages; }
    void WriteObject(int, TnqView& object) override { ++written[object.Name]; }
};

} // namespace

TEST_F(BandEditorsTest, AVirtualDataSetOfFiveRecordsPrintsTheBandFiveTimes)
{
    // The build evaluates expressions, so the engine is started on cleared globals and libraries.
    // A ScriptedUi is installed as the UI service for the run.
    resetExprGlobals();
    functionLibraryRegistry().clear();
    StartExpressionEngine();
    platform::ScriptedUi ui;
    const platform::Services previous = platform::installServices({&ui, nullptr, nullptr});
    report->ShowProgress = false;
    page().MarginsUsed = 0;
    // The band spans 40 to 60, and the memo at 42 with height 16 lies inside it.
    TnqBandView& data = band(btMasterData, "MasterData1", 0, 40);
    auto memo = std::make_unique<TnqMemoView>();
    memo->Name = "Memo1";
    memo->Top = 42;
    memo->Width = 100;
    memo->Height = 16;
    page().AddObject(std::move(memo));

    DesignerDocument doc(*report);
    // Choosing "虚拟数据集" with the count 5 stores the text "5".
    ASSERT_TRUE(storeBandText(doc, data, storedDataSource(*report, gbk("虚拟数据集"), "5")));
    EXPECT_EQ(data.FormatString, "5");
    CountingSink sink;
    TnqReportRunner runner(*report, sink, nullptr);
    const bool built = runner.BuildPages();

    // Services and globals are restored before the ASSERT below, so an early return on failure
    // cannot skip the cleanup.
    platform::installServices(previous);
    functionLibraryRegistry().clear();
    resetExpressionHooks();
    resetExprGlobals();
    ASSERT_TRUE(built);
    // Five virtual records print the band, and with it Memo1, five times, all on one page.
    EXPECT_EQ(sink.written["Memo1"], 5);
    EXPECT_EQ(sink.pages, 1);
}
