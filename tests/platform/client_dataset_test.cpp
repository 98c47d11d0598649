/*
 * Tests an in-memory dataset. Fields are defined by name, type, size and kind, and rows are either
 * appended or loaded from a data packet whose columns are matched to the fields. A cursor moves
 * with first, next and prior and reports bof and eof. Bookmarks return to rows, and an edit buffer
 * is posted by moving or closing. fieldValue converts single values to a field's type. Opening
 * with a provider fetches a fresh packet by provider name each time, and DatabaseError reports
 * every failure tested here.
 */
#include "engine/core/date_time.h"
#include "platform/client_dataset.h"
#include "platform/gbk_codec.h"

#include <gtest/gtest.h>

using namespace platform;
using nq::Variant;

namespace {

// Literals are UTF-8, while string field sizes count GBK bytes, in which each of these Chinese
// characters takes two.
std::string gbk(const char* utf8)
{
    return utf8ToGbk(utf8);
}

// Three rows of a small body table with one internal field.
void fillBody(ClientDataSet& ds)
{
    ds.addField("DHAO00", FieldType::Float);
    ds.addField("SPMC00", FieldType::String, 6);
    ds.addField("flag", FieldType::String, 15, FieldKind::Internal);
    ds.addField("SL0000", FieldType::Float);
    // The internal flag is third in field order but takes no value here; the three values fill
    // DHAO00, SPMC00 and SL0000.
    ds.appendRow({101.0, "a", 5.0});
    ds.appendRow({101.0, "b", 6.0});
    ds.appendRow({102.0, "c", 7.0});
}

// Returns whatever packet the test set and records each provider name asked for, so the test can
// check that every open fetches again.
class FakeProvider : public PacketProvider {
public:
    using PacketProvider::PacketProvider;
    DataPacket packet;
    std::vector<std::string> asked;
    DataPacket fetchPacket(const std::string& providerName) override
    {
        asked.push_back(providerName);
        return packet;
    }
};

} // namespace

TEST(FieldValue, ConvertsToTheFieldsTypeAndCutsStrings)
{
    struct Case {
        const char* what;
        FieldDef field;
        Variant in;
        Variant expected;
    };
    const std::string zhong = gbk("中"), guo = gbk("国");
    // A size of 3 holds one two-byte character but not half of the next, and a size of 4 holds "a"
    // plus one. Integers round half to even, so 2.5 becomes 2 and 3.5 becomes 4. Currency is kept
    // in units of 1/10000, so 1.23456 becomes 12346. An empty Variant becomes null.
    const Case cases[] = {
        {"ascii cut", {"S", FieldType::String, 3}, "abcdef", "abc"},
        {"fits", {"S", FieldType::String, 3}, "ab", "ab"},
        {"cut before a double-byte char", {"S", FieldType::String, 3}, zhong + guo, zhong},
        {"double-byte chars that fit", {"S", FieldType::String, 4}, zhong + guo, zhong + guo},
        {"mixed cut", {"S", FieldType::String, 4}, "a" + zhong + guo, "a" + zhong},
        {"number into string", {"S", FieldType::String, 10}, 12.5, "12.5"},
        {"integer rounds half to even", {"I", FieldType::Integer}, 2.5, 2},
        {"integer rounds", {"I", FieldType::Integer}, 3.5, 4},
        {"float from integer", {"F", FieldType::Float}, 7, 7.0},
        {"currency", {"C", FieldType::Currency}, 1.23456, nq::Currency{12346}},
        {"boolean", {"B", FieldType::Boolean}, 1, true},
        {"date-time from text",
         {"D", FieldType::DateTime},
         "2024-3-1",
         Variant::dateTime(nq::encodeDate(2024, 3, 1))},
        {"null stays null", {"F", FieldType::Float}, Variant::null(), Variant::null()},
        {"empty becomes null", {"S", FieldType::String, 5}, Variant(), Variant::null()},
        {"blob keeps bytes",
         {"P", FieldType::Blob},
         std::string("\0\x01\xff", 3),
         std::string("\0\x01\xff", 3)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(fieldValue(c.field, c.in).identical(c.expected)) << c.what;

    // Text that does not parse as a number cannot fill a float field.
    EXPECT_THROW(fieldValue({"F", FieldType::Float}, "abc"), DatabaseError);
}

TEST(ClientDataSet, CursorWalksRowsAndReportsItsEnds)
{
    ClientDataSet ds(nullptr, "cds");
    fillBody(ds);
    EXPECT_THROW(ds.first(), DatabaseError); // closed
    ds.open();
    // After open, the cursor is on the first row: bof is set and eof is not.
    EXPECT_FALSE(ds.eof());
    EXPECT_TRUE(ds.bof());
    std::vector<std::string> seen;
    // Stepping past the last row sets eof but leaves recNo on that row, index 2 from 0.
    for (ds.first(); !ds.eof(); ds.next())
        seen.push_back(ds.text(ds.requireField("spmc00")));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ds.recNo(), 2); // stays on the last row once past it
    // From eof, prior clears eof and steps from row c back to b.
    ds.prior();
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(ds.text(ds.requireField("SPMC00")), "b");
    ds.prior();
    ds.prior();
    // Prior on the first row sets bof and stays there.
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.text(ds.requireField("SPMC00")), "a");
    EXPECT_EQ(ds.recordCount(), 3);
}

TEST(ClientDataSet, EmptyTableIsAtItsEndAndHasNoBookmark)
{
    ClientDataSet ds;
    ds.addField("X", FieldType::Integer);
    ds.open();
    // With no rows, open and first both leave eof set.
    EXPECT_TRUE(ds.eof());
    ds.first();
    EXPECT_TRUE(ds.eof());
    EXPECT_FALSE(ds.bookmark().isSet());
    EXPECT_TRUE(ds.value("X").isNull());
    EXPECT_THROW(ds.edit(), DatabaseError);
}

TEST(ClientDataSet, FieldsAreFoundByNameWhateverTheCase)
{
    ClientDataSet ds;
    fillBody(ds);
    // Lookup ignores case, and indices count the internal field, so SL0000 is 3.
    EXPECT_EQ(ds.fieldIndex("sl0000"), 3);
    EXPECT_EQ(ds.fieldIndex("FLAG"), 2);
    EXPECT_EQ(ds.fieldIndex("nothing"), -1);
    EXPECT_EQ(ds.fieldNames(), (std::vector<std::string>{"DHAO00", "SPMC00", "flag", "SL0000"}));
    try {
        ds.requireField("COUNT");
        FAIL() << "a missing field must raise";
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), "Field 'COUNT' not found");
    }
    // A name differing only in case counts as a duplicate.
    EXPECT_THROW(ds.addField("dhao00", FieldType::Float), DatabaseError);
}

TEST(ClientDataSet, BookmarksReturnToTheirRowUntilTheRowsAreReplaced)
{
    ClientDataSet ds;
    fillBody(ds);
    ds.open();
    ds.next();
    Bookmark second = ds.bookmark();
    Bookmark again = ds.bookmark();
    ds.next();
    Bookmark third = ds.bookmark();
    ds.first();
    ds.gotoBookmark(second);
    EXPECT_EQ(ds.text(1), "b");
    // Two bookmarks taken on the same row compare equal; one taken on another row does not.
    EXPECT_EQ(ds.compareBookmarks(second, again), 0);
    EXPECT_NE(ds.compareBookmarks(second, third), 0);
    ds.next();
    ds.next(); // past the end
    // A bookmark brings the cursor back from eof to its row.
    ds.gotoBookmark(second);
    EXPECT_FALSE(ds.eof());

    // A freed bookmark is rejected afterwards, while an empty one is ignored and leaves the cursor
    // on row b.
    ds.freeBookmark(again);
    EXPECT_THROW(ds.gotoBookmark(again), DatabaseError);
    ds.gotoBookmark(Bookmark()); // no bookmark: nothing happens
    EXPECT_EQ(ds.text(1), "b");

    DataPacket packet{{{"DHAO00", FieldType::Float},
                       {"SPMC00", FieldType::String, 6},
                       {"SL0000", FieldType::Float}},
                      {{1.0, "x", 1.0}, {2.0, "y", 2.0}}};
    // Loading replaces the rows, so bookmarks taken earlier no longer resolve.
    ds.loadPacket(packet);
    EXPECT_THROW(ds.gotoBookmark(second), DatabaseError);
}

TEST(ClientDataSet, EditedRowIsPostedByMovingAndDroppedByCancel)
{
    ClientDataSet ds;
    fillBody(ds);
    ds.open();
    EXPECT_TRUE(ds.value("flag").isNull()); // internal fields start empty
    // Setting a value outside edit mode raises.
    EXPECT_THROW(ds.setValue("flag", "x"), DatabaseError);

    ds.edit();
    // The flag field is 15 bytes long, so the 19-character value is cut to its first 15, already
    // visible in the buffer before posting.
    ds.setValue("flag", "1010123456789012345");
    ds.setValue("SL0000", 9);
    EXPECT_EQ(ds.text(ds.requireField("flag")), "101012345678901"); // seen while editing
    ds.next();                                                      // posts
    EXPECT_FALSE(ds.editing());
    ds.edit();
    ds.setValue("SL0000", 100.0);
    // Cancel drops the buffered 100, so row b shows its posted 6 again.
    ds.cancel();
    EXPECT_EQ(ds.value("SL0000").toFloat(), 6.0);
    ds.edit();
    ds.setValue("SL0000", 60.0);
    ds.close(); // posts too
    // Without a provider, close and open keep the rows. The cursor returns to row a with its
    // posted flag and 9, then row b shows the 60 that close posted.
    ds.open();
    EXPECT_EQ(ds.text(ds.requireField("flag")), "101012345678901");
    EXPECT_EQ(ds.value("SL0000").toFloat(), 9.0);
    ds.next();
    EXPECT_EQ(ds.value("SL0000").toFloat(), 60.0);
}

TEST(ClientDataSet, PacketMustCarryEveryDataFieldWithACompatibleType)
{
    ClientDataSet ds(nullptr, "cds_ChgBody");
    fillBody(ds);
    DataPacket missing{{{"DHAO00", FieldType::Float}, {"SPMC00", FieldType::String, 30}}, {}};
    // SL0000 is a data field with no column in this packet; the internal flag needs none.
    EXPECT_THROW(ds.loadPacket(missing), DatabaseError);

    DataPacket wrongType{{{"DHAO00", FieldType::String, 10},
                          {"SPMC00", FieldType::String, 30},
                          {"SL0000", FieldType::Float}},
                         {}};
    try {
        ds.loadPacket(wrongType);
        FAIL() << "a string column cannot fill a float field";
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), "Type mismatch for field 'DHAO00', expecting: float actual: string");
    }

    // Order and case of the columns do not matter; extra columns are left out; integers
    // fill floats; the string is cut to the field's size.
    DataPacket good{{{"sl0000", FieldType::Integer},
                     {"EXTRA", FieldType::String, 3},
                     {"spmc00", FieldType::String, 30},
                     {"dhao00", FieldType::Float}},
                    {{4, "e", "abcdefgh", 7.0}}};
    ds.loadPacket(good);
    ds.open();
    // The dataset keeps its own four fields, and EXTRA is not added.
    EXPECT_EQ(ds.fieldCount(), 4);
    EXPECT_EQ(ds.text(ds.requireField("SPMC00")), "abcdef");
    EXPECT_EQ(ds.value("SL0000").kind(), nq::VariantKind::Float);
    EXPECT_TRUE(ds.value("flag").isNull());
}

TEST(ClientDataSet, APacketHandedOverLoadsAsACopyAndGivesUpItsRows)
{
    const DataPacket packet{{{"sl0000", FieldType::Integer},
                             {"spmc00", FieldType::String, 30},
                             {"dhao00", FieldType::Float}},
                            {{4, "abcdefgh", 7.0}, {5, "ij", 8.5}, {6, "", 9.0}}};
    ClientDataSet copied(nullptr, "copied");
    fillBody(copied);
    copied.loadPacket(packet);
    ClientDataSet handed(nullptr, "handed");
    fillBody(handed);
    DataPacket moving = packet;
    // Loading from an rvalue must give the same rows as loading a copy, which the loop below
    // checks field by field, the internal flag included.
    handed.loadPacket(std::move(moving));
    for (ClientDataSet* ds : {&copied, &handed})
        ds->open();
    ASSERT_EQ(handed.recordCount(), 3);
    EXPECT_EQ(handed.text(handed.requireField("SPMC00")), "abcdef"); // cut to the field
    // Both cursors step together, so handed must reach eof on the same step as copied.
    for (; !copied.eof(); copied.next(), handed.next()) {
        for (const char* field : {"DHAO00", "SPMC00", "SL0000", "flag"})
            EXPECT_TRUE(handed.value(field).identical(copied.value(field))) << field;
    }
    EXPECT_TRUE(handed.eof());
    // Each row the dataset took is no longer held by the packet.
    ASSERT_EQ(moving.rows.size(), 3u);
    for (const auto& row : moving.rows)
        EXPECT_EQ(row.capacity(), 0u);
}

TEST(ClientDataSet, OpenFetchesFromItsProviderEachTime)
{
    FakeProvider server(nullptr, "DCOMConnection3");
    server.packet = {{{"GSMC00", FieldType::String, 20}, {"N", FieldType::Integer}},
                     {{"name", 1}, {"other", 2}}};
    auto* ds = new ClientDataSet(nullptr, "cds_company");
    ds->setRemoteServer(&server);
    ds->setProviderName("DataSetProvider_CompanyAll");
    // No fields were defined, so the fetched packet's columns become the fields.
    ds->open();
    EXPECT_EQ(ds->fieldNames(), (std::vector<std::string>{"GSMC00", "N"}));
    EXPECT_EQ(ds->recordCount(), 2);
    // Close drops the fetched rows. The next open fetches again and sees the shortened packet,
    // which is why the provider is asked twice.
    ds->close();
    EXPECT_EQ(ds->recordCount(), 0);
    server.packet.rows.pop_back();
    ds->open();
    EXPECT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(server.asked, (std::vector<std::string>{"DataSetProvider_CompanyAll",
                                                      "DataSetProvider_CompanyAll"}));
    ds->close();
    delete ds;

    // A removed provider is forgotten; opening then fails instead of touching it.
    auto* provider = new FakeProvider(nullptr, "p");
    ClientDataSet orphan(nullptr, "cds");
    orphan.setRemoteServer(provider);
    orphan.setProviderName("x");
    delete provider;
    // Deleting the provider reset the dataset's pointer to it.
    EXPECT_EQ(orphan.remoteServer(), nullptr);
    EXPECT_THROW(orphan.open(), DatabaseError);
}

TEST(DbDataSource, YieldsItsDataSetUntilThatIsFreed)
{
    DbDataSource link(nullptr, "ds_Body");
    auto* ds = new ClientDataSet(nullptr, "cds");
    link.setDataSet(ds);
    EXPECT_EQ(link.dataSet(), ds);
    delete ds;
    // Freeing the dataset resets the link's pointer to null.
    EXPECT_EQ(link.dataSet(), nullptr);
}
