// Totals and band placement as a clerk reads them: small reports built by nqreport build
// from a template and CSV data, read back with the prepared dump. Each case gives the
// page, name and text of every object printed.

#include "engine/core/engine_state.h"
#include "engine/model/report.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"
#include "platform/gbk_codec.h"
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

// An A4 page with margins of 36 holding the objects given (JSON objects, comma-separated).
std::string onePage(const std::string& objects, const std::string& report = {})
{
    // The report argument is spliced in right after the version and must end with a comma, as R"(
    // "twoPass": 1,)" does. Paper and margins are the same for every case.
    return R"({"format": "nqreport-template", "version": 24,)" + report +
           R"( "pages": [{"paper": [9, 2100, 2970], "margins": [36, 36, 36, 36], "objects": [)" +
           objects + "]}]}";
}

// A band spanning the page width of 722, with its band type written into frameTyp. An empty source
// leaves out formatString, and a negative flags value leaves out flags, so neither field is
// written.
std::string band(const char* name, int type, int top, int height, const char* source = "",
                 int flags = -1)
{
    std::string json = R"({"type": "band", "name": ")" + std::string(name) + R"(", "rect": [0, )" +
                       std::to_string(top) + ", 722, " + std::to_string(height) +
                       R"(], "frameTyp": )" + std::to_string(type);
    // The source is inserted unescaped, so callers write the JSON escapes themselves, as the
    // region header's group condition does.
    if (*source)
        json += R"(, "formatString": ")" + std::string(source) + "\"";
    if (flags >= 0)
        json += R"(, "flags": )" + std::to_string(flags);
    return json + "}";
}

// A text object one line high; quotes in the text are escaped.
std::string text(const char* name, int top, const std::string& memo, int left = 36)
{
    // Only double quotes are escaped; a backslash goes through unchanged.
    std::string escaped;
    for (char c : memo) {
        if (c == '"')
            escaped += '\\';
        escaped += c;
    }
    // Every text object is 600 wide and 20 high, placed at the given left and top.
    return R"({"type": "text", "name": ")" + std::string(name) + R"(", "rect": [)" +
           std::to_string(left) + ", " + std::to_string(top) + R"(, 600, 20], "memo": [")" +
           escaped + R"("], "font": {"name": "宋体", "size": 10}})";
}

// Band types as the template stores them.
enum : int {
    kTitle = 0,
    kPageFooter = 3,
    kMasterData = 5,
    kMasterFooter = 6,
    kDetailData = 8,
    kDetailFooter = 9,
    kGroupHeader = 16,
    kGroupFooter = 17,
    kSummary = 1,
};

// Five sales in two regions: 华东 has -4 and -9 (sum -13), 华南 has 30, 12 and 6 (sum 48), and all
// five sum to 35.
const std::string kSales = "REGION,CUSTOMER,AMOUNT\n"
                           "华东,甲店,-4\n"
                           "华东,甲店,-9\n"
                           "华南,乙店,30\n"
                           "华南,乙店,12\n"
                           "华南,丙店,6\n";

// Regions with their totals over the sales, and the report's totals.
std::string regionsTemplate(const std::string& footer, const std::string& summary,
                            const std::string& pageFooter = {})
{
    // Group header at 40, data rows at 70, group footer at 100 and summary at 130, with Amount
    // indented to left 56. The header's condition is already JSON-escaped because band() passes
    // its source through unchanged.
    std::string objects = band("RegionHeader", kGroupHeader, 40, 20, "[Sales.\\\"REGION\\\"]") +
                          "," + text("Region", 40, "[Sales.\"REGION\"]") + "," +
                          band("SalesRows", kMasterData, 70, 20, "nqSales") + "," +
                          text("Amount", 70, "[Sales.\"AMOUNT\"]", 56) + "," +
                          band("RegionFooter", kGroupFooter, 100, 20) + "," +
                          text("RegionTotal", 100, footer) + "," +
                          band("Summary", kSummary, 130, 20) + "," + text("Total", 130, summary);
    // The page footer at 1000 is added only when a page total is asked for, so the other region
    // cases print none.
    if (!pageFooter.empty())
        objects += "," + band("PageFooter", kPageFooter, 1000, 24) + "," +
                   text("PageTotal", 1002, pageFooter);
    return onePage(objects);
}

// One parametrized case holds a template, CSV tables loaded under their names, and links between
// tables. It also holds either the lines expected in print or, for a failing run, the start of its
// message.
struct ReportCase {
    const char* what;
    std::string templateJson;
    std::vector<std::pair<std::string, std::string>> tables; // name, CSV text
    // Each link is given as two (table, field) pairs, as Items.ORDER_NO with Orders.ORDER_NO
    // below.
    std::vector<BuildOptions::Link> links;
    std::vector<std::string> printed; // "page Name:text" of every object
    std::string message = {};         // the start of the run's message, if it fails
};

// Google Test finds this overload by argument lookup. When naming a failing parameter, it prints
// only the case's description instead of the struct's bytes.
void PrintTo(const ReportCase& c, std::ostream* out)
{
    *out << c.what;
}

// Worked numbers for kSales: the averages are -13 / 2 = -6.5 for 华东, 48 / 3 = 16 for 华南 and 35 / 5
// = 7 overall, while the page footer sums all five to 35. The extremes are -4 and -9 for 华东, 30
// and 6 for 华南, and 30 and -9 overall, so a maximum of negative amounts stays negative.
std::vector<ReportCase> reportCases()
{
    // With a header row and no records, only the summary prints, and each aggregate after its
    // label prints as nothing, the count included. The linked orders give 2 orders, 3 items and 2
    // + 5 + 3 = 10 pieces. In two passes the first page totals 1 to 9, which is 45, and can
    // already read 1/2. The source "2" yields two 1000-high records, one per page. Summing
    // CUSTOMER names fails and prints nothing.
    return {
        {"averages of each group and of the whole, under a page footer's page total",
         regionsTemplate("[AVG([Sales.\"AMOUNT\"])]", "[AVG([Sales.\"AMOUNT\"])]",
                         "[SUM([Sales.\"AMOUNT\"])]"),
         {{"Sales", kSales}},
         {},
         {"0 Region:华东", "0 Amount:-4", "0 Amount:-9", "0 RegionTotal:-6.5", "0 Region:华南",
          "0 Amount:30", "0 Amount:12", "0 Amount:6", "0 RegionTotal:16", "0 Total:7",
          "0 PageTotal:35"}},
        {"a maximum of negative amounts, a minimum of positive ones",
         regionsTemplate("[MAX([Sales.\"AMOUNT\"])] [MIN([Sales.\"AMOUNT\"])]",
                         "[MAX([Sales.\"AMOUNT\"])] [MIN([Sales.\"AMOUNT\"])]"),
         {{"Sales", kSales}},
         {},
         {"0 Region:华东", "0 Amount:-4", "0 Amount:-9", "0 RegionTotal:-4 -9", "0 Region:华南",
          "0 Amount:30", "0 Amount:12", "0 Amount:6", "0 RegionTotal:30 6", "0 Total:30 -9"}},
        {"no records: no smallest, largest or average amount",
         regionsTemplate("[SUM([Sales.\"AMOUNT\"])]",
                         "最小[MIN([Sales.\"AMOUNT\"])] 最大[MAX([Sales.\"AMOUNT\"])] "
                         "平均[AVG([Sales.\"AMOUNT\"])] 笔数[COUNT(SalesRows)]"),
         {{"Sales", "REGION,CUSTOMER,AMOUNT\n"}},
         {},
         {"0 Total:最小 最大 平均 笔数"}},
        {"one footer counting the orders and totalling their items",
         onePage(band("Orders", kMasterData, 40, 20, "nqOrders") + "," +
                 text("Order", 40, "[Orders.\"ORDER_NO\"]") + "," +
                 band("Items", kDetailData, 70, 20, "nqItems") + "," +
                 text("Item", 70, "[Items.\"QTY\"]", 56) + "," +
                 band("OrdersFooter", kMasterFooter, 100, 20) + "," +
                 text("Count", 100,
                      "[COUNT(Orders)] 张 [COUNT(Items)] 行 [SUM([Items.\"QTY\"], Items)] 件")),
         {{"Orders", "ORDER_NO\n1\n2\n"}, {"Items", "ORDER_NO,QTY\n1,2\n1,5\n2,3\n"}},
         {{{"Items", "ORDER_NO"}, {"Orders", "ORDER_NO"}}},
         {"0 Order:1", "0 Item:2", "0 Item:5", "0 Order:2", "0 Item:3", "0 Count:2 张 3 行 10 件"}},
        {"two passes: the first page's footer totals its own rows only",
         onePage(band("Rows", kMasterData, 40, 100, "nqSales") + "," +
                     text("Amount", 40, "[Sales.\"AMOUNT\"]") + "," +
                     // On the first page only: the last page's rows stay in its total.
                     band("PageFooter", kPageFooter, 1000, 24, "", 16) + "," +
                     text("PageTotal", 1002, "[SUM([Sales.\"AMOUNT\"])] [PAGE#]/[TOTALPAGES]"),
                 R"( "twoPass": 1,)"),
         {{"Sales", "AMOUNT\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n"}},
         {},
         // Rows of 100 from 36 down to the footer at 1011: nine on the first page.
         {"0 Amount:1", "0 Amount:2", "0 Amount:3", "0 Amount:4", "0 Amount:5", "0 Amount:6",
          "0 Amount:7", "0 Amount:8", "0 Amount:9", "0 PageTotal:45 1/2", "1 Amount:10",
          "1 Amount:11", "1 Amount:12"}},
        {"a band taller than the page starts on the first page",
         onePage(band("Sheets", kMasterData, 40, 1000, "2") + "," + text("Sheet", 40, "[LINE#]")),
         {},
         {},
         {"0 Sheet:1", "1 Sheet:2"}},
        {"a sum over names stops the run naming the object and the data band",
         regionsTemplate("[SUM([Sales.\"AMOUNT\"])]", "[SUM([Sales.\"CUSTOMER\"])]"),
         {{"Sales", kSales}},
         {},
         {},
         "计算时发生错误\r[SUM([Sales.\"CUSTOMER\"])]\r\r报表: nqReport1\r对象: Total\r\r"
         "SUM([Sales.\"CUSTOMER\"]) over SalesRows: "},
    };
}

// Serves both the parametrized cases and the split-text test. Engine state is reset before and
// after each test, so no case sees another's state, and files go into a scratch folder that is
// removed with the fixture.
class ReportTotals : public ::testing::TestWithParam<ReportCase> {
protected:
    void SetUp() override { nq::resetEngineState(); }
    void TearDown() override { nq::resetEngineState(); }

    std::string write(const std::string& name, const std::string& content)
    {
        return folder_.write(name, content);
    }

    // Builds the case; the prepared dump of what it wrote.
    Json buildAndDump(const ReportCase& c, BuildResult& result)
    {
        // The template and each table are written as files, and each table is registered under its
        // name with its CSV path.
        BuildOptions options;
        options.templatePath = write("report.json", c.templateJson);
        for (const auto& [name, csv] : c.tables)
            options.data.emplace_back(name, write(name + ".csv", csv));
        options.links = c.links;
        options.preparedFile = (folder_.path() / "out.nqp").string();
        result = buildReport(options, nullptr);
        nq::TnqReport report;
        // A run that failed writes no prepared report: its dump has no page.
        if (!result.messages.empty()) {
            EXPECT_FALSE(std::filesystem::exists(options.preparedFile));
            return dumpPreparedPages(nq::preparedPages(report), report.PrinterName);
        }
        // The prepared file written by the run is loaded back, so the dump shows what was stored
        // on disk.
        nq::LoadPrepared(report, options.preparedFile);
        return dumpPreparedPages(nq::preparedPages(report), report.PrinterName);
    }

    // Builds the case and gives back "page Name:text" of every printed object.
    std::vector<std::string> build(const ReportCase& c, BuildResult& result)
    {
        const Json dump = buildAndDump(c, result);
        std::vector<std::string> printed;
        // Pages are numbered from 0 in the printed lines, and an object's text lines are joined
        // without separators.
        const Json::Array& pages = dump.find("Pages")->asArray("Pages");
        for (size_t page = 0; page < pages.size(); ++page) {
            for (const Json& object : pages[page].find("Objects")->asArray("Objects")) {
                std::string text;
                for (const Json& line : object.find("ExpandedText")->asArray("ExpandedText"))
                    text += line.asString("line");
                // Every \x01 byte is dropped from the expanded text, so the expected strings never
                // need to carry it.
                std::erase(text, '\x01');
                printed.push_back(std::to_string(page) + " " +
                                  object.find("Name")->asString("Name") + ":" + text);
            }
        }
        return printed;
    }

private:
    ScratchFolder folder_{"nq-report-totals"};
};

} // namespace

TEST_P(ReportTotals, PrintsAsAClerkExpects)
{
    const ReportCase& c = GetParam();
    BuildResult result;
    const std::vector<std::string> printed = build(c, result);
    EXPECT_EQ(printed, c.printed);
    if (c.message.empty()) {
        // The streamed message is evaluated only when this check fails, which is exactly when a
        // message exists to print.
        EXPECT_TRUE(result.messages.empty()) << result.messages[0];
    } else {
        ASSERT_EQ(result.messages.size(), 1u);
        // The message is converted from GBK to UTF-8. rfind(..., 0) == 0 checks only that it
        // starts with the expected text, so the detail that follows may vary.
        EXPECT_EQ(platform::gbkToUtf8(result.messages[0]).rfind(c.message, 0), 0u)
            << platform::gbkToUtf8(result.messages[0]);
        EXPECT_EQ(result.pages, 0); // nothing of the failed run is kept
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportTotals, ::testing::ValuesIn(reportCases()));

TEST_F(ReportTotals, WhatLiesBelowASplitTextFollowsItsLastSlice)
{
    // Builds the 150 memo lines "第 1 条" to "第 150 条" joined by "\", \"", which turns them into one
    // JSON array of strings, far more than one page holds.
    std::string lines;
    for (int i = 1; i <= 150; ++i)
        lines += std::string(i > 1 ? "\", \"" : "") + "第 " + std::to_string(i) + " 条";
    ReportCase c;
    // The text starts at 40 and is 20 high, so the signature at 68 sits 8 below it; the End footer
    // at 120 holds the closing line.
    c.templateJson =
        onePage(band("Body", kMasterData, 40, 60, "1", 1 | 8) + "," +
                R"({"type": "text", "name": "Text", "rect": [36, 40, 600, 20], "memo": [")" +
                lines + R"("], "font": {"name": "宋体", "size": 10}},)" +
                // 8 below the text in the template.
                text("Signature", 68, "经办人签字") + "," + band("End", kMasterFooter, 120, 20) +
                "," + text("Closing", 120, "完"));
    BuildResult result;
    const Json dump = buildAndDump(c, result);
    EXPECT_TRUE(result.messages.empty());
    // The 150 lines force the text to split over at least two pages.
    ASSERT_GE(result.pages, 2);
    const Json::Array& pages = dump.find("Pages")->asArray("Pages");
    const Json::Array& last = pages.back().find("Objects")->asArray("Objects");
    // Only the text's last slice, the signature and the closing share the last page.
    ASSERT_EQ(last.size(), 3u);
    auto field = [](const Json& object, const char* name) {
        return object.find(name)->asInteger(name);
    };
    EXPECT_EQ(last[0].find("Name")->asString("Name"), "Text");
    EXPECT_EQ(last[1].find("Name")->asString("Name"), "Signature");
    EXPECT_EQ(last[2].find("Name")->asString("Name"), "Closing");
    // The signature keeps its distance to the text's last slice, not its place in the
    // first; the footer follows the signature.
    EXPECT_EQ(field(last[1], "Top"), field(last[0], "Top") + field(last[0], "Height") + 8);
    // The closing follows directly after the signature's 20 of height.
    EXPECT_EQ(field(last[2], "Top"), field(last[1], "Top") + 20);
    // Every earlier page holds only slices of the text.
    for (size_t page = 0; page + 1 < pages.size(); ++page) {
        for (const Json& object : pages[page].find("Objects")->asArray("Objects"))
            EXPECT_EQ(object.find("Name")->asString("Name"), "Text") << "page " << page;
    }
}
