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
    return std::filesystem::temp_directory_path() / ("nq_loader_" + std::to_string(::getpid()));
}

std::filesystem::path tempFile(const std::string& name)
{
    std::filesystem::create_directories(tempFolder());
    return tempFolder() / name;
}

// Removes the test files when the program ends.
class TempFolderCleanup : public ::testing::Environment {
public:
    void TearDown() override { std::filesystem::remove_all(tempFolder()); }
};
const auto* const cleanup = ::testing::AddGlobalTestEnvironment(new TempFolderCleanup);

} // namespace

TEST(CsvSource, InfersColumnTypesAndConvertsTextToGbk)
{
    auto path = tempFile("body.csv");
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
    const Expect columns[] = {{"code", FieldType::Integer}, {"qty", FieldType::Integer},
                              {"price", FieldType::Float},  {"day", FieldType::DateTime},
                              {"name", FieldType::String},  {"mixed", FieldType::String}};
    ASSERT_EQ(ds->fieldCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ds->field(i).name, columns[i].name);
        EXPECT_EQ(ds->field(i).type, columns[i].type) << columns[i].name;
    }
    EXPECT_EQ(ds->text(4), utf8ToGbk("卷烟, 软"));
    EXPECT_EQ(ds->value("day").toFloat(), nq::encodeDate(2024, 1, 5));
    ds->next();
    EXPECT_EQ(ds->value("qty").integer(), -4);
    EXPECT_EQ(ds->text(4), "say \"hi\"");
    EXPECT_DOUBLE_EQ(ds->value("day").toFloat(), nq::encodeDate(2024, 1, 6) + 8.5 / 24);
    ds->next();
    EXPECT_TRUE(ds->value("qty").isNull());
    EXPECT_EQ(ds->value("price").toFloat(), 1000.0);
    EXPECT_EQ(ds->text(4), "two\nlines");
    ds->next();
    EXPECT_TRUE(ds->eof());
}

TEST(CsvSource, RejectsRaggedRowsAndUnclosedQuotes)
{
    EXPECT_THROW(readCsv("a,b\n1\n"), DatabaseError);
    EXPECT_THROW(readCsv("a,b\n\"1,2\n"), DatabaseError);
    EXPECT_THROW(readCsv(""), DatabaseError);
    EXPECT_THROW(readCsv("a,A\n1,2\n"), DatabaseError); // field names ignore case
    EXPECT_THROW(readCsv("a,\n1,2\n"), DatabaseError);
    EXPECT_THROW(loadDataSource("/nonexistent/file.csv"), DatabaseError);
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
    EXPECT_EQ(ds->field(0).type, FieldType::Integer);
    EXPECT_EQ(ds->field(1).type, FieldType::Float);
    EXPECT_EQ(ds->field(2).type, FieldType::DateTime);
    EXPECT_EQ(ds->field(3).type, FieldType::String);
    EXPECT_EQ(ds->field(4).type, FieldType::Blob);
    EXPECT_EQ(ds->text(3), utf8ToGbk("仓库"));
    EXPECT_EQ(ds->blob(4), std::string("\x00\xff", 2));
    ds->next();
    EXPECT_EQ(ds->value(1).toFloat(), 3.0);
    EXPECT_DOUBLE_EQ(ds->value(2).toFloat(), nq::encodeDate(2024, 3, 1) + 0.5);
    EXPECT_TRUE(ds->value(3).isNull());

    // The source is opened read-only and takes a single statement.
    EXPECT_THROW(loadDataSource("sqlite:" + path.string() + "?query=DELETE FROM t"), DatabaseError);
    EXPECT_THROW(loadDataSource("sqlite:" + path.string() + "?query=SELECT 1; DELETE FROM t"),
                 DatabaseError);
    EXPECT_EQ(loadDataSource("sqlite:" + path.string() + "?query=SELECT * FROM t")->recordCount(),
              2);
    EXPECT_THROW(loadDataSource("sqlite:" + path.string()), DatabaseError);
    EXPECT_THROW(loadDataSource("sqlite:/nonexistent.db?query=SELECT 1"), DatabaseError);
}
