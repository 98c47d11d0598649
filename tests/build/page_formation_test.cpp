// Page formation: what prints on which built page and where.

#include "build_fixture.h"
#include "engine/core/binary_stream.h"

#include <climits>

using namespace nq;
using namespace buildtest;

namespace {

std::vector<std::map<std::string, Variant>> numbered(int n)
{
    std::vector<std::map<std::string, Variant>> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({{"N", Variant(i)}});
    return rows;
}

} // namespace

using PageFormation = BuildTest;

// A list of 25 rows of 100 units under a 50-unit page header, with a 40-unit page footer:
// the sheet is 1071 high, so rows may reach 1031 and nine fit on a page.
class ListReport : public BuildTest {
protected:
    void SetUp() override
    {
        BuildTest::SetUp();
        addTable("nqRows", numbered(25));
        TnqPage& page = addPage();
        header = &addBand(page, btPageHeader, "PH", 0, 50);
        addText(page, "Title", 0, 0, 200, 20, "Orders");
        addBand(page, btMasterData, "MD", 100, 100, "nqRows");
        addText(page, "Row", 10, 100, 200, 20, "Row [N]");
        addBand(page, btPageFooter, "PF", 900, 40);
        addText(page, "Foot", 0, 905, 200, 20, "[PAGE#] of [TOTALPAGES]");
    }

    TnqBandView* header = nullptr; // valid until the first run reloads the template
};

TEST_F(ListReport, RowsFillPagesBelowTheHeaderAndFootersSitAtTheBottom)
{
    EXPECT_TRUE(build());
    ASSERT_EQ(sink.pages, 3);

    const std::vector<Printed> rows = sink.named("Row");
    ASSERT_EQ(rows.size(), 25u);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].page, int(i / 9));
        EXPECT_EQ(rows[i].top, 50 + 100 * int32_t(i % 9));
        EXPECT_EQ(rows[i].left, 10);
        EXPECT_EQ(rows[i].text, "Row " + std::to_string(i + 1));
    }
    const std::vector<Printed> titles = sink.named("Title");
    ASSERT_EQ(titles.size(), 3u);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(titles[size_t(p)].page, p);

    const std::vector<Printed> feet = sink.named("Foot");
    ASSERT_EQ(feet.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(feet[size_t(p)].page, p);
        EXPECT_EQ(feet[size_t(p)].top, 1031 + 5); // the footer's top is the bottom limit
        // A single pass knows no page count: TOTALPAGES is 0, and zeros print empty.
        EXPECT_EQ(feet[size_t(p)].text, std::to_string(p + 1) + " of ");
    }
}

TEST_F(ListReport, TwoPassesKnowTheTotalPageCount)
{
    report->TwoPass = 1;
    EXPECT_TRUE(build());
    ASSERT_EQ(sink.pages, 3);
    const std::vector<Printed> feet = sink.named("Foot");
    ASSERT_EQ(feet.size(), 3u);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(feet[size_t(p)].text, std::to_string(p + 1) + " of 3");
    EXPECT_EQ(sink.named("Row").size(), 25u);
    EXPECT_EQ(sink.writes, int(sink.objects.size())); // the first pass wrote nothing
    EXPECT_EQ(report->TwoPass, 1);
}

TEST_F(ListReport, PageFooterFlagsChooseThePagesWithFooters)
{
    struct Case {
        uint16_t flags;
        std::vector<int> pages;
    } cases[] = {
        {flBandOnFirstPage | flBandOnLastPage, {0, 1, 2}},
        {flBandOnLastPage, {1, 2}},
        {flBandOnFirstPage, {0, 1}},
        {0, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Every run reloads the template: the footer is found again each time.
        static_cast<TnqBandView*>(report->FindObject("PF"))->Flags = c.flags;
        sink.Clear();
        build();
        std::vector<int> pages;
        for (const Printed& p : sink.named("Foot"))
            pages.push_back(p.page);
        EXPECT_EQ(pages, c.pages);
    }
}

TEST_F(ListReport, APageHeaderWithoutOnFirstPageStartsOnTheSecondPage)
{
    header->Flags = 0;
    build();
    std::vector<int> pages;
    for (const Printed& p : sink.named("Title"))
        pages.push_back(p.page);
    EXPECT_EQ(pages, (std::vector<int>{1, 2}));
    // The first page's rows start at the top instead.
    EXPECT_EQ(sink.named("Row").front().top, 0);
}

TEST_F(ListReport, TheTemplateIsAsLoadedAfterTheRun)
{
    TnqView* row = report->FindObject("Row");
    setScript(*row, "Memo := 'changed';\nLeft := 300");
    build();
    EXPECT_EQ(sink.named("Row").front().text, "changed");
    row = report->FindObject("Row");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Memo, StringList{"Row [N]"});
    EXPECT_EQ(row->Left, 10);
    EXPECT_EQ(row->Top, 100); // back on the page, no longer relative to its band
    EXPECT_EQ(row->Parent, nullptr);
}

TEST_F(PageFormation, AnEmptyMasterStillFormsOnePageWithoutMasterHeaderOrFooter)
{
    addTable("nqEmpty", {});
    TnqPage& page = addPage();
    struct Band {
        uint8_t type;
        const char* name;
        int32_t top;
    } bands[] = {
        {btOverlay, "Overlay", 600},   {btReportTitle, "Title", 0},
        {btPageHeader, "Header", 50},  {btColumnHeader, "ColHead", 100},
        {btMasterHeader, "MH", 150},   {btMasterData, "MD", 200},
        {btMasterFooter, "MF", 250},   {btColumnFooter, "ColFoot", 300},
        {btReportSummary, "Sum", 350}, {btPageFooter, "Footer", 400},
    };
    for (const Band& b : bands) {
        addBand(page, b.type, b.name, b.top, 30, b.type == btMasterData ? "nqEmpty" : "");
        addText(page, std::string(b.name) + "Text", 0, b.top, 100, 20, b.name);
    }
    EXPECT_TRUE(build());
    EXPECT_EQ(sink.pages, 1);
    EXPECT_EQ(sink.sequence(),
              (std::vector<std::string>{"OverlayText", "TitleText", "HeaderText", "ColHeadText",
                                        "ColFootText", "SumText", "FooterText"}));
    // The overlay keeps its place; the others follow one another from the top.
    EXPECT_EQ(sink.named("OverlayText").front().top, 600);
    EXPECT_EQ(sink.named("TitleText").front().top, 0);
    EXPECT_EQ(sink.named("HeaderText").front().top, 30);
    EXPECT_EQ(sink.named("FooterText").front().top, 1071 - 30);
}

TEST_F(PageFormation, ATitleThatOverflowsLeavesTheHeadersToTheNewPage)
{
    // Three rows end the first template page at 300; the second continues there.
    addTable("nqRows", numbered(3));
    TnqPage& first = addPage();
    addBand(first, btMasterData, "MD", 0, 100, "nqRows");
    addText(first, "Row", 0, 0, 100, 20, "[N]");
    TnqPage& page = addPage();
    page.PrintToPrevPage = 1;
    addBand(page, btPageHeader, "PH", 0, 30);
    addText(page, "Header", 0, 0, 100, 20, "header");
    addBand(page, btColumnHeader, "CH", 40, 30);
    addText(page, "ColHead", 0, 40, 100, 20, "columns");
    addBand(page, btReportTitle, "Title", 100, 900);
    addText(page, "TitleText", 0, 100, 100, 20, "title");
    build();
    EXPECT_EQ(sink.pages, 2);
    // The title does not fit below the rows: it breaks once, and the new page brings its
    // page and column headers; the page formation shows them no second time.
    EXPECT_EQ(sink.sequence(),
              (std::vector<std::string>{"Row", "Row", "Row", "Header", "ColHead", "TitleText"}));
    for (const Printed& p : sink.named("Header"))
        EXPECT_EQ(p.page, 1);
    EXPECT_EQ(sink.named("TitleText").front().page, 1);
    EXPECT_EQ(sink.named("TitleText").front().top, 60);
}

TEST_F(PageFormation, ATitleTallerThanThePageStartsOnTheFirstPage)
{
    TnqPage& page = addPage();
    addBand(page, btPageHeader, "PH", 0, 30);
    addText(page, "Header", 0, 0, 100, 20, "header");
    addBand(page, btReportTitle, "Title", 100, 1100);
    addText(page, "TitleText", 0, 100, 100, 20, "title");
    build();
    // Nothing is on the first page yet: a new page would be no roomier, so the title
    // starts at the top instead of leaving a blank page. It runs past the bottom and
    // leaves no room for the page header there.
    EXPECT_EQ(sink.pages, 1);
    EXPECT_EQ(sink.sequence(), (std::vector<std::string>{"TitleText"}));
    EXPECT_EQ(sink.named("TitleText").front().top, 0);
}

TEST_F(PageFormation, APageHeaderWithNoRoomLeftBelowTheTitlePrintsOnceOnTheNextPage)
{
    addTable("nqRows", numbered(3));
    TnqPage& page = addPage();
    addBand(page, btPageHeader, "PH", 0, 30);
    addText(page, "Header", 0, 0, 100, 20, "header");
    addBand(page, btReportTitle, "Title", 100, 1050);
    addText(page, "TitleText", 0, 100, 100, 20, "title");
    addBand(page, btMasterData, "MD", 1200, 20, "nqRows");
    addText(page, "Row", 0, 1200, 100, 20, "[N]");
    build();
    // The new page that the header's own break starts brings the header: it is not
    // printed a second time below itself.
    EXPECT_EQ(sink.sequence(),
              (std::vector<std::string>{"TitleText", "Header", "Row", "Row", "Row"}));
    EXPECT_EQ(sink.named("Header").front().page, 1);
    EXPECT_EQ(sink.named("Header").front().top, 0);
    EXPECT_EQ(sink.named("Row").front().top, 30);
}

TEST_F(PageFormation, AStretchedPageFooterFollowsTheLastBandInsteadOfTheBottom)
{
    addTable("nqRows", numbered(3));
    TnqPage& page = addPage();
    addBand(page, btMasterData, "MD", 0, 100, "nqRows");
    addBand(page, btPageFooter, "PF", 900, 40).Flags |= flBandStretched;
    addText(page, "Foot", 0, 900, 100, 20, "foot");
    build();
    ASSERT_EQ(sink.named("Foot").size(), 1u);
    EXPECT_EQ(sink.named("Foot").front().top, 300);
}

TEST_F(PageFormation, APageHeaderTallerThanThePageDoesNotBreakWithoutEnd)
{
    addTable("nqRows", numbered(2));
    TnqPage& page = addPage();
    addBand(page, btPageHeader, "PH", 0, 1100);
    addText(page, "Header", 0, 0, 100, 20, "header");
    addBand(page, btMasterData, "MD", 1200, 100, "nqRows");
    addText(page, "Row", 0, 1200, 100, 20, "[N]");
    build();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(sink.named("Row").size(), 2u);
    EXPECT_LE(sink.pages, 6);
}

namespace {

// The page's record and every object's record written and read back, as loading a
// template reads them before a run.
void readBackThroughRecords(TnqReport& report)
{
    TnqPage& page = report.Pages[0];
    ByteWriter pageRecord;
    report.Pages.SaveToStream(pageRecord);
    ByteReader pageReader(pageRecord.data());
    ASSERT_EQ(pageReader.readByte(), 255);
    report.Pages.LoadFromStream(pageReader, true);
    const TnqPage& read = report.Pages[1];
    page.Margins = read.Margins;
    page.Columns = read.Columns;
    page.ColumnGap = read.ColumnGap;
    report.Pages.Delete(1);
    for (const auto& object : page.Objects) {
        ByteWriter record;
        object->SaveToStream(record);
        ByteReader reader(record.data());
        object->LoadFromStream(reader);
    }
}

struct HostilePage {
    const char* what;
    int32_t columns;
    int32_t columnGap;
    int32_t margin; // all four margins, used when not 0
    int32_t rowHeight;
};

void PrintTo(const HostilePage& c, std::ostream* out)
{
    *out << c.what;
}

} // namespace

// Page and band geometry that no sheet holds, as a damaged or hostile template gives it:
// the readers bring it to the limits and the run lays out what was read, every row once,
// without any sum of page set-up or band layout overflowing.
class HostileGeometry : public BuildTest, public ::testing::WithParamInterface<HostilePage> {};

TEST_P(HostileGeometry, IsLaidOutAsReadWithinTheLimits)
{
    const HostilePage& c = GetParam();
    addTable("nqRows", numbered(25));
    TnqPage& page = addPage();
    page.Columns = c.columns;
    page.ColumnGap = c.columnGap;
    if (c.margin != 0) {
        page.MarginsUsed = kWordTrue;
        page.Margins = {c.margin, c.margin, c.margin, c.margin};
    }
    addBand(page, btPageHeader, "PH", 0, 50);
    addBand(page, btMasterData, "MD", 100, c.rowHeight, "nqRows");
    addText(page, "Row", 10, 100, 200, 20, "Row [N]");
    readBackThroughRecords(*report);
    const int32_t sheetWidth = page.PrnInfo.SheetWidth;
    ASSERT_GT(sheetWidth, 0);

    EXPECT_TRUE(build());
    EXPECT_TRUE(ui.messages.empty());
    const std::vector<Printed> rows = sink.named("Row");
    ASSERT_EQ(rows.size(), 25u);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].text, "Row " + std::to_string(i + 1));
    const std::string what = c.what;
    if (what == "minimal columns") {
        // No columns read: one column, ten rows of 100 below the header on a page.
        EXPECT_EQ(sink.pages, 3);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].left, 10);
            EXPECT_EQ(rows[i].top, 50 + 100 * int32_t(i % 10));
        }
    } else if (what == "maximal columns and gap") {
        // A hundred columns a limit apart: each holds ten rows, the next starts one
        // column width and one gap to the right, all on the first page.
        const int32_t columnWidth = (sheetWidth - 99 * kGeometryLimit) / 100;
        EXPECT_EQ(sink.pages, 1);
        EXPECT_EQ(rows[9].left, 10);
        EXPECT_EQ(rows[10].left, 10 + columnWidth + kGeometryLimit);
        EXPECT_EQ(rows[10].top, 50);
        EXPECT_EQ(rows[20].left, 10 + 2 * (columnWidth + kGeometryLimit));
    } else if (what == "minimal margins") {
        // Margins a limit outside the sheet: the page starts that far above it and
        // reaches as far below, so it holds every row.
        EXPECT_EQ(sink.pages, 1);
        EXPECT_EQ(rows.front().top, 50 - kGeometryLimit);
        EXPECT_EQ(rows.back().top, 50 - kGeometryLimit + 24 * 100);
    } else {
        // Each row is taller than the page: one row a page, below the header.
        EXPECT_EQ(sink.pages, 25);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].page, int(i));
            EXPECT_EQ(rows[i].top, 50);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PageFormation, HostileGeometry,
    ::testing::Values(HostilePage{"minimal columns", INT32_MIN, 0, 0, 100},
                      HostilePage{"maximal columns and gap", INT32_MAX, INT32_MAX, 0, 100},
                      HostilePage{"minimal margins", 1, 0, INT32_MIN, 100},
                      HostilePage{"a row taller than any sheet", 1, 0, 0, INT32_MAX}));

namespace {

// Run-time bands that stand for band types a page has no band object of, over every
// page of the template.
int placeholdersHeld(TnqReport& report)
{
    int held = 0;
    for (const auto& page : report.Pages) {
        for (const TnqBand* band : page->Bands)
            held += band && !band->View && band->Objects.empty() ? 1 : 0;
    }
    return held;
}

} // namespace

// A template of many pages holds, while it builds, the bands of its band objects and the
// placeholders of the one page being formed, never a placeholder for every type on every
// page: the run state grows with the template's content, not with its page count.
class ManyPages : public BuildTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ManyPages, HoldPlaceholderBandsOnlyWhileTheirPageIsFormed)
{
    constexpr int kPages = 300;
    const bool twoPass = GetParam();
    report->TwoPass = twoPass ? 1 : 0;
    for (int i = 0; i < kPages; ++i)
        addPage();
    // One page with band objects: its bands serve both passes.
    TnqPage& listed = report->Pages[kPages / 2];
    addTable("nqRows", numbered(3));
    addBand(listed, btMasterData, "MD", 100, 20, "nqRows");
    addText(listed, "Row", 10, 100, 200, 20, "Row [N]");

    int most = 0;
    int formed = 0;
    report->OnEndPage = [&](int) {
        ++formed;
        most = std::max(most, placeholdersHeld(*report));
    };
    EXPECT_TRUE(build());
    EXPECT_EQ(sink.pages, kPages);
    EXPECT_EQ(sink.named("Row").size(), 3u);
    EXPECT_EQ(formed, twoPass ? 2 * kPages : kPages);
    // The page being formed asked for the placeholders of its furniture and its data
    // loop; every other page holds none.
    EXPECT_GT(most, 0);
    EXPECT_LE(most, kBandTypeCount);
}

INSTANTIATE_TEST_SUITE_P(PageFormation, ManyPages, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TwoPasses" : "OnePass"; });

namespace {

// A text that measures as tall as any measurement may come out: a real text reaches
// that with a few hundred lines at the largest line spacing a template holds.
class TallestText : public TestText {
public:
    int32_t NeededHeight() override { return kDeviceLimit; }
};

} // namespace

// Bands printed together (a data band with the bands of its type that follow without
// data, a band with its child bands) add their heights: nine of the tallest stay one
// height no page holds, so the bands move on from a page that holds something already
// instead of overflowing into a height that fits.
class TallestBands : public BuildTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TallestBands, PrintedTogetherMoveToANewPage)
{
    const bool children = GetParam();
    addTable("nqRows", numbered(1));
    TnqPage& page = addPage();
    addBand(page, btReportTitle, "Title", 0, 20);
    addText(page, "TitleText", 0, 0, 100, 20, "Title");
    constexpr int kBands = 9;
    for (int i = 0; i < kBands; ++i) {
        const int32_t top = 100 + 50 * i;
        TnqBandView& band = addBand(page, children && i > 0 ? btChild : btMasterData,
                                    "B" + std::to_string(i), top, 20, i == 0 ? "nqRows" : "");
        if (children && i + 1 < kBands)
            band.ChildBand = "B" + std::to_string(i + 1);
        auto text = std::make_unique<TallestText>();
        text->Name = "Tall";
        text->Top = top;
        text->Width = 100;
        text->Height = 20;
        text->Memo = {"x"};
        page.AddObject(std::move(text));
    }
    EXPECT_TRUE(build());
    ASSERT_EQ(sink.named("TitleText").size(), 1u);
    EXPECT_EQ(sink.named("TitleText").front().page, 0);
    const std::vector<Printed> tall = sink.named("Tall");
    ASSERT_EQ(tall.size(), size_t(kBands));
    // The data bands go on together; each child band, measured with the children below
    // it, goes on from the page its parent filled, but the last, measured alone at its
    // design height, prints below its parent.
    for (int i = 0; i < kBands; ++i)
        EXPECT_EQ(tall[size_t(i)].page, children ? std::min(1 + i, kBands - 1) : 1) << i;
}

INSTANTIATE_TEST_SUITE_P(PageFormation, TallestBands, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "ChildBands" : "DataBandsWithoutData";
                         });
