// The report's own run into its store of prepared pages, with real text objects laid
// out on the fixed-width measuring canvas, read back from the printing records.

#include "build_fixture.h"
#include "engine/build/prepared_pages_sink.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/page_objects.h"
#include "engine/prepared/prepared_report.h"

using namespace nq;
using namespace buildtest;

namespace {

struct Record {
    int page;
    std::string name;
    int32_t top;
    StringList lines;
};

std::vector<Record> records(TnqReport& report)
{
    std::vector<Record> out;
    TnqEMFPages& pages = preparedPages(report);
    for (int i = 0; i < pages.Count(); ++i) {
        PageObjectReader reader(pages[i].ObjectStream.data());
        while (!reader.atEnd()) {
            std::unique_ptr<TnqView> view = reader.next();
            Record r{i, view->Name, view->Top, {}};
            // Wrapped lines carry the byte 1 as their paragraph mark; a line of it
            // alone marks the slice of a split text.
            for (std::string line : view->Memo) {
                std::erase(line, '\x01');
                if (!line.empty())
                    r.lines.push_back(line);
            }
            out.push_back(std::move(r));
        }
    }
    return out;
}

} // namespace

using PreparedBuild = BuildTest;

TEST_F(PreparedBuild, ATextSplitOverPagesPrintsEachLineOnceAndTheNextBandBelowIt)
{
    addTable("nqOne", {{{"N", Variant(1)}}});
    TnqPage& page = addPage();
    page.ChangePaper(kCustomPaperCode, 1000, 1000, -1, poPortrait); // 361 units square
    page.MarginsUsed = kWordTrue;
    page.Margins = {10, 20, 10, 20};
    TnqBandView& body = addBand(page, btMasterData, "Body", 20, 40, "nqOne");
    body.Flags |= flBandStretched | flBandBreaked;
    auto text = std::make_unique<TnqMemoView>();
    text->Name = "Long";
    text->Left = 10;
    text->Top = 20;
    text->Width = 300;
    text->Height = 20;
    for (int i = 1; i <= 40; ++i)
        text->Memo.push_back("line " + std::to_string(i));
    page.AddObject(std::move(text));
    addBand(page, btMasterFooter, "End", 80, 20);
    auto closing = std::make_unique<TnqMemoView>();
    closing->Name = "Closing";
    closing->Top = 80;
    closing->Width = 100;
    closing->Height = 20;
    closing->Memo = {"end"};
    page.AddObject(std::move(closing));

    EXPECT_TRUE(BuildPages(*report));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(report->Rebuildable);

    const std::vector<Record> printed = records(*report);
    StringList lines;
    int slices = 0;
    int lastPage = -1;
    for (const Record& r : printed) {
        if (r.name != "Long")
            continue;
        ++slices;
        EXPECT_EQ(r.page, lastPage + 1); // one slice on each page
        EXPECT_EQ(r.top, 20);            // at the top margin
        lastPage = r.page;
        lines.insert(lines.end(), r.lines.begin(), r.lines.end());
    }
    EXPECT_GE(slices, 2);
    ASSERT_EQ(lines.size(), 40u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "line " + std::to_string(i + 1));
    ASSERT_EQ(printed.back().name, "Closing");
    EXPECT_EQ(printed.back().page, lastPage);
    EXPECT_EQ(preparedPages(*report).Count(), lastPage + 1);
}
