// nqreport build --export and nqreport export: the example reports in every format, the
// text rows of the export reading as the PDF's text rows, the spreadsheet holding the
// amounts as numbers in one column on every page; wrong names refused before building.

#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "scratch_folder.h"
#include "tools/nqreport/build_command.h"
#include "tools/nqreport/export_command.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

using namespace nqreport;
namespace fs = std::filesystem;

namespace {

std::string run(const std::string& command)
{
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

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The non-empty lines of a text with every blank and form feed taken out: the PDF's text
// puts spaces where the layout has gaps, the export separates its texts by tabs.
std::vector<std::string> squeezedLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::erase_if(line, [](char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r'; });
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::string example(const std::string& name)
{
    return std::string(NQ_BINARY_DIR) + "/examples/" + name + ".nqf";
}

std::string exampleData(const std::string& file)
{
    return std::string(NQ_SOURCE_DIR) + "/examples/data/" + file;
}

class ExportCommand : public ::testing::Test {
protected:
    void SetUp() override { nq::resetEngineState(); }
    void TearDown() override { nq::resetEngineState(); }

    ScratchFolder folder{"nq-export-command"};
};

struct Example {
    const char* name;
    std::vector<std::pair<std::string, std::string>> data;
    std::vector<BuildOptions::Link> links;
};

} // namespace

TEST_F(ExportCommand, TextRowsOfEveryExampleReadAsThePdfsRows)
{
    const Example examples[] = {
        {"list_report", {{"Products", exampleData("products.csv")}}, {}},
        {"master_detail",
         {{"Orders", exampleData("orders.csv")}, {"Items", exampleData("order_items.csv")}},
         {{{"Items", "ORDER_NO"}, {"Orders", "ORDER_NO"}}}},
        {"grouped", {{"Sales", exampleData("sales.csv")}}, {}},
        {"columns", {{"Names", exampleData("names.csv")}}, {}},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(e.name);
        BuildOptions options;
        options.templatePath = example(e.name);
        options.data = e.data;
        options.links = e.links;
        const fs::path pdf = folder.path() / (std::string(e.name) + ".pdf");
        const fs::path txt = folder.path() / (std::string(e.name) + ".txt");
        options.pdfFile = pdf.string();
        options.exportFiles = {txt.string(), (folder.path() / "out.xlsx").string(),
                               (folder.path() / "out.html").string()};
        const BuildResult result = buildReport(options, nullptr);
        ASSERT_TRUE(result.completed);
        ASSERT_TRUE(result.messages.empty()) << result.messages.front();
        const auto pdfRows = squeezedLines(run("pdftotext -layout '" + pdf.string() + "' -"));
        const auto exportRows = squeezedLines(readAll(txt));
        ASSERT_GT(pdfRows.size(), 5u);
        EXPECT_EQ(exportRows, pdfRows);
        EXPECT_TRUE(fs::exists(folder.path() / "out.xlsx"));
        EXPECT_TRUE(fs::exists(folder.path() / "out.html"));
    }
}

TEST_F(ExportCommand, AmountsAreNumbersInOneColumnOnEveryPage)
{
    std::string csv = "CODE,NAME,QTY,PRICE\n";
    std::map<std::string, double> prices;
    for (int i = 1; i <= 90; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "P%04d", i);
        const double price = 1000 + i * 11.25;
        prices[code] = price;
        csv += std::string(code) + ",name " + std::to_string(i) + "," + std::to_string(i) + "," +
               std::to_string(price) + "\n";
    }
    BuildOptions options;
    options.templatePath = example("list_report");
    options.data = {{"Products", folder.write("products.csv", csv)}};
    options.preparedFile = (folder.path() / "list.nqp").string();
    ASSERT_TRUE(buildReport(options, nullptr).completed);
    ASSERT_GT(nq::engineState().TotalPages, 1) << "the list should take several pages";

    const fs::path xlsx = folder.path() / "list.xlsx";
    ASSERT_EQ(runExport({options.preparedFile, xlsx.string()}), 0);
    // "cell REF kind value format" lines of the reader, by row: the code and the price.
    std::istringstream lines(run(
        "python3 '" NQ_SOURCE_DIR "/tests/output/export/xlsx_reader.py' '" + xlsx.string() + "'"));
    std::map<std::string, std::string> codeOfRow;
    std::map<std::string, std::pair<double, std::string>> priceOfRow;
    std::set<std::string> priceColumns;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string what, ref, kind, value, format;
        words >> what >> ref >> kind >> value >> format;
        if (what != "cell")
            continue;
        const size_t digit = ref.find_first_of("0123456789");
        const std::string column = ref.substr(0, digit), row = ref.substr(digit);
        if (kind == "s" && prices.count(value))
            codeOfRow[row] = value;
        if (kind == "n" && format == "#,##0.00") {
            priceOfRow[row] = {std::stod(value), format};
            priceColumns.insert(column);
        }
    }
    EXPECT_EQ(codeOfRow.size(), prices.size());
    EXPECT_EQ(priceColumns.size(), 1u) << "one grid: the prices of every page in one column";
    for (const auto& [row, code] : codeOfRow) {
        ASSERT_TRUE(priceOfRow.count(row)) << code << " has no price in its row " << row;
        EXPECT_DOUBLE_EQ(priceOfRow[row].first, prices[code]) << code;
    }
}

TEST_F(ExportCommand, NamesNoFormatWritesAreRefusedBeforeAnythingIsBuilt)
{
    struct Case {
        Arguments args;
        int status;
    };
    const std::string nqp = folder.write("empty.nqp", "");
    const Case cases[] = {
        {{nqp, (folder.path() / "out.doc").string()}, 2},
        {{nqp}, 2},
        {{nqp, (folder.path() / "out.csv").string(), "--encoding", "latin1"}, 2},
        {{nqp, (folder.path() / "out.png").string(), "--dpi", "0"}, 2},
        {{nqp, (folder.path() / "no-folder" / "out.csv").string()}, 1},
    };
    for (const Case& c : cases) {
        int status = 0;
        try {
            status = runExport(c.args);
        } catch (const std::exception&) {
            status = 1; // the program prints it and ends with 1
        }
        EXPECT_EQ(status, c.status) << c.args.back();
    }
    BuildOptions options;
    options.templatePath = example("list_report");
    options.data = {{"Products", exampleData("products.csv")}};
    options.exportFiles = {(folder.path() / "out.doc").string()};
    EXPECT_THROW(buildReport(options, nullptr), nq::Error);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}
