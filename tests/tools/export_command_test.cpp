// nqreport build --export and nqreport export: the example reports in every format, the
// text rows of the export reading as the PDF's text rows, the spreadsheet holding the
// amounts as numbers in one column on every page; wrong names refused before building.

#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/output/export/export_format.h"
#include "scratch_folder.h"
#include "tools/nqreport/build_command.h"
#include "tools/nqreport/export_command.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

using namespace nqreport;
namespace fs = std::filesystem;

namespace {

// Runs a shell command and returns everything it wrote to standard output. If popen fails, the
// result is empty, so the caller's later checks fail instead of the test stopping here.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        // fread returns 0 at the end of the stream, which ends the loop. Each chunk is appended by
        // its byte count, so binary output passes through whole.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Reads the whole file in binary mode, so tabs, carriage returns and form feeds reach the
// comparisons unchanged. A file that cannot be opened gives an empty string.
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
        // Every space, tab, form feed and carriage return is removed, not just trimmed from the
        // ends. So "A   B" from the PDF layout and "A\tB" from the export both become "AB".
        std::erase_if(line, [](char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r'; });
        // Lines that held only blanks are dropped, so blank layout lines in the PDF and blank rows
        // in the export do not shift the row-by-row comparison.
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// The records of a CSV (one a line; quoted fields may hold commas and doubled quotes)
// with their fields run together and blanks taken out, as squeezedLines gives a text.
std::vector<std::string> csvRows(const std::string& csv)
{
    std::string unquoted;
    bool quoted = false;
    for (size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (c == '"') {
            // Inside quotes, a doubled quote adds one literal quote and skips the second. For
            // example, "say ""hi""" gives say "hi".
            if (quoted && i + 1 < csv.size() && csv[i + 1] == '"')
                unquoted += csv[++i];
            else
                quoted = !quoted;
        } else if (c != ',' || quoted) {
            unquoted += c;
        }
    }
    return squeezedLines(unquoted);
}

std::string example(const std::string& name)
{
    // The template is taken from the build tree's examples folder, while the data files below come
    // from the source tree.
    return std::string(NQ_BINARY_DIR) + "/examples/" + name + ".nqf";
}

std::string exampleData(const std::string& file)
{
    return std::string(NQ_SOURCE_DIR) + "/examples/data/" + file;
}

class ExportCommand : public ::testing::Test {
protected:
    // The engine state is global. Resetting it before and after each test keeps values such as
    // TotalPages from one build out of the next test.
    void SetUp() override { nq::resetEngineState(); }
    void TearDown() override { nq::resetEngineState(); }

    // Each test writes into its own scratch folder. The refusal test counts its entries to show
    // that nothing else was written.
    ScratchFolder folder{"nq-export-command"};
};

// One example report: the template name, the data sources given as pairs of source name and CSV
// path, and the links between sources.
struct Example {
    const char* name;
    std::vector<std::pair<std::string, std::string>> data;
    std::vector<BuildOptions::Link> links;
};

} // namespace

TEST_F(ExportCommand, EveryExampleInEveryFormatReadsAsItsPdf)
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
        const fs::path dir = folder.path() / e.name;
        fs::create_directories(dir);
        BuildOptions options;
        options.templatePath = example(e.name);
        options.data = e.data;
        options.links = e.links;
        options.pdfFile = (dir / "out.pdf").string();
        // A single build writes the PDF and all six exports, so every format comes from the same
        // laid-out pages.
        for (const char* extension : {"txt", "csv", "xlsx", "html", "png", "svg"})
            options.exportFiles.push_back((dir / (std::string("out.") + extension)).string());
        const BuildResult result = buildReport(options, nullptr);
        ASSERT_TRUE(result.completed);
        // gtest evaluates the streamed message only when the assertion fails, so front() is called
        // only when the list is not empty.
        ASSERT_TRUE(result.messages.empty()) << result.messages.front();
        EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
        const int pages =
            std::stoi(run("pdfinfo '" + options.pdfFile + "' | sed -n 's/^Pages: *//p'").c_str());
        ASSERT_GT(pages, 0);

        // The text rows, tab- or comma-separated, read as the PDF's rows.
        const auto pdfRows = squeezedLines(run("pdftotext -layout '" + options.pdfFile + "' -"));
        // Requiring more than five rows keeps the text comparisons from passing on a nearly empty
        // PDF.
        ASSERT_GT(pdfRows.size(), 5u);
        EXPECT_EQ(squeezedLines(readAll(dir / "out.txt")), pdfRows);
        EXPECT_EQ(csvRows(readAll(dir / "out.csv")), pdfRows);

        // The spreadsheet reads back, its texts those printed.
        std::istringstream sheet(run("python3 '" NQ_SOURCE_DIR
                                     "/tests/output/export/xlsx_reader.py' '" +
                                     (dir / "out.xlsx").string() + "' && echo end"));
        std::string tabs = readAll(dir / "out.txt");
        // Turning tabs into newlines puts each printed field on its own line, so the set holds
        // single fields rather than whole rows.
        std::replace(tabs.begin(), tabs.end(), '\t', '\n');
        const auto fields = squeezedLines(tabs);
        const std::set<std::string> printedFields(fields.begin(), fields.end());
        int texts = 0;
        std::string last;
        // The increment step runs after every iteration, including those ended by continue, so
        // last always holds the final line read.
        for (std::string line; std::getline(sheet, line); last = line) {
            // Only string cells are matched against the printed fields; numeric cells hold values
            // rather than printed text.
            if (!line.starts_with("cell ") || line.find(" s ") == std::string::npos)
                continue;
            // The value after " s " is squeezed like the fields so it can be matched. A value made
            // only of blanks yields nothing and is not counted.
            const auto squeezed = squeezedLines(line.substr(line.find(" s ") + 3));
            if (squeezed.empty())
                continue;
            ++texts;
            EXPECT_TRUE(printedFields.count(squeezed.front())) << line;
        }
        EXPECT_EQ(last, "end") << "the spreadsheet did not read";
        EXPECT_GT(texts, 0);

        // The web page: one laid-out page a printed one.
        const std::string html = readAll(dir / "out.html");
        EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
        size_t htmlPages = 0;
        // Each search starts one character past the previous match, so every page div is counted
        // once.
        for (size_t at = html.find("<div class=\"page\""); at != std::string::npos;
             at = html.find("<div class=\"page\"", at + 1))
            ++htmlPages;
        EXPECT_EQ(htmlPages, size_t(pages));

        // An image a page, named by its number when there are several; the SVG's fonts
        // with their fallbacks.
        for (const char* extension : {"png", "svg"}) {
            std::vector<fs::path> images;
            // A single page gets the plain name. Otherwise pages are numbered with three digits,
            // so page 2 of the SVG export is out-002.svg.
            if (pages == 1) {
                images.push_back(dir / (std::string("out.") + extension));
            } else {
                for (int n = 1; n <= pages; ++n) {
                    char name[32];
                    std::snprintf(name, sizeof name, "out-%03d.%s", n, extension);
                    images.push_back(dir / name);
                }
            }
            for (const fs::path& image : images) {
                const std::string bytes = readAll(image);
                if (std::string(extension) == "png") {
                    // A PNG file must start with the eight-byte PNG signature.
                    EXPECT_TRUE(bytes.starts_with("\x89PNG\r\n\x1a\n")) << image;
                } else {
                    EXPECT_NE(bytes.find("<svg"), std::string::npos) << image;
                    // The font name followed by a comma shows the font-family list continues with
                    // fallbacks.
                    EXPECT_NE(bytes.find("'WenQuanYi Micro Hei',"), std::string::npos) << image;
                }
            }
            size_t written = 0;
            for (const auto& entry : fs::directory_iterator(dir))
                written += entry.path().extension() == std::string(".") + extension;
            EXPECT_EQ(written, images.size()) << extension;
        }
    }
}

TEST_F(ExportCommand, AmountsAreNumbersInOneColumnOnEveryPage)
{
    // Ninety products make the list run over several pages. This test checks that the spreadsheet
    // still puts all prices in one column.
    std::string csv = "CODE,NAME,QTY,PRICE\n";
    std::map<std::string, double> prices;
    for (int i = 1; i <= 90; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "P%04d", i);
        // Codes run P0001 to P0090 and prices rise by 11.25 each, so i = 3 gives P0003 at 1033.75.
        const double price = 1000 + i * 11.25;
        prices[code] = price;
        // to_string writes six decimals, for example 1033.750000. The spreadsheet comparison is by
        // numeric value, not by text.
        csv += std::string(code) + ",name " + std::to_string(i) + "," + std::to_string(i) + "," +
               std::to_string(price) + "\n";
    }
    BuildOptions options;
    options.templatePath = example("list_report");
    options.data = {{"Products", folder.write("products.csv", csv)}};
    // The prepared file is saved so that runExport can then export from it without building the
    // report again.
    options.preparedFile = (folder.path() / "list.nqp").string();
    ASSERT_TRUE(buildReport(options, nullptr).completed);
    // TotalPages is read from the global engine state that the build leaves behind.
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
        // A cell reference such as C17 splits at its first digit into column C and row 17.
        const size_t digit = ref.find_first_of("0123456789");
        const std::string column = ref.substr(0, digit), row = ref.substr(digit);
        // A string cell holding one of the generated codes marks its row as that product's row.
        if (kind == "s" && prices.count(value))
            codeOfRow[row] = value;
        // Only numeric cells in the two-decimal, thousands-separated format count as prices, and
        // each price's column is recorded.
        if (kind == "n" && format == "#,##0.00") {
            priceOfRow[row] = {std::stod(value), format};
            priceColumns.insert(column);
        }
    }
    EXPECT_EQ(codeOfRow.size(), prices.size());
    EXPECT_EQ(priceColumns.size(), 1u) << "one grid: the prices of every page in one column";
    for (const auto& [row, code] : codeOfRow) {
        ASSERT_TRUE(priceOfRow.count(row)) << code << " has no price in its row " << row;
        // Each price read from the sheet must equal, within gtest's double tolerance, the price
        // written into the CSV for that row's code.
        EXPECT_DOUBLE_EQ(priceOfRow[row].first, prices[code]) << code;
    }
}

TEST_F(ExportCommand, NamesNoFormatWritesAreRefusedBeforeAnythingIsBuilt)
{
    struct Case {
        Arguments args;
        int status;
    };
    // The prepared file is empty. These cases are expected to fail on their arguments, so its
    // content does not decide their status.
    const std::string nqp = folder.write("empty.nqp", "");
    // Status 2 is expected for an unknown extension, a missing output path, an unsupported
    // encoding and a zero resolution. A missing output folder is expected to give 1.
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
        // The last argument names the case in the failure message.
        EXPECT_EQ(status, c.status) << c.args.back();
    }
    BuildOptions options;
    options.templatePath = example("list_report");
    options.data = {{"Products", exampleData("products.csv")}};
    options.exportFiles = {(folder.path() / "out.doc").string()};
    // A build asked to export to an unknown extension must throw an nq::Error.
    EXPECT_THROW(buildReport(options, nullptr), nq::Error);
    // Only empty.nqp may remain in the folder, showing that neither the PDF nor any export file
    // was written.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

namespace {

// A format that writes its file and has something to say about it, as page images
// drawn smaller than the resolution asked do.
class NotedFormat : public nq::ExportFormat, public nq::ExportWarnings {
public:
    // The factory passes in the output path, and the file is created only at Commit.
    explicit NotedFormat(std::string path) : path_(std::move(path)) {}
    void BeginDocument(const std::string&) override {}
    void WritePage(const nq::ExportedPage&) override {}
    // The warnings are set only in Finish, so they exist only when the export runs through to its
    // end.
    void Finish() override { warnings_ = {"page 1: drawn smaller"}; }
    void Commit() override { std::ofstream(path_) << "noted"; }
    void Abort() override {}
    const std::vector<std::string>& Warnings() const override { return warnings_; }

private:
    std::string path_;
    std::vector<std::string> warnings_;
};

} // namespace

TEST_F(ExportCommand, WhatAnExportCouldNotDoAsAskedIsSaid)
{
    // Registers a format named Noted for the .noted extension. Its factory ignores the export
    // options and always returns a NotedFormat.
    nq::registerExportFormat({"Noted",
                              {"noted"},
                              [](const std::string& path, const nq::ExportOptions&) {
                                  return std::unique_ptr<nq::ExportFormat>(
                                      std::make_unique<NotedFormat>(path));
                              },
                              nullptr});
    BuildOptions options;
    options.templatePath = example("list_report");
    options.data = {{"Products", exampleData("products.csv")}};
    options.preparedFile = (folder.path() / "list.nqp").string();
    options.exportFiles = {(folder.path() / "built.noted").string()};
    const BuildResult result = buildReport(options, nullptr);
    ASSERT_TRUE(result.completed);
    // The build result must carry the warnings that the format reported.
    EXPECT_EQ(result.warnings, std::vector<std::string>{"page 1: drawn smaller"});
    EXPECT_TRUE(fs::exists(folder.path() / "built.noted"));

    std::ostringstream captured;
    // Standard error is redirected into a buffer for the call and restored afterwards, so the
    // export command's printed warnings can be checked.
    std::streambuf* previous = std::cerr.rdbuf(captured.rdbuf());
    const int status = runExport({options.preparedFile, (folder.path() / "out.noted").string()});
    std::cerr.rdbuf(previous);
    EXPECT_EQ(status, 0);
    // The export command prints each warning on its own line, prefixed with "nqreport: warning: ".
    EXPECT_NE(captured.str().find("nqreport: warning: page 1: drawn smaller\n"), std::string::npos)
        << captured.str();
    EXPECT_TRUE(fs::exists(folder.path() / "out.noted"));
}
