/*
 * Tests a text search over recorded drawing. Start takes the search text, whether case must match,
 * whether to begin at the current page, and that page counted from 1. Scan checks one recording,
 * reports at most one hit per text output after the hits already returned, and sets FoundBounds
 * and Found. FindNext walks the pages of the fixture's store with SearchPage counted from 0, and
 * PrepareFindAgain takes the page the user is on before a repeated search.
 */
#include "engine/output/text_search.h"
#include "output_fixture.h"
#include "platform/recording_canvas.h"

using namespace nq;
using namespace outputtest;

namespace {

// Builds one white-brush text output per string, 100 wide and 15 high at x 5, stacked 20 apart, so
// a hit's Top names its string: 0 for the first, 20 for the second, 40 for the third.
platform::Recording recordingOf(const std::vector<std::string>& texts)
{
    platform::Recording recording;
    int y = 0;
    for (const std::string& text : texts) {
        recording.append(platform::recorded::SetBrush{platform::clWhite});
        platform::recorded::TextOut out;
        out.position = {5, y};
        out.text = text;
        out.bounds = {5, y, 105, y + 15};
        recording.append(out);
        y += 20;
    }
    return recording;
}

} // namespace

TEST(TextSearchScan, FindsWithinOneTextOutputFromTheSkippedCount)
{
    const platform::Recording recording =
        recordingOf({"Total amount", "total AMOUNT due", "amount", "tot", "al"});
    TnqTextSearch search;
    search.Start("amount", false, false, 1);
    EXPECT_EQ(search.FindText, "AMOUNT");

    // Each Scan resumes after the previous hit, matching "Total amount" at 0, then "total AMOUNT
    // due" at 20, then "amount" at 40.
    ASSERT_TRUE(search.Scan(recording));
    EXPECT_EQ(search.FoundBounds, (TnqRect{5, 0, 105, 15}));
    ASSERT_TRUE(search.Scan(recording));
    EXPECT_EQ(search.FoundBounds.Top, 20);
    ASSERT_TRUE(search.Scan(recording));
    EXPECT_EQ(search.FoundBounds.Top, 40);
    EXPECT_FALSE(search.Scan(recording)); // "tot" and "al" are two outputs
    // A scan that finds nothing also clears Found.
    EXPECT_FALSE(search.Found);

    TnqTextSearch exact;
    // With case matching on, "total AMOUNT due" is passed over.
    exact.Start("amount", true, false, 1);
    ASSERT_TRUE(exact.Scan(recording));
    EXPECT_EQ(exact.FoundBounds.Top, 0);
    ASSERT_TRUE(exact.Scan(recording)); // not "AMOUNT"
    EXPECT_EQ(exact.FoundBounds.Top, 40);

    // Ignoring case, only the first two outputs contain "total", so the third Scan fails.
    TnqTextSearch split;
    split.Start("total", false, false, 1);
    split.Scan(recording);
    split.Scan(recording);
    EXPECT_FALSE(split.Scan(recording));
}

TEST(TextSearchScan, TwoHitsInOneOutputCountOnce)
{
    // "abc abc" holds two occurrences but counts as one hit, so the second Scan moves on to the
    // output at top 20.
    const platform::Recording recording = recordingOf({"abc abc", "abc"});
    TnqTextSearch search;
    search.Start("abc", true, false, 1);
    ASSERT_TRUE(search.Scan(recording));
    EXPECT_EQ(search.FoundBounds.Top, 0);
    ASSERT_TRUE(search.Scan(recording));
    EXPECT_EQ(search.FoundBounds.Top, 20);
}

TEST(TextSearchScan, IgnoresCaseOfDoubleByteTextSafely)
{
    // "合计a": the trail byte of a double-byte character is no letter to fold.
    const platform::Recording recording = recordingOf({"\xBA\xCF\xBC\xC6"
                                                       "a"});
    TnqTextSearch search;
    search.Start("\xBA\xCF\xBC\xC6"
                 "A",
                 false, false, 1);
    EXPECT_TRUE(search.Scan(recording));
}

using TextSearch = OutputTest;

TEST_F(TextSearch, FindsHitsInDrawingOrderAcrossPagesAndStopsAfterTheLast)
{
    // Expected hits: one on page 1, none on page 2, and two on page 3, where "BETA and beta"
    // counts once and "Beta" adds the second.
    addPage({"Alpha", "beta"});
    addPage({"gamma"});
    addPage({"BETA and beta", "Beta"});
    TnqTextSearch search;
    search.Start("beta", false, false, 1);

    std::vector<std::pair<int, int>> hits; // page from 1, top of the hit
    // SearchPage counts from 0, hence the +1; the loop ends when FindNext returns false after the
    // last page.
    while (search.FindNext(store()))
        hits.push_back({search.SearchPage + 1, search.FoundBounds.Top});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].first, 1);
    EXPECT_EQ(hits[1].first, 3);
    EXPECT_EQ(hits[2].first, 3);
    EXPECT_LT(hits[0].second, 80);
    EXPECT_LT(hits[1].second, hits[2].second);
    EXPECT_EQ(search.SearchPage, 3); // after the last page
    // Once the search has passed every page, no page may still hold its unpacked objects.
    for (int i = 0; i < store().Count(); ++i)
        EXPECT_EQ(store()[i].Unpacked, nullptr) << "page " << i + 1 << " kept its objects";

    // Again (F3) after the end starts over on the page the user is on.
    search.PrepareFindAgain(1);
    // PrepareFindAgain(1) restarts on page 1, found as SearchPage 0.
    ASSERT_TRUE(search.FindNext(store()));
    EXPECT_EQ(search.SearchPage, 0);
}

TEST_F(TextSearch, ALastHitOnAPageLeadsToTheNextPage)
{
    // The hit is the last output on page 1, so the repeated search continues on page 2.
    addPage({"one", "two", "hit"});
    addPage({"hit"});
    TnqTextSearch search;
    search.Start("hit", true, false, 1);
    ASSERT_TRUE(search.FindNext(store()));
    EXPECT_EQ(search.SearchPage, 0);
    search.PrepareFindAgain(1);
    ASSERT_TRUE(search.FindNext(store()));
    EXPECT_EQ(search.SearchPage, 1);
}

TEST_F(TextSearch, StartsFromTheCurrentPageOrGoesOnAfterTheLastHit)
{
    addPage({"x"});
    addPage({"x", "x"});
    addPage({"x"});
    TnqTextSearch search;
    search.Start("x", true, true, 2); // from the current page's top
    ASSERT_TRUE(search.FindNext(store()));
    EXPECT_EQ(search.SearchPage, 1);
    // Kept so the next search on the same page can be shown to land below it.
    const int first = search.FoundBounds.Top;

    search.Start("x", true, true, 2); // same page: after the previous hit
    ASSERT_TRUE(search.FindNext(store()));
    EXPECT_EQ(search.SearchPage, 1);
    EXPECT_GT(search.FoundBounds.Top, first);

    search.PrepareFindAgain(1); // the user went to page 1: from its top
    ASSERT_TRUE(search.FindNext(store()));
    EXPECT_EQ(search.SearchPage, 0);

    search.Start("x", true, false, 3); // from the first page
    ASSERT_TRUE(search.FindNext(store()));
    EXPECT_EQ(search.SearchPage, 0);
}
