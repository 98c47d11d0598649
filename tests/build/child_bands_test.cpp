// Child bands: a band and its whole chain of visible child bands keep together over a
// page break, each child printing through its own script.

#include "build_fixture.h"

using namespace nq;
using namespace buildtest;

namespace {

class ChildBands : public BuildTest {};

TEST_F(ChildBands, TheVisibleChainMovesToTheNextPageTogether)
{
    struct Case {
        const char* what;
        bool lastVisible;
        int expectedPage; // where the data band and its first child print
    };
    // The title leaves 150 above the bottom: the band and its first child take 130,
    // with the second child 170.
    const Case cases[] = {
        {"the whole chain counts", true, 1},
        {"an invisible child does not", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        report->Clear();
        sink.Clear();
        addTable("Rows", {{{"N", Variant(1)}}});
        TnqPage& page = addPage();
        addBand(page, btReportTitle, "Title", 0, 1071 - 150);
        addBand(page, btMasterData, "Row", 1000, 100, "Rows").ChildBand = "First";
        addText(page, "RowText", 0, 1000, 100, 20, "row");
        addBand(page, btChild, "First", 1200, 30).ChildBand = "Second";
        addText(page, "FirstText", 0, 1200, 100, 20, "first");
        TnqBandView& second = addBand(page, btChild, "Second", 1300, 40);
        second.Visible = c.lastVisible;
        TestText& secondText = addText(page, "SecondText", 0, 1300, 100, 20, "");
        // The child runs its own script each time it prints.
        setScript(secondText, "Memo := 'second [LINE#]'");

        ASSERT_TRUE(build());
        const std::vector<Printed> row = sink.named("RowText");
        const std::vector<Printed> first = sink.named("FirstText");
        ASSERT_EQ(row.size(), 1u);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(row[0].page, c.expectedPage);
        EXPECT_EQ(first[0].page, c.expectedPage);
        EXPECT_EQ(first[0].top, row[0].top + 100);
        const std::vector<Printed> last = sink.named("SecondText");
        ASSERT_EQ(last.size(), c.lastVisible ? 1u : 0u);
        if (c.lastVisible) {
            EXPECT_EQ(last[0].page, c.expectedPage);
            EXPECT_EQ(last[0].top, first[0].top + 30);
            EXPECT_EQ(last[0].text, "second 1");
        }
    }
}

} // namespace
