/*
 * Tests loadDataSource and readCsv on CSV text and SQLite queries. It checks each column's
 * inferred type, the conversion of text to GBK, the rows and columns of texts GBK cannot hold, and
 * what is rejected. CSV files and databases are written under one per-process temporary folder,
 * which a global test environment removes after all tests. The SQLite cases also check that a
 * query given in the source string can only read: anything else must fail with a message starting
 * with the source, and leave the database and its folder unchanged.
 */
#include "engine/core/date_time.h"
#include "platform/data_source_loader.h"
#include "platform/gbk_codec.h"
#include "platform/sql_database.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace platform;

namespace {

std::filesystem::path tempFolder()
{
    // The process id in the name keeps test programs running at the same time from sharing files.
    return std::filesystem::temp_directory_path() / ("nq_loader_" + std::to_string(::getpid()));
}

std::filesystem::path tempFile(const std::string& name)
{
    // Creates the folder on every call, so no test depends on another having run first.
    std::filesystem::create_directories(tempFolder());
    return tempFolder() / name;
}

// Removes the test files when the program ends.
class TempFolderCleanup : public ::testing::Environment {
public:
    void TearDown() override { std::filesystem::remove_all(tempFolder()); }
};
// Google Test takes ownership of the environment and runs its TearDown after the last test; the
// pointer is kept only so the registration runs during static initialisation.
const auto* const cleanup = ::testing::AddGlobalTestEnvironment(new TempFolderCleanup);

} // namespace

TEST(CsvSource, InfersColumnTypesAndConvertsTextToGbk)
{
    auto path = tempFile("body.csv");
    // The bytes before the header must not end up in the first field name, since field 0 is
    // expected to read "code". Quoted cells may hold the separator, doubled quotes and a line
    // break, none of which splits the cell or the record.
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF"
                                             "code,qty,price,day,name,mixed\r\n"
                                          << "1,3,2.5,2024-01-05,\"卷烟, 软\",1\r\n"
                                          << "2,-4,7,2024-01-06 08:30:00,\"say \"\"hi\"\"\",x\r\n"
                                          << "3,,1e3,,\"two\nlines\",2024-01-01\r\n";
    auto ds = loadDataSource(path.string(), nullptr, "cds");
    ASSERT_TRUE(ds->active());
    struct Expect {
        const char* name;
        FieldType type;
    };
    // price mixes an integer, a decimal and an exponent, so it is Float. day mixes a date with a
    // date and time, so it is DateTime. mixed has a number, a word and a date, so it falls back to
    // String.
    const Expect columns[] = {{"code", FieldType::Integer}, {"qty", FieldType::Integer},
                              {"price", FieldType::Float},  {"day", FieldType::DateTime},
                              {"name", FieldType::String},  {"mixed", FieldType::String}};
    ASSERT_EQ(ds->fieldCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ds->field(i).name, columns[i].name);
        EXPECT_EQ(ds->field(i).type, columns[i].type) << columns[i].name;
    }
    // Text cells come back as GBK bytes, not the UTF-8 of the file.
    EXPECT_EQ(ds->text(4), utf8ToGbk("卷烟, 软"));
    EXPECT_EQ(ds->value("day").toFloat(), nq::encodeDate(2024, 1, 5));
    ds->next();
    EXPECT_EQ(ds->value("qty").integer(), -4);
    EXPECT_EQ(ds->text(4), "say \"hi\"");
    // A time of 08:30 adds 8.5 hours, 8.5 / 24 of a day, to the encoded date.
    EXPECT_DOUBLE_EQ(ds->value("day").toFloat(), nq::encodeDate(2024, 1, 6) + 8.5 / 24);
    ds->next();
    // An empty cell gives a null value, not zero, and does not change the column's type.
    EXPECT_TRUE(ds->value("qty").isNull());
    EXPECT_EQ(ds->value("price").toFloat(), 1000.0);
    EXPECT_EQ(ds->text(4), "two\nlines");
    ds->next();
    EXPECT_TRUE(ds->eof());
}

// One column of quoted cells, as a spreadsheet writes amounts with separators.
DataPacket readColumn(const std::vector<std::string>& cells)
{
    // The header is the single field v; each cell is quoted so that commas inside it do not split
    // it.
    std::string csv = "v\n";
    for (const std::string& cell : cells)
        csv += "\"" + cell + "\"\n";
    return readCsv(csv);
}

TEST(CsvSource, AColumnIsNumericOnlyWhenTheNumbersSayWhatItsTextsSay)
{
    struct Case {
        std::vector<std::string> cells;
        FieldType type;
        std::vector<nq::Variant> values;
    };
    // Each case is one column. Leading zeros ("007", "00.5") would be lost as numbers, so the
    // column stays text. An integer text of more than fifteen significant digits makes the column
    // text, as do the two eighteen-digit IDs. The fifteen-digit 123456789012345 gives Float.
    // "1234567890123.450" has fifteen significant digits once its trailing zero is dropped, and
    // "0.000000000000001" has one, so that column is Float too.
    const Case cases[] = {
        // Codes with leading zeros stay as written.
        {{"007", "12"}, FieldType::String, {"007", "12"}},
        {{"-007"}, FieldType::String, {"-007"}},
        {{"00.5", "0.5"}, FieldType::String, {"00.5", "0.5"}},
        {{"0", "-3", "+5"}, FieldType::Integer, {0, -3, 5}},
        // ID numbers keep every digit: two of them never read alike.
        {{"110101199003075123", "110101199003075124"},
         FieldType::String,
         {"110101199003075123", "110101199003075124"}},
        // One such cell decides for the whole column.
        {{"5", "110101199003075123"}, FieldType::String, {"5", "110101199003075123"}},
        {{"1234567890123456"}, FieldType::String, {"1234567890123456"}},
        {{"0.1234567890123456"}, FieldType::String, {"0.1234567890123456"}},
        // Fifteen significant digits are exact; zeros ending a fraction are none.
        {{"123456789012345", "12345678901"}, FieldType::Float, {123456789012345.0, 12345678901.0}},
        {{"1234567890123.450", "0.000000000000001"}, FieldType::Float, {1234567890123.45, 1e-15}},
        // Digits grouped by commas are numbers.
        {{"10,000", "500", "-2,000,000"}, FieldType::Integer, {10000, 500, -2000000}},
        {{"1,234.50", "10,000"}, FieldType::Float, {1234.5, 10000.0}},
        {{"1e3", "2.5E-2"}, FieldType::Float, {1000.0, 0.025}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells.front());
        const DataPacket packet = readColumn(c.cells);
        EXPECT_EQ(packet.fields[0].type, c.type);
        ASSERT_EQ(packet.rows.size(), c.values.size());
        for (size_t r = 0; r < c.values.size(); ++r) {
            const nq::Variant& got = packet.rows[r][0];
            const nq::Variant& want = c.values[r];
            // The kind is compared first, so Integer 5 and Float 5.0 are told apart before the
            // numbers are compared as doubles.
            ASSERT_EQ(got.kind(), want.kind()) << r;
            if (want.isString())
                EXPECT_EQ(got.string(), want.string());
            else
                EXPECT_DOUBLE_EQ(got.toFloat(), want.toFloat());
        }
    }

    // Texts that only look like numbers make the column text, whatever the other cells.
    for (const char* text : {"1,23", "1234,567", ",100", "1,000,00", "1,,000", "0,100", "1e", "e5",
                             "1.2.3", "--1", "1-", "inf", "nan", "0x10", " 1", "."}) {
        SCOPED_TRACE(text);
        // Paired with "1" so that this text alone decides the column. "1,23", "0,100" and
        // "1,000,00" break the groups of three digits, " 1" has a leading blank, and "inf", "nan"
        // and "0x10" are not plain decimals.
        const DataPacket packet = readColumn({"1", text});
        EXPECT_EQ(packet.fields[0].type, FieldType::String);
        // Row 1 must keep the text exactly as written.
        EXPECT_EQ(packet.rows[1][0].string(), text);
    }
}

TEST(CsvSource, TextsThatGbkCannotHoldAreNamedByRowAndColumn)
{
    const std::string smile = "\xF0\x9F\x98\x80"; // an emoji has no GBK form
    std::vector<UnconvertibleText> lost;
    const DataPacket packet = readCsv("code,name" + smile +
                                          "\n"
                                          "1,\"two\nlines\"\n"
                                          "2,\"a" +
                                          smile +
                                          "b\"\n"
                                          "3,仓库\n",
                                      &lost);
    // One entry for the header and one for the record holding the emoji.
    ASSERT_EQ(lost.size(), 2u);
    EXPECT_EQ(lost[0].row, 1); // the header
    EXPECT_EQ(lost[0].column, 2);
    EXPECT_EQ(lost[0].text, "name" + smile);
    // Rows count records, as a spreadsheet shows them, not lines.
    EXPECT_EQ(lost[1].row, 3);
    EXPECT_EQ(lost[1].column, 2);
    // columnName carries the header as it was in the file, not the "?" form that becomes the field
    // name.
    EXPECT_EQ(lost[1].columnName, "name" + smile);
    EXPECT_EQ(lost[1].text, "a" + smile + "b");
    // The load goes on, with "?" for what is lost.
    EXPECT_EQ(packet.fields[1].name, "name?");
    EXPECT_EQ(packet.rows[1][1].string(), "a?b");
    EXPECT_EQ(packet.rows[2][1].string(), utf8ToGbk("仓库"));
}

TEST(CsvSource, RejectsRaggedRowsAndUnclosedQuotes)
{
    // Each throws: a row with fewer cells than the header, a quote never closed, no header at all,
    // two names equal but for case, an empty name, a file that does not exist.
    EXPECT_THROW(readCsv("a,b\n1\n"), DatabaseError);
    EXPECT_THROW(readCsv("a,b\n\"1,2\n"), DatabaseError);
    EXPECT_THROW(readCsv(""), DatabaseError);
    EXPECT_THROW(readCsv("a,A\n1,2\n"), DatabaseError); // field names ignore case
    EXPECT_THROW(readCsv("a,\n1,2\n"), DatabaseError);
    EXPECT_THROW(loadDataSource("/nonexistent/file.csv"), DatabaseError);
    // A header alone is valid and yields the fields with no rows.
    DataPacket headerOnly = readCsv("a,b\n");
    EXPECT_EQ(headerOnly.fields.size(), 2u);
    EXPECT_TRUE(headerOnly.rows.empty());
}

TEST(SqliteSource, QueryResultBecomesATypedTable)
{
    auto path = tempFile("data.db");
    std::filesystem::remove(path);
    {
        auto db = openSqliteDatabase(path.string(), true, true);
        db->executeScript("CREATE TABLE t(id INTEGER, amount REAL, day TEXT, name TEXT, pic BLOB);"
                          "INSERT INTO t VALUES(1, 2.5, '2024-02-29', '仓库', x'00ff');"
                          "INSERT INTO t VALUES(2, 3, '2024-03-01 12:00:00', NULL, NULL);");
    }
    auto ds = loadDataSource("sqlite:" + path.string() +
                             "?query=SELECT id, amount, day, name, pic FROM t ORDER BY id");
    // Types come from the query result: the TEXT day column holding dates is read as DateTime, and
    // the BLOB column keeps its bytes, zero byte included.
    EXPECT_EQ(ds->field(0).type, FieldType::Integer);
    EXPECT_EQ(ds->field(1).type, FieldType::Float);
    EXPECT_EQ(ds->field(2).type, FieldType::DateTime);
    EXPECT_EQ(ds->field(3).type, FieldType::String);
    EXPECT_EQ(ds->field(4).type, FieldType::Blob);
    EXPECT_EQ(ds->text(3), utf8ToGbk("仓库"));
    EXPECT_EQ(ds->blob(4), std::string("\x00\xff", 2));
    ds->next();
    // The 3 stored in a REAL column reads back as 3.0, and noon adds half a day.
    EXPECT_EQ(ds->value(1).toFloat(), 3.0);
    EXPECT_DOUBLE_EQ(ds->value(2).toFloat(), nq::encodeDate(2024, 3, 1) + 0.5);
    EXPECT_TRUE(ds->value(3).isNull());

    // Texts that GBK cannot hold: the result row and column, from 1.
    std::vector<UnconvertibleText> lost;
    // Only row 1 is reported: row 2's name is NULL, so in SQLite the whole concatenation is NULL
    // and nothing is converted.
    loadDataSource("sqlite:" + path.string() +
                       "?query=SELECT id, name || 'x' || char(128512) AS label FROM t ORDER BY id",
                   nullptr, {}, &lost);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].row, 1);
    EXPECT_EQ(lost[0].column, 2);
    EXPECT_EQ(lost[0].columnName, "label");
    EXPECT_EQ(lost[0].text, "仓库x\xF0\x9F\x98\x80");

    // The source is opened read-only and takes a single statement.
    EXPECT_THROW(loadDataSource("sqlite:" + path.string() + "?query=DELETE FROM t"), DatabaseError);
    EXPECT_THROW(loadDataSource("sqlite:" + path.string() + "?query=SELECT 1; DELETE FROM t"),
                 DatabaseError);
    EXPECT_EQ(loadDataSource("sqlite:" + path.string() + "?query=SELECT * FROM t")->recordCount(),
              2);
    // Throws without a ?query= part and for a database file that does not exist.
    EXPECT_THROW(loadDataSource("sqlite:" + path.string()), DatabaseError);
    EXPECT_THROW(loadDataSource("sqlite:/nonexistent.db?query=SELECT 1"), DatabaseError);
}

// A query comes from the command line and could change what SQL does: only a single
// statement that reads runs, whatever else the text holds; the database and its folder
// stay as they were.
TEST(SqliteSource, OnlyASingleReadingStatementRuns)
{
    const auto folder = tempFolder() / "readonly";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "data.db").string();
    {
        auto db = openSqliteDatabase(path, true, true);
        db->executeScript("CREATE TABLE t(id INTEGER, name TEXT);"
                          "INSERT INTO t VALUES(1, 'a'); INSERT INTO t VALUES(2, 'b');");
    }
    const std::string other = (folder / "other.db").string();
    const std::string copy = (folder / "copy.db").string();
    const char* const refused[] = {
        "INSERT INTO t VALUES(3, 'c')",
        "INSERT INTO t VALUES(3, 'c') RETURNING id",
        "UPDATE t SET name = 'x'",
        "DELETE FROM t",
        "WITH d AS (SELECT 1) DELETE FROM t",
        "CREATE TABLE u(x)",
        "CREATE TEMP TABLE u(x)",
        "CREATE TEMP VIEW v AS SELECT 1",
        "DROP TABLE t",
        "VACUUM",
        "REINDEX",
        "ANALYZE",
        "BEGIN",
        "PRAGMA user_version = 7",
        "PRAGMA user_version",
        "DETACH main",
        "SELECT load_extension('/nonexistent/lib')",
        "SELECT 1; DELETE FROM t",
        "SELECT 1; SELECT 2",
        "SELECT 1; -- the second is hidden behind a comment\nSELECT 2",
        "SELECT 1; garbage",
        "",
        "  -- a comment only",
        "SELEKT 1",
    };
    // The path cases are built at run time because they name files in the test folder. VACUUM INTO
    // or ATTACH would create copy.db or other.db if they ran, which the checks after the loop look
    // for.
    std::vector<std::string> cases(std::begin(refused), std::end(refused));
    cases.push_back("VACUUM INTO '" + copy + "'");
    cases.push_back("ATTACH '" + other + "' AS other");
    cases.push_back("ATTACH '" + path + "' AS again");
    cases.push_back("SELECT 1; ATTACH '" + other + "' AS other");
    for (const std::string& query : cases) {
        SCOPED_TRACE(query);
        try {
            loadDataSource("sqlite:" + path + "?query=" + query);
            ADD_FAILURE() << "the query ran";
        } catch (const DatabaseError& e) {
            // The message names the data source.
            EXPECT_EQ(std::string(e.what()).rfind("sqlite:" + path + ": ", 0), 0u) << e.what();
        }
    }
    // Nothing refused may leave a trace: no new files, both rows still there, and user_version
    // unchanged.
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_FALSE(std::filesystem::exists(other));
    auto db = openSqliteDatabase(path);
    EXPECT_EQ(db->query("SELECT count(*) FROM t").rows[0][0].integer(), 2);
    EXPECT_EQ(db->query("PRAGMA user_version").rows[0][0].integer(), 0);

    // A SELECT or a WITH, with blanks, comments and semicolons around it, runs.
    struct Accepted {
        const char* query;
        int rows;
    };
    // Comments, blanks and extra semicolons around one SELECT or WITH are accepted. The recursive
    // query counts x from 1 to 5, giving 5 rows.
    const Accepted accepted[] = {
        {"/* the names */ SELECT id, name FROM t ORDER BY id;  -- both rows\n", 2},
        {"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5) "
         "SELECT x, upper('a') FROM n;;",
         5},
    };
    for (const Accepted& a : accepted) {
        SCOPED_TRACE(a.query);
        EXPECT_EQ(loadDataSource("sqlite:" + path + "?query=" + a.query)->recordCount(), a.rows);
    }
}
