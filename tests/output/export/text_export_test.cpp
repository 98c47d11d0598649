// CSV and plain text: one record per row of printed lines, left to right, quoted where
// CSV needs it, in UTF-8 or GBK; the rows read as the PDF of the same pages reads.

#include "engine/core/errors.h"
#include "engine/output/export/text_export.h"
#include "export_fixture.h"

using namespace nq;
using namespace exporttest;

using TextExportTest = ExportTest;

TEST_F(TextExportTest, RowsOfEveryPageInReadingOrder)
{
    addListPage({{"001", "螺丝", "1,234.50"}, {"002", "Bolt, M8", "-56.00"}});
    addListPage({{"003", "=HYPERLINK(1)", "1,000,000.25"}, {"004", "say \"hi\"", "0.00"}},
                "1,001,178.75");
    ASSERT_TRUE(exportTo("list.csv"));
    EXPECT_EQ(readFile(place / "list.csv"), "调拨单\r\n"
                                            "编号,名称,金额\r\n"
                                            "001,螺丝,\"1,234.50\"\r\n"
                                            "002,\"Bolt, M8\",-56.00\r\n"
                                            "调拨单\r\n"
                                            "编号,名称,金额\r\n"
                                            "003,'=HYPERLINK(1),\"1,000,000.25\"\r\n"
                                            "004,\"say \"\"hi\"\"\",0.00\r\n"
                                            "合计,\"1,001,178.75\"\r\n");

    ASSERT_TRUE(exportTo("list.txt", {.Gbk = true}));
    const std::string gbk = readFile(place / "list.txt");
    EXPECT_EQ(platform::gbkToUtf8(gbk.substr(0, gbk.find('\n', gbk.find('\n') + 1) + 1)),
              "调拨单\n编号\t名称\t金额\n");
    EXPECT_NE(gbk.find("002\tBolt, M8\t-56.00\n"), std::string::npos);
}

TEST_F(TextExportTest, LinesOfOneObjectAreRowsOfTheirOwnAndNearTopsShareARow)
{
    addObjects({
        {40, 40, 100, 40, "first\nsecond"},
        // Two pixels lower, as a text centred in a taller box sits: the same row.
        {160, 42, 100, 18, "beside"},
        {300, 40, 100, 18, "right", nqtaRight},
    });
    ASSERT_TRUE(exportTo("lines.txt"));
    EXPECT_EQ(readFile(place / "lines.txt"), "first\tbeside\tright\nsecond\n");
}

TEST_F(TextExportTest, AFolderThatTakesNoFileIsNamedAndLeavesNothing)
{
    addListPage({{"001", "a", "1.00"}});
    const fs::path missing = place / "missing" / "list.csv";
    ReportExport job(missing.string(), {});
    try {
        job.Run(report, store());
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("list.csv"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(fs::exists(place / "missing"));
}
