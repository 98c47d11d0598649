/*
 * Tests the report's dataset wrappers against small in-memory client tables: the user dataset,
 * whose range ends by a count or by its event handlers, and the database dataset, which binds a
 * table directly or through a data source link. Each database test fills a table with numbered
 * rows, binds it, calls Init, walks it with First and Next until Eof, then calls Exit. It then
 * checks where the table's own cursor sits, whether the table is still open, and whether the start
 * bookmark was released.
 */
#include "engine/build/report_db_dataset.h"
#include "engine/build/user_dataset.h"
#include "platform/client_dataset.h"

#include <gtest/gtest.h>

using namespace nq;
using platform::ClientDataSet;

namespace {

// Walks a report dataset as a band does: First, then Next until Eof (bounded, so a
// dataset that never ends fails the test instead of hanging it).
int countRecords(TnqDataset& ds)
{
    int n = 0;
    // A result of 100 means the range never reached Eof, not that it really held 100 records.
    for (ds.First(); !ds.Eof() && n < 100; ds.Next())
        ++n;
    return n;
}

// Rows 1..n with field N holding the row number, opened.
ClientDataSet* numberTable(platform::Component* owner, int n, const char* name = "cds")
{
    // The form passed as owner holds the table, and the tests delete it by hand only where a freed
    // dataset is what they test.
    auto* cds = new ClientDataSet(owner, name);
    cds->addField("N", platform::FieldType::Integer);
    for (int i = 1; i <= n; ++i)
        cds->appendRow({i});
    cds->open();
    return cds;
}

int currentRow(ClientDataSet& cds)
{
    // Because numberTable fills N with 1..n, this value is the 1-based position of the table's
    // current record.
    return cds.value("N").integer();
}

std::vector<int> walk(TnqDBDataSet& ds, ClientDataSet& cds)
{
    // Each step records the row under the table's cursor, so the vector lists the rows the report
    // range visited, in order; for example {3, 4, 5} for a range from current row 3 to the last.
    std::vector<int> rows;
    for (ds.First(); !ds.Eof() && rows.size() < 100; ds.Next())
        rows.push_back(currentRow(cds));
    return rows;
}

} // namespace

// With reCount and a count of 3, First fires OnFirst and two Next calls fire OnNext; the third
// step reaches RecNo 3 and ends the range without firing.
TEST(UserDataset, CountRangeEndsAtItsCountAndSkipsTheLastOnNext)
{
    TnqUserDataset ds(nullptr, "nqUserDataset1");
    ds.RangeEnd = reCount;
    ds.RangeEndCount = 3;
    int firsts = 0, nexts = 0;
    ds.OnFirst = [&](TnqDataset&) { ++firsts; };
    ds.OnNext = [&](TnqDataset&) { ++nexts; };
    EXPECT_EQ(countRecords(ds), 3);
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(nexts, 2); // not for the step that reaches the count
    EXPECT_EQ(ds.RecNo, 3);

    // A count of 0 must put the range at its end straight after First, before any record.
    ds.RangeEndCount = 0;
    ds.First();
    EXPECT_TRUE(ds.Eof());
}

TEST(UserDataset, EventsSteerAnOpenRange)
{
    TnqUserDataset ds;
    EXPECT_EQ(ds.RangeBegin, rbFirst);
    EXPECT_EQ(ds.RangeEnd, reLast);
    // With the default bounds the user dataset has no end of its own, so this handler supplies one
    // at RecNo 4, giving four records; Prior then steps back from 4 to 3.
    ds.OnCheckEOF = [](TnqDataset& sender, bool& eof) { eof = sender.RecNo >= 4; };
    int priors = 0;
    ds.OnPrior = [&](TnqDataset&) { ++priors; };
    EXPECT_EQ(countRecords(ds), 4);
    ds.Prior();
    EXPECT_EQ(ds.RecNo, 3);
    EXPECT_EQ(priors, 1);
}

TEST(DBDataSet, RangesStartAndEndWhereTheyAreTold)
{
    // Each case gives the range bounds, a count that only reCount uses, the rows visited when row
    // 3 is current, and the row the cursor must stand on after Exit.
    struct Case {
        TRangeBegin begin;
        TRangeEnd end;
        int count;
        std::vector<int> rows;
        int rowAfterExit; // 0: wherever the walk left it
    };
    // For example, rbCurrent with reCount 2 starting at row 3 visits rows 3 and 4; every range
    // that starts at rbCurrent or ends at reCurrent returns the cursor to row 3 on Exit.
    const Case cases[] = {
        {rbFirst, reLast, 0, {1, 2, 3, 4, 5}, 0}, {rbCurrent, reCurrent, 0, {3}, 3},
        {rbFirst, reCurrent, 0, {1, 2, 3}, 3},    {rbCurrent, reLast, 0, {3, 4, 5}, 3},
        {rbFirst, reCount, 2, {1, 2}, 0},         {rbCurrent, reCount, 2, {3, 4}, 3},
    };
    for (const Case& c : cases) {
        platform::Component form(nullptr, "fm");
        ClientDataSet* cds = numberTable(&form, 5);
        TnqDBDataSet ds(&form, "nqDBDataSet1");
        ds.SetDataSet(cds);
        ds.RangeBegin = c.begin;
        ds.RangeEnd = c.end;
        ds.RangeEndCount = c.count;
        cds->first();
        cds->next();
        cds->next(); // row 3 is current when the report starts
        ds.Init();
        EXPECT_EQ(currentRow(*cds), 3) << "Init leaves the cursor where it was";
        EXPECT_EQ(walk(ds, *cds), c.rows) << int(c.begin) << "/" << int(c.end);
        // The bookmark is copied before Exit so it can still be tried afterwards: Exit must clear
        // StartBookmark and free it in the table, so going to the copy throws.
        platform::Bookmark start = ds.StartBookmark;
        ds.Exit();
        if (c.rowAfterExit) {
            EXPECT_EQ(currentRow(*cds), c.rowAfterExit) << int(c.begin) << "/" << int(c.end);
        }
        EXPECT_FALSE(ds.StartBookmark.isSet());
        EXPECT_THROW(cds->gotoBookmark(start), platform::DatabaseError) << "released at Exit";
    }
}

TEST(DBDataSet, EmptyTableEndsRightAway)
{
    // For both range starts, an empty table is at Eof after the first First, and Init and Exit
    // finish without a record to stand on.
    for (TRangeBegin begin : {rbFirst, rbCurrent}) {
        platform::Component form(nullptr, "fm");
        ClientDataSet* cds = numberTable(&form, 0);
        TnqDBDataSet ds(&form, "nqDBDataSet1");
        ds.SetDataSet(cds);
        ds.RangeBegin = begin;
        ds.Init();
        ds.First();
        EXPECT_TRUE(ds.Eof());
        ds.Exit();
    }
}

TEST(DBDataSet, CheckEofHandlerEndsADatabaseRange)
{
    platform::Component form(nullptr, "fm");
    ClientDataSet* cds = numberTable(&form, 5);
    TnqDBDataSet ds(&form, "nqDBDataSet1");
    ds.SetDataSet(cds);
    // The handler keeps any end the dataset already found and adds its own at RecNo 2, so five
    // rows walk as {1, 2}.
    ds.OnCheckEOF = [](TnqDataset& sender, bool& eof) { eof = eof || sender.RecNo >= 2; };
    ds.Init();
    EXPECT_EQ(walk(ds, *cds), (std::vector<int>{1, 2}));
}

TEST(DBDataSet, OpensAndClosesTheDatabaseDatasetAsConfigured)
{
    platform::Component form(nullptr, "fm");
    ClientDataSet* cds = numberTable(&form, 3);
    TnqDBDataSet ds(&form, "nqDBDataSet1");
    ds.SetDataSet(cds);
    std::vector<std::string> events;
    // The handlers record whether the table was active at each event, showing that OnOpen runs
    // after opening and OnClose runs before closing.
    ds.OnOpen = [&](TnqDataset&) {
        events.push_back(cds->active() ? "open:active" : "open:closed");
    };
    ds.OnClose = [&](TnqDataset&) {
        events.push_back(cds->active() ? "close:active" : "close:closed");
    };

    // Already open: stays open and in place until First; stays open after Exit.
    cds->next();
    ds.Init();
    EXPECT_EQ(currentRow(*cds), 2);
    ds.First();
    EXPECT_EQ(currentRow(*cds), 1);
    ds.Exit();
    EXPECT_TRUE(cds->active());

    // Closed: Init opens it before OnOpen; CloseDataSource closes it after OnClose.
    cds->close();
    ds.CloseDataSource = true;
    ds.Init();
    EXPECT_TRUE(cds->active());
    ds.Exit();
    EXPECT_FALSE(cds->active());
    // OnOpen and OnClose fire on every Init and Exit, whether or not the report dataset did the
    // opening itself.
    EXPECT_EQ(events, (std::vector<std::string>{"open:active", "close:active", "open:active",
                                                "close:active"}));

    // Not asked to open: a closed dataset stays closed, and moving its cursor fails.
    ds.OpenDataSource = false;
    ds.CloseDataSource = false;
    // With OpenDataSource false, Init leaves the closed table closed, and moving its cursor raises
    // DatabaseError.
    ds.Init();
    EXPECT_FALSE(cds->active());
    EXPECT_THROW(ds.First(), platform::DatabaseError);
}

TEST(DBDataSet, UnboundOrFreedDatasetCannotBeOpened)
{
    platform::Component form(nullptr, "fm");
    TnqDBDataSet ds(&form, "nqDBDataSet1");
    try {
        // Init with nothing bound throws a DatabaseError whose message names the report dataset.
        ds.Init();
        FAIL() << "an unbound report dataset must fail at Init";
    } catch (const platform::DatabaseError& e) {
        EXPECT_STREQ(e.what(), "Unable to open dataset nqDBDataSet1");
    }

    ClientDataSet* cds = numberTable(&form, 2);
    ds.SetDataSet(cds);
    ds.Init();
    // Deleting the bound table after Init clears the binding; Exit then skips the freed table's
    // bookmark, and First throws because nothing is bound.
    delete cds;
    EXPECT_EQ(ds.DataSet(), nullptr);
    EXPECT_NO_THROW(ds.Exit()); // the bookmark went with its dataset
    EXPECT_THROW(ds.First(), platform::DatabaseError);
}

TEST(DBDataSet, DataSourceLinkAndDatasetReplaceEachOther)
{
    platform::Component form(nullptr, "fm");
    ClientDataSet* direct = numberTable(&form, 2, "direct");
    ClientDataSet* linked = numberTable(&form, 4, "linked");
    auto* link = new platform::DbDataSource(&form, "ds_Body");
    link->setDataSet(linked);

    TnqDBDataSet ds(&form, "nqDBDataSet1");
    ds.SetDataSet(direct);
    // Binding a data source drops the direct dataset, and GetDataSet resolves through the link;
    // binding a dataset drops the link, while a null source drops nothing.
    ds.SetDataSource(link);
    EXPECT_EQ(ds.DataSet(), nullptr);
    EXPECT_EQ(&ds.GetDataSet(), linked);
    ds.SetDataSource(nullptr); // an empty link does not clear anything else
    ds.SetDataSet(direct);
    EXPECT_EQ(&ds.GetDataSet(), direct);
    ds.SetDataSource(link);
    ds.SetDataSet(direct);
    EXPECT_EQ(ds.DataSource(), nullptr);

    ds.SetDataSource(link);
    // Deleting the link clears DataSource, and GetDataSet with nothing bound throws.
    delete link;
    EXPECT_EQ(ds.DataSource(), nullptr);
    EXPECT_THROW(ds.GetDataSet(), platform::DatabaseError);
}
