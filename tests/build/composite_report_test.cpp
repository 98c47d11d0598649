// Composite reports: a list of reports built one after another into one store of built
// pages, the next one continuing on the last page of the one before when its first page
// asks to, page numbers counting on and every template as loaded afterwards.

#include "build_fixture.h"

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

class CompositeReports : public BuildTest {
protected:
    void SetUp() override
    {
        BuildTest::SetUp();
        second = new TnqReport(&form, "nqReport2");
        second->ShowProgress = false;
        second->OnGetValue = report->OnGetValue;
        composite = new TnqCompositeReport(&form, "nqComposite1");
        composite->ShowProgress = false;
        composite->ReportList = {report, second};

        addTable("First", rowsOf("F", 30));
        addTable("Second", rowsOf("S", 60));
        TnqPage& page = addPage();
        addBand(page, btMasterData, "FirstRows", 0, 20, "First");
        addText(page, "FirstText", 0, 0, 100, 20, "[PAGE#]:[F]");
        TnqPage& next = second->Pages.Add();
        next.MarginsUsed = 0;
        addBand(next, btReportTitle, "SecondTitle", 0, 20);
        addText(next, "SecondHeading", 0, 0, 100, 20, "second [PAGE#]");
        addBand(next, btMasterData, "SecondRows", 30, 20, "Second");
        addText(next, "SecondText", 0, 30, 100, 20, "[PAGE#]/[TOTALPAGES]:[S]");
    }

    bool buildComposite()
    {
        TnqReportRunner runner(*composite, sink, nullptr);
        return runner.BuildPages();
    }

    TnqReport* second = nullptr; // owned by the form
    TnqCompositeReport* composite = nullptr;
};

TEST_F(CompositeReports, TheNextReportContinuesOnTheLastPageWhenItsFirstPageAsks)
{
    second->Pages[0].PrintToPrevPage = 1;
    ASSERT_TRUE(buildComposite());
    EXPECT_TRUE(ui.messages.empty());
    // The first report's 30 rows end at 600; the second starts there, on the same page.
    const std::vector<Printed> heading = sink.named("SecondHeading");
    ASSERT_EQ(heading.size(), 1u);
    EXPECT_EQ(heading[0].page, 0);
    EXPECT_EQ(heading[0].top, 600);
    EXPECT_EQ(heading[0].text, "second 1");
    // Its rows from 620: 22 fit above 1071, the rest go on on the next page, numbered on.
    const std::vector<Printed> rows = sink.named("SecondText");
    ASSERT_EQ(rows.size(), 60u);
    EXPECT_EQ(rows[0].top, 620);
    EXPECT_EQ(rows[21].page, 0);
    EXPECT_EQ(rows[22].page, 1);
    EXPECT_EQ(rows[22].top, 0);
    EXPECT_EQ(rows[22].text.substr(0, 2), "2/");
    EXPECT_EQ(rows[22].text.substr(rows[22].text.size() - 3), ":23");
    EXPECT_EQ(sink.pages, 2);
}

TEST_F(CompositeReports, PagesCountOnAcrossReportsAndTemplatesComeBackAsLoaded)
{
    composite->TwoPass = 1;
    int begun = 0;
    int ended = 0;
    second->OnBeginDoc = [&] { ++begun; };
    second->OnEndDoc = [&] { ++ended; };
    TnqView* heading = second->FindObject("SecondHeading");
    setScript(*heading, "Memo := 'changed [PAGE#]'");

    ASSERT_TRUE(buildComposite());
    EXPECT_TRUE(ui.messages.empty());
    // The second report starts a page of its own after the first one's, and TOTALPAGES
    // is the count of the whole composite report.
    ASSERT_EQ(sink.pages, 3);
    EXPECT_EQ(sink.named("FirstText").back().text, "1:30");
    const std::vector<Printed> headings = sink.named("SecondHeading");
    ASSERT_EQ(headings.size(), 1u);
    EXPECT_EQ(headings[0].page, 1);
    EXPECT_EQ(headings[0].top, 0);
    EXPECT_EQ(headings[0].text, "changed 2");
    EXPECT_EQ(sink.named("SecondText").front().text, "2/3:1");
    EXPECT_EQ(sink.named("SecondText").back().text, "3/3:60");
    // Both passes begin the report; it ends once, after the final one.
    EXPECT_EQ(begun, 2);
    EXPECT_EQ(ended, 1);

    heading = second->FindObject("SecondHeading");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->Memo, StringList{"second [PAGE#]"});
    EXPECT_EQ(heading->Top, 0);
    EXPECT_EQ(report->FindObject("FirstText")->Memo, StringList{"[PAGE#]:[F]"});
}

} // namespace
