// The spreadsheet read back (tests/output/export/xlsx_reader.py, Python's zipfile and
// XML reader): numbers as numbers with the format they were printed in, in the cells of
// one grid for the whole report, texts as texts, merged cells, page breaks.

#include "engine/core/errors.h"
#include "export_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sys/resource.h>

using namespace nq;
using namespace exporttest;

namespace {

// The reader's lines for the file.
std::vector<std::string> readBack(const fs::path& file, const std::string& options = {})
{
    const std::string command = "python3 '" NQ_SOURCE_DIR "/tests/output/export/xlsx_reader.py' '" +
                                file.string() + "' " + options;
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << out;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Whether the spreadsheet writer's library is mapped into this process.
bool spreadsheetWriterLoaded()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libxlsxwriter") != std::string::npos)
            return true;
    return false;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const auto& line : lines)
        all += line + "\n";
    return all;
}

} // namespace

using XlsxExportTest = ExportTest;

TEST_F(XlsxExportTest, OneGridAcrossPagesWithNumbersAsNumbers)
{
    addListPage({{"001", "螺丝", "1,234.50"}, {"002", "Bolt, M8", "-56.00"}});
    addListPage({{"003", "=HYPERLINK(1)", "1,000,000.25"}}, "1,001,178.75");
    ASSERT_TRUE(exportTo("list.xlsx"));
    const auto lines = readBack(place / "list.xlsx");
    const std::string all = joined(lines);

    // Columns: the edges 40, 120, 320 and 480 give three, the same on both pages.
    // Rows of page 1: title (20-40), gap (40-60), header, two rows: five rows.
    for (const char* line : {
             "sheet Sheet1",
             "cell A1 s 调拨单",
             "cell A3 s 编号",
             "cell B3 s 名称",
             "cell C3 s 金额",
             "cell A4 s 001", // a code keeps its leading zeros
             "cell B4 s 螺丝",
             "cell C4 n 1234.5 #,##0.00",
             "cell B5 s Bolt, M8",
             "cell C5 n -56 #,##0.00", // as the other amounts of its column
             // Page 2 begins on row 6 with its title, in the same columns.
             "cell A6 s 调拨单",
             "cell A8 s 编号",
             "cell A9 s 003",
             "cell B9 s =HYPERLINK(1)", // a text, never a formula
             "cell C9 n 1000000.25 #,##0.00",
             "cell A10 s 合计",
             "cell C10 n 1001178.75 #,##0.00",
             "merge A1:C1",
             "merge A6:C6",
             "merge A10:B10",
             "break 5",
         })
        EXPECT_TRUE(has(lines, line)) << line << "\n" << all;
    EXPECT_EQ(all.find("<f>"), std::string::npos);
}

TEST_F(XlsxExportTest, FontsAlignmentFramesAndFillsAsPrinted)
{
    addListPage({{"001", "a", "1.00"}});
    addObjects({{40, 40, 80, 18, "marked", nq::nqtaLeft, nq::nqftNone, nq::fsItalic,
                 0x0000FFFF}}); // yellow
    ASSERT_TRUE(exportTo("look.xlsx"));
    const auto lines = readBack(place / "look.xlsx", "--styles");
    for (const char* line : {
             "style A1 Arial 10 bold center borders=----",             // the title, unframed
             "style A3 Arial 10 left borders=LRTB",                    // the framed header
             "style C4 Arial 10 right borders=LRTB",                   // an amount
             "style B3 Arial 10 left borders=LRTB",                    // the next header
             "style A5 Arial 10 italic left borders=---- fill=ffff00", // page 2
         })
        EXPECT_TRUE(has(lines, line)) << line << "\n" << joined(lines);
}

TEST_F(XlsxExportTest, AnObjectOverSeveralRowsIsOneMergedCellKeepingItsValue)
{
    addObjects({
        {40, 40, 100, 36, "2,500.00"}, // beside two rows
        {140, 40, 100, 18, "upper"},
        {140, 58, 100, 18, "lower"},
        {40, 76, 200, 18, "2024-01-15"},
    });
    ASSERT_TRUE(exportTo("tall.xlsx"));
    const auto lines = readBack(place / "tall.xlsx");
    for (const char* line : {"cell A1 n 2500 #,##0.00", "cell B1 s upper", "cell B2 s lower",
                             "merge A1:A2", "cell A3 n 45306 yyyy-mm-dd", "merge A3:B3"})
        EXPECT_TRUE(has(lines, line)) << line << "\n" << joined(lines);
}

TEST_F(XlsxExportTest, OneSheetPerPageWhenAsked)
{
    addListPage({{"001", "a", "1.00"}});
    addListPage({{"002", "b", "2.00"}});
    ASSERT_TRUE(exportTo("pages.xlsx", {.SheetPerPage = true}));
    const auto lines = readBack(place / "pages.xlsx");
    const std::string all = joined(lines);
    const size_t second = all.find("sheet 2\n");
    ASSERT_NE(all.find("sheet 1\n"), std::string::npos) << all;
    ASSERT_NE(second, std::string::npos) << all;
    EXPECT_NE(all.find("cell C4 n 1 0.00"), std::string::npos) << all;
    EXPECT_NE(all.find("cell C4 n 2 0.00", second), std::string::npos) << all;
    EXPECT_EQ(all.find("break"), std::string::npos) << all;
}

// A sheet per page of a long report is written with few files open (a streamed sheet
// held one each until the end, and thousands of pages ran out of them); each sheet keeps
// its values, a merge over two rows included.
TEST_F(XlsxExportTest, ASheetPerPageOfMorePagesThanOpenFilesIsWrittenWhole)
{
    constexpr int kPages = 1200; // more than the usual limit of 1 024 open files
    for (int n = 1; n <= kPages; ++n)
        addObjects({{40, 40, 100, 36, std::to_string(n) + ".50"},
                    {140, 40, 100, 18, "p" + std::to_string(n)},
                    {140, 58, 100, 18, "lower"}});
    const auto open = std::distance(fs::directory_iterator("/proc/self/fd"), {});
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(open + 12);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    bool written = false;
    try {
        written = exportTo("pages.xlsx", {.SheetPerPage = true});
    } catch (const Error& e) {
        ADD_FAILURE() << e.what();
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(written);

    const auto lines = readBack(place / "pages.xlsx");
    int sheets = 0;
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (!it->starts_with("sheet "))
            continue;
        ++sheets;
        const std::string n = it->substr(6);
        const auto next = std::find_if(
            it + 1, lines.end(), [](const std::string& l) { return l.starts_with("sheet "); });
        for (const std::string& line : {"cell A1 n " + n + ".5 0.00", "cell B1 s p" + n,
                                        std::string("cell B2 s lower"), std::string("merge A1:A2")})
            ASSERT_NE(std::find(it, next, line), next) << "sheet " << n << ": " << line;
    }
    EXPECT_EQ(sheets, kPages);
}

// The spreadsheet writer, with the crypto library it brings, is loaded by the first
// spreadsheet: a program that prints or writes other files never holds it. Run in a
// fresh process, since other tests here write spreadsheets.
TEST_F(XlsxExportTest, TheWriterIsLoadedByTheFirstSpreadsheetOnly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            addListPage({{"001", "螺丝", "1,234.50"}});
            const auto fail = [](const char* why) {
                std::cerr << why << std::endl;
                std::exit(1);
            };
            if (spreadsheetWriterLoaded())
                fail("loaded at start");
            if (!exportTo("list.txt") || spreadsheetWriterLoaded())
                fail("loaded by a text export");
            if (!exportTo("list.xlsx") || !spreadsheetWriterLoaded())
                fail("not loaded by a spreadsheet");
            if (joined(readBack(place / "list.xlsx")).find(" s 001\n") == std::string::npos)
                fail("the spreadsheet lost its cells");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
