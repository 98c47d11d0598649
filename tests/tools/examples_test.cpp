// The example templates of examples/, built with their data by nqreport build and read
// back from the prepared report written: what prints on which page, totals, page N of
// M, group breaks, split text and page columns.

#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/model/report.h"
#include "engine/model/rich_view.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/page_objects.h"
#include "engine/prepared/prepared_report.h"
#include "platform/gbk_codec.h"
#include "platform/qt/qt_rich_text.h"
#include "tools/nqreport/build_command.h"
#include "tools/nqreport/prepared_commands.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace nqreport;

namespace {

// One object of a built page, texts in UTF-8.
struct Printed {
    // Zero-based index of the page the object was read from.
    int page = 0;
    std::string name;
    int32_t left = 0;
    int32_t top = 0;
    std::vector<std::string> lines; // the printed lines, without the slice marker
    // The lines joined with "|", e.g. {"a", "b"} gives "a|b"; no lines give an empty string.
    std::string text() const
    {
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i)
            joined += (i ? "|" : "") + lines[i];
        return joined;
    }
};

// One build's result, together with every object of the prepared report it wrote, in page order
// and then in the order of each page's stream.
struct Built {
    BuildResult result;
    bool written = false; // the prepared report was written
    std::vector<Printed> objects;

    // Every printed object with this name, in print order across the pages.
    std::vector<Printed> named(const std::string& name) const
    {
        std::vector<Printed> out;
        for (const Printed& p : objects) {
            if (p.name == name)
                out.push_back(p);
        }
        return out;
    }
    // The joined texts of the objects with this name, in print order.
    std::vector<std::string> texts(const std::string& name) const
    {
        std::vector<std::string> out;
        for (const Printed& p : named(name))
            out.push_back(p.text());
        return out;
    }
};

std::string exampleData(const std::string& file)
{
    return std::string(NQ_SOURCE_DIR) + "/examples/data/" + file;
}

class Examples : public ::testing::Test {
protected:
    // Engine-wide state is reset before and after each test, so nothing set by one build carries
    // into the next.
    void SetUp() override
    {
        nq::resetEngineState();
        directory_ =
            std::filesystem::temp_directory_path() / ("nq-examples-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(directory_);
        nq::resetEngineState();
    }

    // The compiled template of the example, or with `asJson` its text form.
    Built build(const std::string& example, std::vector<std::pair<std::string, std::string>> data,
                std::vector<BuildOptions::Link> links = {}, bool asJson = false)
    {
        BuildOptions options;
        // A compiled .nqf is read from the build tree, a .json from the source tree.
        options.templatePath = asJson
                                   ? std::string(NQ_SOURCE_DIR) + "/examples/" + example + ".json"
                                   : std::string(NQ_BINARY_DIR) + "/examples/" + example + ".nqf";
        options.data = std::move(data);
        options.links = std::move(links);
        // The answers come from the fixture's field, so a test sets them before calling build.
        options.answers = answers;
        // The prepared file is named after the example, so a second build of the same example
        // overwrites it; removeOutputs clears it in between.
        options.preparedFile = (directory_ / (example + ".nqp")).string();
        if (writePdf)
            options.pdfFile = pdfOf(example);
        Built built;
        built.result = buildReport(options, nullptr);
        // written comes from the file's existence, not from the result, so a run that fails
        // without writing is detected.
        built.written = std::filesystem::exists(options.preparedFile);

        // When nothing was written the report stays empty, so pages.Count() is 0 and must match
        // result.pages, which is 0 for a failed run.
        nq::TnqReport report;
        if (built.written)
            nq::LoadPrepared(report, options.preparedFile);
        nq::TnqEMFPages& pages = nq::preparedPages(report);
        EXPECT_EQ(pages.Count(), built.result.pages);
        for (int i = 0; i < pages.Count(); ++i) {
            // The reader walks the page's raw object stream, yielding one view per call to next
            // until atEnd.
            nq::PageObjectReader reader(pages[i].ObjectStream.data());
            while (!reader.atEnd()) {
                std::unique_ptr<nq::TnqView> view = reader.next();
                Printed p{i, view->Name, view->Left, view->Top, {}};
                // Wrapped lines carry the byte 1 as their paragraph mark; a line
                // of it alone marks the slice of a split text.
                if (auto* rich = dynamic_cast<nq::TnqRichView*>(view.get()))
                    p.lines.push_back(platform::gbkToUtf8(rich->RichEdit.plainText()));
                for (std::string line : view->Memo) {
                    std::erase(line, '\x01');
                    // A line that was only the slice marker is empty after the erase and is
                    // dropped, so slices carry only real text.
                    if (!line.empty())
                        p.lines.push_back(platform::gbkToUtf8(line));
                }
                built.objects.push_back(std::move(p));
            }
        }
        return built;
    }

    // Removes what an earlier build of the example wrote.
    void removeOutputs(const std::string& example)
    {
        // std::filesystem::remove returns false for a missing file without throwing, so calling
        // this before the first build is harmless.
        std::filesystem::remove(directory_ / (example + ".nqp"));
        std::filesystem::remove(directory_ / (example + ".pdf"));
    }

    std::string pdfOf(const std::string& example) const
    {
        return (directory_ / (example + ".pdf")).string();
    }

    bool writePdf = false;                     // build also writes the example's PDF
    std::vector<BuildOptions::Answer> answers; // for the dialog pages (GBK)

private:
    std::filesystem::path directory_;
};

// The page index of each object, in the same order.
std::vector<int> pagesOf(const std::vector<Printed>& printed)
{
    std::vector<int> pages;
    for (const Printed& p : printed)
        pages.push_back(p.page);
    return pages;
}

} // namespace

TEST_F(Examples, AListWithPageNOfMInTwoPasses)
{
    const Built built = build("list_report", {{"Products", exampleData("products.csv")}});
    EXPECT_TRUE(built.result.messages.empty());
    // Rows of 20 from 86 (margin 36 and the 50-unit header) down to 1011 (the bottom
    // margin and the 24-unit footer): 46 rows a page.
    ASSERT_EQ(built.result.pages, 3);
    EXPECT_EQ(built.texts("PageNo"),
              (std::vector<std::string>{"第 1 页 共 3 页", "第 2 页 共 3 页", "第 3 页 共 3 页"}));
    EXPECT_EQ(pagesOf(built.named("Title")), (std::vector<int>{0, 1, 2}));
    const std::vector<Printed> codes = built.named("Code");
    // All 120 rows print. Indices 0 to 45 fill page 0 from top 86 to 86 + 45 × 20 = 986, index 46
    // starts page 1 again at 86, and the last row, 119, falls on page 2 (46 + 46 + 28 rows).
    ASSERT_EQ(codes.size(), 120u);
    EXPECT_EQ(codes[0].text(), "P0001");
    EXPECT_EQ(codes[0].top, 86);
    EXPECT_EQ(codes[45].top, 86 + 45 * 20);
    EXPECT_EQ(codes[46].page, 1);
    EXPECT_EQ(codes[46].top, 86);
    EXPECT_EQ(codes[119].page, 2);
    // The No field counts rows, so the 120th object reads "120".
    EXPECT_EQ(built.named("No")[119].text(), "120");
    EXPECT_EQ(built.named("Price")[0].text(), "23.50");
    for (const Printed& foot : built.named("PageNo"))
        EXPECT_EQ(foot.top, 1011 + 2);
}

TEST_F(Examples, MasterAndDetailWithSubtotals)
{
    // The link joins each Items row to the Orders row with the same ORDER_NO.
    const Built built =
        build("master_detail",
              {{"Orders", exampleData("orders.csv")}, {"Items", exampleData("order_items.csv")}},
              {{{"Items", "ORDER_NO"}, {"Orders", "ORDER_NO"}}});
    EXPECT_TRUE(built.result.messages.empty());
    // Each object becomes "name:text", so order and content are checked together; e.g. order 1's
    // subtotal is 90 + 110 = 200.
    std::vector<std::string> sequence;
    for (const Printed& p : built.objects)
        sequence.push_back(p.name + ":" + p.text());
    EXPECT_EQ(sequence, (std::vector<std::string>{
                            "Title:订单明细",
                            "Order:订单 1  东城零售",
                            "ItemNo:1",
                            "Item:中华",
                            "ItemQty:2",
                            "ItemAmount:90",
                            "ItemNo:2",
                            "Item:云烟",
                            "ItemQty:5",
                            "ItemAmount:110",
                            "OrderTotal:小计 200",
                            "Order:订单 2  西城烟酒",
                            "ItemNo:1",
                            "Item:玉溪",
                            "ItemQty:3",
                            "ItemAmount:90",
                            "OrderTotal:小计 90",
                            // Order 3 has no items: it is left out.
                            "Order:订单 4  北区超市",
                            "ItemNo:1",
                            "Item:利群",
                            "ItemQty:1",
                            "ItemAmount:18",
                            "ItemNo:2",
                            "Item:南京",
                            "ItemQty:4",
                            "ItemAmount:100",
                            "ItemNo:3",
                            "Item:白沙",
                            "ItemQty:6",
                            "ItemAmount:72",
                            "OrderTotal:小计 190",
                            "OrderCount:共 3 张订单",
                        }));
}

TEST_F(Examples, GroupsWithTheirSumsAndAGrandTotal)
{
    const Built built = build("grouped", {{"Sales", exampleData("sales.csv")}});
    EXPECT_TRUE(built.result.messages.empty());
    // Texts only, in print order. The group sums add up: 120 + 80 + 50 = 250, 200 + 10 + 70 = 280,
    // and 250 + 280 + 300 = 830.
    std::vector<std::string> sequence;
    for (const Printed& p : built.objects)
        sequence.push_back(p.text());
    EXPECT_EQ(
        sequence,
        (std::vector<std::string>{
            "分区销售汇总",  "地区: 华东", "甲店", "120", "甲店",          "80",       "乙店", "50",
            "华东 合计 250", "地区: 华南", "丙店", "200", "丙店",          "10",       "丁店", "70",
            "华南 合计 280", "地区: 华北", "戊店", "300", "华北 合计 300", "总计 830",
        }));
}

TEST_F(Examples, ATallTextSplitsOverPages)
{
    const Built built = build("long_text", {});
    EXPECT_TRUE(built.result.messages.empty());
    // Each slice of the split Text object is printed as a separate object named Text.
    const std::vector<Printed> slices = built.named("Text");
    ASSERT_GE(slices.size(), 2u);
    std::vector<std::string> lines;
    for (size_t i = 0; i < slices.size(); ++i) {
        EXPECT_EQ(slices[i].page, int(i)); // one slice a page
        if (i > 0) {
            EXPECT_EQ(slices[i].top, 36); // continued at the top margin
        }
        lines.insert(lines.end(), slices[i].lines.begin(), slices[i].lines.end());
    }
    ASSERT_EQ(lines.size(), 150u); // every line once, in order
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind("第 " + std::to_string(i + 1) + " 条", 0), 0u) << lines[i];
    // Closing prints once, on the last page, and PageNo once per page.
    const std::vector<Printed> closing = built.named("Closing");
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].page, built.result.pages - 1);
    EXPECT_EQ(built.named("PageNo").size(), size_t(built.result.pages));
}

TEST_F(Examples, RichTextWithValuesSplitsOverPages)
{
    // The Qt engine is installed for this build only; the previous engine is restored after it, so
    // other tests keep theirs.
    platform::QtRichTextEngine engine;
    platform::RichTextEngine* previous = platform::installRichTextEngine(&engine);
    const Built built = build("rich_text", {{"Orders", exampleData("orders.csv")}});
    platform::installRichTextEngine(previous);
    EXPECT_TRUE(built.result.messages.empty());
    const std::vector<Printed> slices = built.named("Rules");
    ASSERT_GE(slices.size(), 3u);
    // Each order's rules: its own values, every article once and in order, the slices
    // on consecutive pages.
    std::vector<std::string> orders(1);
    // A slice that begins with the rules' heading starts a new order's text. The first slice fills
    // the entry that orders(1) already made, hence the i > 0 check.
    for (size_t i = 0; i < slices.size(); ++i) {
        ASSERT_EQ(slices[i].lines.size(), 1u);
        const std::string& text = slices[i].lines[0];
        if (i > 0 && text.rfind("卷烟调拨须知", 0) == 0)
            orders.emplace_back();
        orders.back() += text + "\n";
        if (i > 0) {
            EXPECT_LE(slices[i].page - slices[i - 1].page, 1);
        }
    }
    // One rules text per row of orders.csv.
    ASSERT_EQ(orders.size(), 4u);
    const char* customers[] = {"东城零售", "西城烟酒", "南站便利", "北区超市"};
    // Each order must show its own number and customer. Articles 1 to 40 must then appear at
    // rising positions: at = found + 1 makes each search start after the last match.
    for (size_t o = 0; o < orders.size(); ++o) {
        EXPECT_NE(orders[o].find("本单据编号为 " + std::to_string(o + 1) + "，"),
                  std::string::npos);
        EXPECT_NE(orders[o].find(customers[o]), std::string::npos);
        size_t at = 0;
        for (int n = 1; n <= 40; ++n) {
            const size_t found = orders[o].find("第 " + std::to_string(n) + " 条", at);
            ASSERT_NE(found, std::string::npos) << o << " " << n;
            at = found + 1;
        }
        // "第 1 条" may appear only once in an order, so no article is repeated across a slice
        // boundary. The space after the 1 keeps "第 10 条" from matching.
        EXPECT_EQ(orders[o].find("第 1 条", orders[o].find("第 1 条") + 1), std::string::npos);
        EXPECT_NE(orders[o].find("—— 完 ——"), std::string::npos);
    }
}

TEST_F(Examples, PageColumnsFillLeftToRight)
{
    const Built built = build("columns", {{"Names", exampleData("names.csv")}});
    EXPECT_TRUE(built.result.messages.empty());
    EXPECT_EQ(built.result.pages, 1);
    // Columns are (722 - 36 - 2 × 12) div 3 = 220 wide; 45 rows fit under the column
    // header at 94 above the 22-unit column footer.
    const std::vector<Printed> numbers = built.named("No");
    ASSERT_EQ(numbers.size(), 100u);
    // The column step is 232: the 220 width plus the 12 gap.
    const int32_t lefts[] = {36, 36 + 232, 36 + 2 * 232};
    for (size_t i = 0; i < numbers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(numbers[i].text(), std::to_string(i + 1));
        // i / 45 picks the column and i % 45 the row, e.g. i = 44 sits at top 94 + 880 = 974 in
        // column 0, and i = 45 at top 94 in column 1, left 268.
        EXPECT_EQ(numbers[i].left, lefts[i / 45]);
        EXPECT_EQ(numbers[i].top, 94 + 20 * int32_t(i % 45));
    }
    // The column header and the column footer print once per column, three times each.
    EXPECT_EQ(built.named("HeadNo").size(), 3u);
    EXPECT_EQ(built.named("ColumnEnd").size(), 3u);
}

TEST_F(Examples, BadDataIsRefusedBeforeTheRun)
{
    BuildOptions options;
    options.templatePath = std::string(NQ_BINARY_DIR) + "/examples/list_report.nqf";
    // A data file that cannot be read throws nq::Error.
    options.data = {{"Products", exampleData("no-such-file.csv")}};
    EXPECT_THROW(buildReport(options, nullptr), nq::Error);
    options.data = {};
    // With no data at all, a link naming tables throws as well.
    options.links = {{{"Items", "ORDER_NO"}, {"Orders", "ORDER_NO"}}};
    EXPECT_THROW(buildReport(options, nullptr), nq::Error);
}

TEST_F(Examples, AnErrorOfTheRunComesBackAsTheReportShowsIt)
{
    // The orders table has none of the list's fields.
    const Built built = build("list_report", {{"Products", exampleData("orders.csv")}});
    ASSERT_EQ(built.result.messages.size(), 1u);
    // Run messages are GBK; the checks look for the error heading, the report name and the object
    // that failed.
    const std::string message = platform::gbkToUtf8(built.result.messages[0]);
    EXPECT_EQ(message.rfind("计算时发生错误", 0), 0u) << message;
    EXPECT_NE(message.find("报表: nqReport1"), std::string::npos) << message;
    EXPECT_NE(message.find("对象: Code"), std::string::npos) << message;
    EXPECT_EQ(built.result.pages, 0);
    // A failed run is not a report: no prepared report is written as if it succeeded.
    EXPECT_FALSE(built.written);
}

TEST_F(Examples, AJsonTemplateBuildsAsItsCompiledForm)
{
    // The same example built from its compiled and its JSON form must print the same objects, in
    // the same order, with the same names, tops and texts.
    const Built compiled = build("grouped", {{"Sales", exampleData("sales.csv")}});
    const Built text = build("grouped", {{"Sales", exampleData("sales.csv")}}, {}, true);
    ASSERT_EQ(text.objects.size(), compiled.objects.size());
    for (size_t i = 0; i < text.objects.size(); ++i) {
        EXPECT_EQ(text.objects[i].name, compiled.objects[i].name);
        EXPECT_EQ(text.objects[i].top, compiled.objects[i].top);
        EXPECT_EQ(text.objects[i].text(), compiled.objects[i].text());
    }
}

TEST_F(Examples, AnOrderWithItsLinesAndPaymentsSideBySide)
{
    // Two sub-reports side by side: the order's three lines and its 60 payments.
    const Built built = build("order_payments", {{"Lines", exampleData("order_lines.csv")},
                                                 {"Payments", exampleData("payments.csv")}});
    EXPECT_TRUE(built.result.messages.empty());
    ASSERT_EQ(built.result.pages, 2);
    // Both lists start under their captions, each at its sub-report object's left edge.
    const std::vector<Printed> items = built.named("LineItem");
    EXPECT_EQ(built.texts("LineItem"),
              (std::vector<std::string>{"中华(软)", "云烟(紫)", "玉溪(软)"}));
    EXPECT_EQ(pagesOf(items), (std::vector<int>{0, 0, 0}));
    const std::vector<Printed> numbers = built.named("PayNo");
    ASSERT_EQ(numbers.size(), 60u);
    EXPECT_EQ(built.named("LinesHead").size(), 0u);
    // Both captions share one top, the start of the side-by-side area.
    EXPECT_EQ(built.named("LHItem")[0].top, built.named("PHNo")[0].top);
    EXPECT_EQ(items[0].left, 36);
    EXPECT_EQ(numbers[0].left, 386);
    EXPECT_EQ(numbers[0].top, items[0].top);
    // The payments are in order, so onFirst, the number on page 0, is also the index of the first
    // payment on page 1.
    int onFirst = 0;
    for (size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(numbers[i].text(), std::to_string(i + 1));
        onFirst += numbers[i].page == 0;
    }
    EXPECT_GT(onFirst, 30);
    EXPECT_EQ(numbers[size_t(onFirst)].page, 1);
    EXPECT_EQ(built.texts("LinesTotal"), (std::vector<std::string>{"货品合计 12,700.00"}));
    EXPECT_EQ(built.texts("PaymentsTotal"), (std::vector<std::string>{"共 60 期  合计 12,700.00"}));
    // What follows the two lists lies below the longer one, on its last page.
    const Printed total = built.named("PaymentsTotal")[0];
    const std::vector<Printed> signature = built.named("Signature");
    ASSERT_EQ(signature.size(), 1u);
    EXPECT_EQ(signature[0].page, 1);
    // Signature must lie at least 20 units below the payments total.
    EXPECT_GE(signature[0].top, total.top + 20);
    EXPECT_EQ(built.texts("PageNo"),
              (std::vector<std::string>{"第 1 页 共 2 页", "第 2 页 共 2 页"}));
}

namespace {

// "12,345.00" for 12345.
std::string money(long value)
{
    // Puts a comma every three digits from the right, e.g. 1234567: at = 4 gives "1234,567", at =
    // 1 gives "1,234,567". Three digits or fewer get no comma.
    std::string digits = std::to_string(value);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(size_t(at), ",");
    return digits + ".00";
}

std::string pdfText(const std::string& pdf, int page)
{
    // pdftotext with -layout extracts the single 1-based page given by -f and -l, and "-" writes
    // the text to stdout, read here through popen. The path is single-quoted for the shell. If
    // popen fails the result is empty.
    const std::string command = "pdftotext -layout -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " '" + pdf + "' -";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

} // namespace

TEST_F(Examples, SalesByRegionDownAndMonthAcrossOnTwoSheets)
{
    // The figures the report must show, from its data.
    std::vector<std::string> regions;
    std::map<std::string, long> byRegion;
    std::map<int, long> byMonth;
    long all = 0;
    {
        // The expected figures are recomputed from the CSV: the header line is skipped, then each
        // row gives region, month and amount. A region is added when it differs from the previous
        // row's, so regions keep their order in the file.
        std::ifstream in(exampleData("region_sales.csv"));
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::stringstream fields(line);
            std::string region, month, amount;
            std::getline(fields, region, ',');
            std::getline(fields, month, ',');
            std::getline(fields, amount, ',');
            if (regions.empty() || regions.back() != region)
                regions.push_back(region);
            byRegion[region] += std::stol(amount);
            byMonth[std::stoi(month)] += std::stol(amount);
            all += std::stol(amount);
        }
    }
    // The data must cover all twelve months, or the column checks below would not mean anything.
    ASSERT_EQ(byMonth.size(), 12u);

    // The PDF is written too, so that pdfText can read both sheets.
    writePdf = true;
    const Built built = build("crosstab",
                              {{"Regions", exampleData("regions.csv")},
                               {"Months", exampleData("months.csv")},
                               {"Sales", exampleData("region_sales.csv")}},
                              {{{"Sales", "REGION"}, {"Regions", "REGION"}}});
    EXPECT_TRUE(built.result.messages.empty());
    ASSERT_EQ(built.result.pages, 2);

    // Months 1 to 8 fit on the first sheet; 9 to 12 and the row totals follow on the
    // second, after the region column repeated, each row at the height it has on the first.
    std::vector<std::string> months;
    for (int m = 1; m <= 12; ++m)
        months.push_back(std::to_string(m) + "月");
    EXPECT_EQ(built.texts("HeadMonth"), months);
    const std::vector<Printed> heads = built.named("HeadMonth");
    // Months 1 to 8 (indices 0 to 7) head page 0 and the rest page 1. The equal lefts show that
    // month 9 starts where month 1 did.
    for (int m = 0; m < 12; ++m)
        EXPECT_EQ(heads[size_t(m)].page, m < 8 ? 0 : 1) << m;
    EXPECT_EQ(heads[8].left, heads[0].left);
    // The prepared report lists each sheet's objects in turn.
    const std::vector<Printed> names = built.named("Region");
    ASSERT_EQ(names.size(), 2 * regions.size());
    const size_t n = regions.size();
    for (size_t r = 0; r < n; ++r) {
        EXPECT_EQ(names[r].text(), regions[r]);
        EXPECT_EQ(names[n + r].text(), regions[r]);
        EXPECT_EQ(names[r].page, 0);
        EXPECT_EQ(names[n + r].page, 1);
        EXPECT_EQ(names[n + r].top, names[r].top);
    }
    std::vector<std::string> regionTotals, monthTotals;
    for (const std::string& region : regions)
        regionTotals.push_back(money(byRegion[region]));
    // byMonth is a std::map, so it yields months 1 to 12 in ascending order, the order of the
    // MonthTotal cells.
    for (const auto& [month, total] : byMonth)
        monthTotals.push_back(money(total));
    EXPECT_EQ(built.texts("RegionTotal"), regionTotals);
    EXPECT_EQ(built.texts("MonthTotal"), monthTotals);
    EXPECT_EQ(built.texts("GrandTotal"), (std::vector<std::string>{money(all)}));
    // One Amount cell for each region in each month.
    EXPECT_EQ(built.named("Amount").size(), 12 * regions.size());

    // The PDF reads back the same way: the second sheet holds the last months and totals.
    const std::string first = pdfText(pdfOf("crosstab"), 1);
    const std::string second = pdfText(pdfOf("crosstab"), 2);
    EXPECT_NE(first.find("8月"), std::string::npos) << first;
    // Month 9 must be missing from the first sheet; "9月" is not contained in "8月" or in any other
    // month 1 to 8.
    EXPECT_EQ(first.find("9月"), std::string::npos) << first;
    EXPECT_NE(second.find("12月"), std::string::npos) << second;
    EXPECT_NE(second.find(money(all)), std::string::npos) << second;
    EXPECT_NE(second.find(regions.back()), std::string::npos) << second;
}

TEST_F(Examples, ACoverLetterAndAListBuildAsOneReport)
{
    BuildOptions options;
    options.templatePath = std::string(NQ_BINARY_DIR) + "/examples/cover_letter.nqf";
    // moreTemplates are built after templatePath into one report, so the list's pages follow the
    // letter's.
    options.moreTemplates = {std::string(NQ_BINARY_DIR) + "/examples/list_report.nqf"};
    options.data = {{"Products", exampleData("products.csv")}};
    options.pdfFile = pdfOf("composite");
    const BuildResult result = buildReport(options, nullptr);
    EXPECT_TRUE(result.messages.empty());
    // The letter's page, then the list's three: the pages number on through both, and
    // page N of M counts them all.
    ASSERT_EQ(result.pages, 4);
    for (int page = 1; page <= 4; ++page) {
        std::string text = pdfText(pdfOf("composite"), page);
        // Spaces are stripped because -layout pads the text with them; "page N of M" can then be
        // matched without them.
        std::erase(text, ' ');
        EXPECT_NE(text.find("第" + std::to_string(page) + "页共4页"), std::string::npos)
            << page << ": " << text;
        EXPECT_EQ(text.find("致客户函") != std::string::npos, page == 1) << page;
        EXPECT_EQ(text.find("商品代码") != std::string::npos, page > 1) << page;
    }
    // The last product code, P0120, ends up on the fourth page.
    EXPECT_NE(pdfText(pdfOf("composite"), 4).find("P0120"), std::string::npos);
}

// The templates of the command line build in the order given: here the list first and
// the letter after it, on a page of its own numbered on.
TEST_F(Examples, TemplatesOfTheCommandLineBuildInTheirOrder)
{
    const std::string list = std::string(NQ_BINARY_DIR) + "/examples/list_report.nqf";
    const std::string letter = std::string(NQ_BINARY_DIR) + "/examples/cover_letter.nqf";
    // The first positional argument becomes the template and later ones go to moreTemplates,
    // whatever options lie between them.
    const BuildOptions options =
        parseBuildOptions({list, "--data", "Products=" + exampleData("products.csv"), letter,
                           "--pdf", pdfOf("reversed")});
    EXPECT_EQ(options.templatePath, list);
    EXPECT_EQ(options.moreTemplates, std::vector<std::string>{letter});
    const BuildResult result = buildReport(options, nullptr);
    EXPECT_TRUE(result.messages.empty());
    ASSERT_EQ(result.pages, 4);
    for (int page = 1; page <= 4; ++page) {
        std::string text = pdfText(pdfOf("reversed"), page);
        std::erase(text, ' ');
        EXPECT_NE(text.find("第" + std::to_string(page) + "页共4页"), std::string::npos)
            << page << ": " << text;
        EXPECT_EQ(text.find("商品代码") != std::string::npos, page < 4) << page;
        EXPECT_EQ(text.find("致客户函") != std::string::npos, page == 4) << page;
    }
}

namespace {

// The objects of a prepared report whose names start with one of `prefixes`, each as
// its page and its whole dump.
std::vector<std::string> dumpedObjects(const std::string& preparedFile,
                                       const std::vector<std::string>& prefixes)
{
    // Loads the prepared report, dumps its pages as JSON, and keeps each object whose Name starts
    // with a prefix as "page: dump". An object that matches two prefixes is listed twice.
    nq::TnqReport report;
    nq::LoadPrepared(report, preparedFile);
    const nqreport::Json dump = nqreport::dumpPreparedPages(nq::preparedPages(report), "");
    std::vector<std::string> out;
    const nqreport::Json::Array& pages = dump.find("Pages")->asArray("pages");
    for (size_t page = 0; page < pages.size(); ++page) {
        for (const nqreport::Json& object : pages[page].find("Objects")->asArray("objects")) {
            const std::string& name = object.find("Name")->asString("name");
            for (const std::string& prefix : prefixes) {
                if (name.rfind(prefix, 0) == 0)
                    out.push_back(std::to_string(page) + ": " + object.dump());
            }
        }
    }
    return out;
}

} // namespace

// Each of the two sub-reports prints, object by object, exactly as it does when the
// other is hidden: playing them side by side disturbs neither.
TEST_F(Examples, SideBySideSubReportsPrintAsEachDoesAlone)
{
    std::ifstream in(std::string(NQ_SOURCE_DIR) + "/examples/order_payments.json");
    const std::string source((std::istreambuf_iterator<char>(in)), {});
    const std::vector<std::pair<std::string, std::string>> data = {
        {"Lines", exampleData("order_lines.csv")}, {"Payments", exampleData("payments.csv")}};
    // Inserts "visible": 0 right after the hidden object's name entry, writes the variant into the
    // temp directory and builds only the prepared file. The stem "both" gives both.pdf.json and
    // both.pdf.nqp.
    auto buildVariant = [&](const std::string& hidden) {
        std::string text = source;
        if (!hidden.empty()) {
            const std::string name = "\"name\": \"" + hidden + "\",";
            // The name key must appear with exactly this spacing in the example's JSON for the
            // insert to land inside that object.
            const size_t at = text.find(name);
            EXPECT_NE(at, std::string::npos) << hidden;
            text.insert(at + name.size(), " \"visible\": 0,");
        }
        const std::string stem = hidden.empty() ? "both" : "without-" + hidden;
        BuildOptions options;
        options.templatePath = pdfOf(stem) + ".json";
        std::ofstream(options.templatePath) << text;
        options.data = data;
        options.preparedFile = pdfOf(stem) + ".nqp";
        const BuildResult result = buildReport(options, nullptr);
        EXPECT_TRUE(result.messages.empty()) << stem;
        return options.preparedFile;
    };
    const std::string both = buildVariant("");
    const std::string linesAlone = buildVariant("SubPayments");
    const std::string paymentsAlone = buildVariant("SubLines");

    const std::vector<std::string> lines = {"LH", "LineItem", "LineQty", "LineAmount",
                                            "LinesTotal"};
    const std::vector<std::string> payments = {"PH", "PayNo", "PayDate", "PayAmount",
                                               "PaymentsTotal"};
    const std::vector<std::string> linesBoth = dumpedObjects(both, lines);
    const std::vector<std::string> paymentsBoth = dumpedObjects(both, payments);
    // 3 + 3 × 3 + 1 = 13 line objects and 3 + 60 × 3 + 1 = 184 payment objects, each compared dump
    // for dump with its build alone.
    EXPECT_EQ(linesBoth.size(), 3u + 3 * 3 + 1);
    EXPECT_EQ(paymentsBoth.size(), 3u + 60 * 3 + 1);
    EXPECT_EQ(linesBoth, dumpedObjects(linesAlone, lines));
    EXPECT_EQ(paymentsBoth, dumpedObjects(paymentsAlone, payments));
    // A hidden sub-report prints none of its objects.
    EXPECT_TRUE(dumpedObjects(linesAlone, payments).empty());
    EXPECT_TRUE(dumpedObjects(paymentsAlone, lines).empty());
}

// The cross-tab's columns from the sales linked to their region, for every row band
// including the totals row printed after the last region: the same sheets as from the
// list of pairs and the months table.
TEST_F(Examples, LinkedSalesAsColumnsOfEveryRowGiveTheFiguresOfThePairs)
{
    std::ifstream in(std::string(NQ_SOURCE_DIR) + "/examples/crosstab.json");
    const std::string source((std::istreambuf_iterator<char>(in)), {});
    // Replaces only the first occurrence and flags a missing one; text then stays unchanged.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    };
    // The linked variant feeds the columns from Sales alone instead of the three named sources,
    // and takes the month caption from the Sales field instead of the Months field.
    const std::string linked = replaced(
        replaced(source, "\"Captions=nqMonths;Regions=nqSales;Totals=nqMonths;\"", "\"nqSales\""),
        "[Months.\\\"MONTH\\\"]月", "[Sales.\\\"MONTH\\\"]月");
    auto buildText = [&](const std::string& stem, const std::string& text) {
        BuildOptions options;
        options.templatePath = pdfOf(stem) + ".json";
        std::ofstream(options.templatePath) << text;
        options.data = {{"Regions", exampleData("regions.csv")},
                        {"Months", exampleData("months.csv")},
                        {"Sales", exampleData("region_sales.csv")}};
        options.links = {{{"Sales", "REGION"}, {"Regions", "REGION"}}};
        options.preparedFile = pdfOf(stem) + ".nqp";
        const BuildResult result = buildReport(options, nullptr);
        EXPECT_TRUE(result.messages.empty()) << stem;
        EXPECT_EQ(result.pages, 2) << stem;
        return options.preparedFile;
    };
    const std::vector<std::string> cells = {"HeadMonth", "Amount", "RegionTotal", "MonthTotal",
                                            "GrandTotal"};
    const std::vector<std::string> fromPairs = dumpedObjects(buildText("pairs", source), cells);
    const std::vector<std::string> fromLinked = dumpedObjects(buildText("linked", linked), cells);
    // 12 heads + 12 × 7 amounts + 7 region totals + 12 month totals + 1 grand total = 116 cells
    // for the seven regions, which both sources must give identically.
    EXPECT_EQ(fromPairs.size(), 12u + 12 * 7 + 7 + 12 + 1);
    EXPECT_EQ(fromLinked, fromPairs);
}

namespace {

// The dialog page asks for a date range and a warehouse from a lookup combo box; the list
// shows the transfers inside both, with their count and quantity.
TEST_F(Examples, ADialogPageChoosesTheDatesAndTheWarehouseOfAList)
{
    // Answer values are used in GBK, as the report holds them, so the UTF-8 literals are converted
    // first.
    auto gbk = [](const char* utf8) { return platform::utf8ToGbk(utf8); };
    struct Case {
        const char* name;
        std::vector<BuildOptions::Answer> answers;
        std::vector<std::string> documents;
        std::string total, message; // a message: nothing is built
    };
    // A non-empty message marks a case that must build nothing: a cancel button, no answer for the
    // empty lookup, or an answer naming a control that is not there.
    const Case cases[] = {
        {"warehouse W01 in January",
         {{"DateFrom", "Date", "2024-01-01"},
          {"DateTo", "Date", "2024-01-31"},
          {"Warehouse", "Text", "W01"}},
         {"20240101", "20240103"},
         "共 2 笔, 合计数量 70",
         ""},
        {"every warehouse in February, the OK button pressed",
         {{"DateFrom", "Date", "2024-02-01"},
          {"DateTo", "Date", "2024-02-29"},
          {"Warehouse", "ItemIndex", "0"},
          {"ButtonOk", "ModalResult", "1"}},
         {"20240106", "20240107", "20240108"},
         "共 3 笔, 合计数量 100",
         ""},
        {"a warehouse chosen by the name it shows",
         {{"DateFrom", "Date", "2024-01-01"},
          {"DateTo", "Date", "2024-12-31"},
          {"Warehouse", "Text", gbk("二号仓库")}},
         {"20240102", "20240105"},
         "共 2 笔, 合计数量 70",
         ""},
        {"no transfer in the range: the count and the sum show 0",
         {{"DateFrom", "Date", "2025-01-01"},
          {"DateTo", "Date", "2025-01-31"},
          {"Warehouse", "Text", "W01"}},
         {},
         "共 0 笔, 合计数量 0",
         ""},
        {"cancelled",
         {{"Warehouse", "Text", "W01"}, {"ButtonCancel", "ModalResult", "2"}},
         {},
         "",
         "a dialog page was cancelled"},
        {"no answer for an empty lookup", {}, {}, "", "AskRange"},
        {"an answer for no control",
         {{"Warehouse", "Text", "W01"}, {"Wherehouse", "Text", "W02"}},
         {},
         "",
         "--answer Wherehouse.Text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // build reads the fixture's answers; removeOutputs clears the previous case's file, so
        // written reflects this case alone.
        answers = c.answers;
        removeOutputs("transfer_filter");
        const Built built = build("transfer_filter", {{"Transfers", exampleData("transfers.csv")}});
        // Failing cases must write no prepared report, and their GBK messages are joined in UTF-8
        // to search for the expected text.
        if (!c.message.empty()) {
            EXPECT_FALSE(built.written);
            std::string messages;
            for (const std::string& m : built.result.messages)
                messages += platform::gbkToUtf8(m) + "\n";
            EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
            continue;
        }
        EXPECT_TRUE(built.result.messages.empty());
        EXPECT_EQ(built.texts("No"), c.documents);
        EXPECT_EQ(built.texts("Total"), std::vector<std::string>{c.total});
    }
}

} // namespace

namespace {

TEST(BuildAnswers, AnswersAreControlDotPropertyEqualsAValueThatMayBeEmpty)
{
    // Each --answer needs a control, a dot, a property and "="; the value may be empty and is
    // stored in GBK.
    const BuildOptions options =
        parseBuildOptions({"t.nqf", "--answer", "Edit1.Text=北区", "--answer",
                           "Memo1.Text=", "--answer", "Button2.ModalResult=2"});
    ASSERT_EQ(options.answers.size(), 3u);
    EXPECT_EQ(options.answers[0].control, "Edit1");
    EXPECT_EQ(options.answers[0].property, "Text");
    EXPECT_EQ(options.answers[0].value, platform::utf8ToGbk("北区"));
    EXPECT_EQ(options.answers[1].value, "");
    EXPECT_EQ(options.answers[2].property, "ModalResult");
    // Refused: no "=", no dot, an empty control, an empty property; each throws nq::Error.
    for (const char* bad : {"Edit1.Text", "Edit1=x", ".Text=x", "Edit1.=x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseBuildOptions({"t.nqf", "--answer", bad}), nq::Error);
    }
}

} // namespace
