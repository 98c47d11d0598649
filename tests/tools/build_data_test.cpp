// The data of nqreport build: tables from CSV files, a detail table linked to its
// master, and what the user is told about texts GBK cannot hold. Each report is built
// from a small template and read back with the prepared dump.

#include "engine/core/engine_state.h"
#include "engine/model/report.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"
#include "tests/tools/scratch_folder.h"
#include "tools/nqreport/build_command.h"
#include "tools/nqreport/prepared_commands.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace nqreport;

namespace {

// Orders, each followed by its items and a footer with the last item's fields.
constexpr const char* kMasterDetailTemplate = R"({
  "format": "nqreport-template",
  "version": 24,
  "pages": [
    {
      "paper": [9, 2100, 2970],
      "margins": [36, 36, 36, 36],
      "objects": [
        {"type": "band", "name": "OrderBand", "rect": [0, 40, 722, 20], "frameTyp": 5,
         "formatString": "nqOrders"},
        {"type": "text", "name": "Order", "rect": [36, 40, 400, 20],
         "memo": ["[Orders.\"ORDER_NO\"] [Orders.\"CUSTOMER\"]"], "font": {"name": "宋体", "size": 10}},
        {"type": "band", "name": "ItemBand", "rect": [0, 70, 722, 20], "frameTyp": 8,
         "formatString": "nqItems"},
        {"type": "text", "name": "Item", "rect": [56, 70, 300, 20],
         "memo": ["[Items.\"ITEM\"] [Items.\"QTY\"]"], "font": {"name": "宋体", "size": 10}},
        {"type": "band", "name": "ItemFooter", "rect": [0, 100, 722, 20], "frameTyp": 9},
        {"type": "text", "name": "LastItem", "rect": [56, 100, 400, 20],
         "memo": ["末项 [Items.\"ITEM\"] [Items.\"ORDER_NO\"]"], "font": {"name": "宋体", "size": 10}}
      ]
    }
  ]
})";

// A list of rows and their smallest and largest amounts.
constexpr const char* kListTemplate = R"({
  "format": "nqreport-template",
  "version": 24,
  "pages": [
    {
      "paper": [9, 2100, 2970],
      "margins": [36, 36, 36, 36],
      "objects": [
        {"type": "band", "name": "Rows", "rect": [0, 40, 722, 20], "frameTyp": 5,
         "formatString": "nqRows"},
        {"type": "text", "name": "Row", "rect": [36, 40, 600, 20],
         "memo": ["[Rows.\"CODE\"] [Rows.\"ID\"] [Rows.\"AMOUNT\"]"], "font": {"name": "宋体", "size": 10}},
        {"type": "band", "name": "Summary", "rect": [0, 100, 722, 20], "frameTyp": 1},
        {"type": "text", "name": "Range", "rect": [36, 100, 600, 20],
         "memo": ["[MIN([Rows.\"AMOUNT\"])] [MAX([Rows.\"AMOUNT\"])]"], "font": {"name": "宋体", "size": 10}}
      ]
    }
  ]
})";

// Two sub-reports side by side, each printing the orders with their items and the last
// item of each order, one in rows of 20 and one in rows of 30.
constexpr const char* kSideBySideTemplate = R"({
  "format": "nqreport-template",
  "version": 24,
  "pages": [
    {
      "paper": [9, 2100, 2970],
      "margins": [36, 36, 36, 36],
      "objects": [
        {"type": "band", "name": "Title", "rect": [0, 40, 722, 20], "frameTyp": 0},
        {"type": "subreport", "name": "SubNarrow", "rect": [36, 40, 300, 20], "subPageIndex": 1},
        {"type": "subreport", "name": "SubTall", "rect": [386, 40, 300, 20], "subPageIndex": 2}
      ]
    },
    {
      "paper": [9, 2100, 2970],
      "margins": [36, 36, 36, 36],
      "objects": [
        {"type": "band", "name": "NOrders", "rect": [0, 40, 722, 20], "frameTyp": 5,
         "formatString": "nqOrders"},
        {"type": "text", "name": "NOrder", "rect": [36, 40, 300, 20], "memo": ["[Orders.\"NO\"]"]},
        {"type": "band", "name": "NItems", "rect": [0, 70, 722, 20], "frameTyp": 8,
         "formatString": "nqItems"},
        {"type": "text", "name": "NItem", "rect": [36, 70, 300, 20], "memo": ["[Items.\"ITEM\"]"]},
        {"type": "band", "name": "NLast", "rect": [0, 100, 722, 20], "frameTyp": 9},
        {"type": "text", "name": "NLastItem", "rect": [36, 100, 300, 20],
         "memo": ["[Items.\"ITEM\"]"]}
      ]
    },
    {
      "paper": [9, 2100, 2970],
      "margins": [36, 36, 36, 36],
      "objects": [
        {"type": "band", "name": "TOrders", "rect": [0, 40, 722, 30], "frameTyp": 5,
         "formatString": "nqOrders"},
        {"type": "text", "name": "TOrder", "rect": [36, 40, 300, 30], "memo": ["[Orders.\"NO\"]"]},
        {"type": "band", "name": "TItems", "rect": [0, 80, 722, 30], "frameTyp": 8,
         "formatString": "nqItems"},
        {"type": "text", "name": "TItem", "rect": [36, 80, 300, 30], "memo": ["[Items.\"ITEM\"]"]},
        {"type": "band", "name": "TLast", "rect": [0, 120, 722, 30], "frameTyp": 9},
        {"type": "text", "name": "TLastItem", "rect": [36, 120, 300, 30],
         "memo": ["[Items.\"ITEM\"]"]}
      ]
    }
  ]
})";

// Every test works in its own scratch folder, and the engine state is reset before and after it so
// that no test sees another's leftovers.
class BuildData : public ::testing::Test {
protected:
    void SetUp() override { nq::resetEngineState(); }
    void TearDown() override { nq::resetEngineState(); }

    std::string write(const std::string& name, const std::string& content)
    {
        // Returns the full path of the written file, which the tests put into the build options.
        return folder_.write(name, content);
    }

    // Builds and gives back "NAME:TEXT" for every printed object, in page order.
    std::vector<std::string> build(BuildOptions options, BuildResult& result)
    {
        // The prepared file always goes to out.nqp in the scratch folder, whatever the caller set.
        // The report is then built, loaded back and dumped.
        options.preparedFile = (folder_.path() / "out.nqp").string();
        result = buildReport(options, nullptr);
        nq::TnqReport report;
        nq::LoadPrepared(report, options.preparedFile);
        const Json dump = dumpPreparedPages(nq::preparedPages(report), report.PrinterName);
        std::vector<std::string> printed;
        // The lines of each object's expanded text are joined with no separator.
        for (const Json& page : dump.find("Pages")->asArray("Pages")) {
            for (const Json& object : page.find("Objects")->asArray("Objects")) {
                std::string text;
                for (const Json& line : object.find("ExpandedText")->asArray("ExpandedText"))
                    text += line.asString("line");
                std::erase(text, '\x01'); // the paragraph mark of wrapped lines
                printed.push_back(object.find("Name")->asString("Name") + ":" + text);
            }
        }
        return printed;
    }

private:
    ScratchFolder folder_{"nq-build-data"};
};

} // namespace

TEST_F(BuildData, ALinkedDetailEndsOnItsMastersLastRow)
{
    // The items of the orders are interleaved; the table's last row is order 003's.
    BuildOptions options;
    options.templatePath = write("orders.json", kMasterDetailTemplate);
    // Row 2 of this file is the one whose customer name holds a character that later prints as
    // "?".
    const std::string orders = write("orders.csv", "ORDER_NO,CUSTOMER\n"
                                                   "001,东城零售\n"
                                                   "002,西城\xF0\x9F\x98\x80\n"
                                                   "003,南站便利\n");
    // Items of orders 001 and 002 are interleaved. The quoted "1,000" must print as 1000, its
    // grouping comma dropped.
    options.data = {{"Orders", orders},
                    {"Items", write("items.csv", "ORDER_NO,ITEM,QTY\n"
                                                 "001,中华,2\n"
                                                 "002,玉溪,\"1,000\"\n"
                                                 "001,云烟,5\n"
                                                 "002,利群,1\n"
                                                 "003,白沙,6\n")}};
    // Links Items.ORDER_NO to Orders.ORDER_NO, so each item band prints only the current order's
    // items: order 001 gets its two items even though an item of 002 lies between them.
    options.links = {{{"Items", "ORDER_NO"}, {"Orders", "ORDER_NO"}}};
    BuildResult result;
    const std::vector<std::string> printed = build(options, result);
    EXPECT_TRUE(result.completed);
    EXPECT_TRUE(result.messages.empty());
    // Each footer shows the last item of its own order, e.g. the one for 001 shows the second 001
    // item rather than the table's last row.
    EXPECT_EQ(printed, (std::vector<std::string>{
                           "Order:001 东城零售",
                           "Item:中华 2",
                           "Item:云烟 5",
                           "LastItem:末项 云烟 001",
                           "Order:002 西城?",
                           "Item:玉溪 1000",
                           "Item:利群 1",
                           "LastItem:末项 利群 002",
                           "Order:003 南站便利",
                           "Item:白沙 6",
                           "LastItem:末项 白沙 003",
                       }));

    // The emoji of a customer's name: the build went on, and the user is told where.
    ASSERT_EQ(result.warnings.size(), 1u);
    const std::string& warning = result.warnings[0];
    // The warning must begin with the CSV path and the position. Row 3 counts the header line as
    // row 1, and rfind at 0 tests for the prefix.
    EXPECT_EQ(warning.rfind(orders + ": row 3, column 2 (CUSTOMER): ", 0), 0u) << warning;
    // The warning also quotes the "?" that was printed in place of the character.
    EXPECT_NE(warning.find("\"?\""), std::string::npos) << warning;
}

TEST_F(BuildData, CodesAndIdNumbersPrintAsWrittenAndGroupedAmountsCompareAsNumbers)
{
    BuildOptions options;
    options.templatePath = write("list.json", kListTemplate);
    // Codes keep their leading zeros and the 18-digit IDs print whole. Amounts with grouping
    // commas are read as numbers.
    options.data = {{"Rows", write("rows.csv", "CODE,ID,AMOUNT\n"
                                               "007,110101199003075123,\"9,500\"\n"
                                               "010,110101199003075124,\"10,000\"\n"
                                               "123,110101199003075131,\"1,234.50\"\n")}};
    BuildResult result;
    const std::vector<std::string> printed = build(options, result);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_TRUE(result.warnings.empty());
    // As text, "9,500" would be the largest amount and "1,234.50" the smallest. As numbers the
    // range is 1234.5 to 10000, and the trailing zero of 1234.50 is dropped.
    EXPECT_EQ(printed, (std::vector<std::string>{
                           "Row:007 110101199003075123 9500",
                           "Row:010 110101199003075124 10000",
                           "Row:123 110101199003075131 1234.5",
                           "Range:1234.5 10000",
                       }));
}

// Both sub-reports walk the same orders and linked items; each stops for a new page at
// a different record and goes on from its own, its items and last items those of its
// own order.
TEST_F(BuildData, SideBySideSubReportsOverTheSameTablesEachKeepTheirPlace)
{
    std::string orders = "NO\n";
    std::string items = "NO,ITEM\n";
    std::vector<std::string> expected;
    // Twenty orders of three items each. The expected sequence per order is the order, its three
    // items and a last item showing item c: five lines per order, 100 in all.
    for (int order = 1; order <= 20; ++order) {
        const std::string no = std::to_string(order);
        orders += no + "\n";
        expected.push_back("Order:" + no);
        for (const char* item : {"a", "b", "c"}) {
            items += no + "," + no + item + "\n";
            expected.push_back("Item:" + no + item);
        }
        expected.push_back("LastItem:" + no + "c");
    }
    BuildOptions options;
    options.templatePath = write("side.json", kSideBySideTemplate);
    options.data = {{"Orders", write("orders.csv", orders)}, {"Items", write("items.csv", items)}};
    options.links = {{{"Items", "NO"}, {"Orders", "NO"}}};
    BuildResult result;
    const std::vector<std::string> printed = build(options, result);
    EXPECT_TRUE(result.messages.empty());
    // 100 rows of 30 take four pages; each sub-report's rows, in print order.
    EXPECT_EQ(result.pages, 4);
    // Each sub-report's object names start with N or T; dropping that letter, e.g. "NItem:1a" to
    // "Item:1a", lets both be compared with the one expected list.
    for (const char prefix : {'N', 'T'}) {
        SCOPED_TRACE(prefix);
        std::vector<std::string> own;
        for (const std::string& object : printed) {
            if (object[0] == prefix)
                own.push_back(object.substr(1));
        }
        EXPECT_EQ(own, expected);
    }
}
