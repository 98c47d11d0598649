/*
 * Drives nqreport's print and printers commands, mostly in-process through runPrint and
 * runPrinters and twice as the built program in a shell. The results are checked with poppler's
 * pdfinfo and pdftotext, read through popen. The fixture saves a twelve-page prepared file into a
 * folder named after the process id. Each test prints from that file, or from a report it builds
 * itself, into PDFs in the same folder, and the folder is removed afterwards. The tests cover page
 * order and page text, page ranges with copies, collation and parity, refused arguments, mixed
 * paper sizes, identical glyph placement between build and print, and concurrent writers of one
 * file.
 */
#include "engine/core/engine_state.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/page_objects.h"
#include "engine/prepared/prepared_report.h"
#include "engine/printer/printer_model.h"
#include "tools/nqreport/build_command.h"
#include "tools/nqreport/print_commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads only the command's standard output, stopping when fread returns 0. The exit status is
// dropped, and an empty string comes back when popen itself fails.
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

int pdfPages(const fs::path& pdf)
{
    // Errors go to /dev/null, so for a missing or broken PDF there is no "Pages:" line and the
    // result is -1 instead of a thrown error.
    const std::string info = run("pdfinfo '" + pdf.string() + "' 2>/dev/null");
    const size_t at = info.find("Pages:");
    // at + 6 skips the six characters of "Pages:". std::stoi then skips the padding spaces before
    // the number.
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

class PrintCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        nq::resetEngineState();
        nq::stopPrinterModel();
        // The process id in the name keeps test processes that run at the same time from sharing
        // or deleting each other's files.
        dir = fs::temp_directory_path() / ("nq_print_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Twelve A4 pages on the virtual printer, each with its own texts.
        nq::TnqReport report;
        nq::TnqEMFPages& pages = nq::preparedPages(report);
        for (int n = 1; n <= 12; ++n) {
            nq::TnqPage source(9, 0, 0, -1, nq::poPortrait);
            nq::TnqPreparedPage& page = pages.Add(source);
            for (int line = 0; line < 2; ++line) {
                nq::TnqMemoView memo;
                memo.Left = 60;
                memo.Top = 60 + 30 * line;
                memo.Width = 500;
                memo.Height = 20;
                memo.Memo = {(line == 0 ? "Sheet " : "Amount ") + std::to_string(n) +
                             (line == 0 ? "" : ".50")};
                nq::writePrintingRecord(memo, page.ObjectStream);
            }
        }
        nqp = dir / "report.nqp";
        nq::SavePrepared(report, nqp.string());
        // The printer model is stopped after saving, so each test's print command starts without
        // the model SavePrepared used.
        nq::stopPrinterModel();
    }

    void TearDown() override
    {
        fs::remove_all(dir);
        nq::resetEngineState();
    }

    fs::path dir;
    fs::path nqp;
};

} // namespace

TEST_F(PrintCommand, PrintsEveryPageIntoAPdfFile)
{
    const fs::path pdf = dir / "all.pdf";
    ASSERT_EQ(nqreport::runPrint({nqp.string(), "--pdf", pdf.string()}), 0);
    EXPECT_EQ(pdfPages(pdf), 12);
    const std::string text = run("pdftotext -layout '" + pdf.string() + "' -");
    // Each page's own texts, in page order.
    size_t from = 0;
    for (int n = 1; n <= 12; ++n) {
        const size_t sheet = text.find("Sheet " + std::to_string(n) + "\n", from);
        ASSERT_NE(sheet, std::string::npos) << "page " << n;
        const size_t amount = text.find("Amount " + std::to_string(n) + ".50", sheet);
        ASSERT_NE(amount, std::string::npos) << "page " << n;
        from = amount;
    }
}

TEST_F(PrintCommand, PagesCopiesCollationAndParity)
{
    struct Case {
        std::vector<std::string> options;
        std::vector<int> sheets;
    };
    // The expected sheets show the rules. Without collation each page is repeated in place
    // (2,2,3,3,4,4). With collation the list "3,1" is printed in page order as 1,3 and repeated
    // per copy. "10-" runs to the last page, so --even gives 10,12. Option order does not matter:
    // --odd before --pages 1-6 gives 1,3,5.
    const Case cases[] = {
        {{"--pages", "2-4", "--copies", "2", "--no-collate"}, {2, 2, 3, 3, 4, 4}},
        {{"--pages", "3,1", "--copies", "2"}, {1, 3, 1, 3}},
        {{"--pages", "10-", "--even"}, {10, 12}},
        {{"--odd", "--pages", "1-6"}, {1, 3, 5}},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path pdf = dir / ("case" + std::to_string(++number) + ".pdf");
        std::vector<std::string> args = {nqp.string(), "--pdf", pdf.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(nqreport::runPrint(args), 0);
        ASSERT_EQ(pdfPages(pdf), int(c.sheets.size())) << pdf;
        for (size_t i = 0; i < c.sheets.size(); ++i) {
            // -f and -l with the same number extract just sheet i + 1, so each check sees only
            // that sheet's text.
            const std::string page = run("pdftotext -f " + std::to_string(i + 1) + " -l " +
                                         std::to_string(i + 1) + " '" + pdf.string() + "' -");
            EXPECT_NE(page.find("Sheet " + std::to_string(c.sheets[i]) + "\n"), std::string::npos)
                << pdf << " sheet " << i + 1 << ": " << page;
        }
    }
}

TEST_F(PrintCommand, RefusesWhatItCannotPrint)
{
    // No arguments and a copy count that is not a number both give status 2. An unknown printer
    // and a malformed page list throw instead.
    EXPECT_EQ(nqreport::runPrint({}), 2);
    EXPECT_EQ(nqreport::runPrint({nqp.string(), "--copies", "two"}), 2);
    EXPECT_THROW(nqreport::runPrint({nqp.string(), "--printer", "No Such Printer"}),
                 std::exception);
    const fs::path pdf = dir / "bad.pdf";
    EXPECT_THROW(nqreport::runPrint({nqp.string(), "--pdf", pdf.string(), "--pages", "1,,3"}),
                 std::exception);
    // The page list is refused before any output file is created, so no partial PDF is left.
    EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(PrintCommand, APaperChangeGoesOnInTheSamePdfFile)
{
    nq::TnqReport report;
    nq::TnqEMFPages& pages = nq::preparedPages(report);
    for (int n = 1; n <= 4; ++n) {
        nq::TnqPage source(9, 0, 0, -1, n == 3 ? nq::poLandscape : nq::poPortrait);
        nq::TnqPreparedPage& page = pages.Add(source);
        nq::TnqMemoView memo;
        memo.Left = 60;
        memo.Top = 60;
        memo.Width = 300;
        memo.Height = 20;
        memo.Memo = {"Sheet " + std::to_string(n)};
        nq::writePrintingRecord(memo, page.ObjectStream);
    }
    const fs::path mixed = dir / "mixed.nqp";
    nq::SavePrepared(report, mixed.string());
    nq::stopPrinterModel();

    const fs::path pdf = dir / "mixed.pdf";
    ASSERT_EQ(nqreport::runPrint({mixed.string(), "--pdf", pdf.string()}), 0);
    ASSERT_EQ(pdfPages(pdf), 4);
    const std::string sizes = run("pdfinfo -f 1 -l 4 '" + pdf.string() + "'");
    for (int n = 1; n <= 4; ++n) {
        // The key must match pdfinfo's per-page line, including its padding spaces, or find fails
        // and the assertion prints the whole output.
        const std::string key = "Page    " + std::to_string(n) + " size: ";
        const size_t at = sizes.find(key);
        ASSERT_NE(at, std::string::npos) << sizes;
        const double width = std::stod(sizes.substr(at + key.size()));
        // Widths in PDF points: 595.3 for portrait A4 and 841.9 for page 3, which was built
        // landscape, all within one file.
        EXPECT_NEAR(width, n == 3 ? 841.9 : 595.3, 1.0) << "page " << n;
        const std::string page = run("pdftotext -f " + std::to_string(n) + " -l " +
                                     std::to_string(n) + " '" + pdf.string() + "' -");
        EXPECT_NE(page.find("Sheet " + std::to_string(n)), std::string::npos) << page;
    }
}

// Every word of a PDF with its box, as pdftotext -bbox gives them.
struct Word {
    std::string text;
    double box[4];
};

// Lines without a word tag, or whose four coordinates do not scan, are skipped. The text between
// '>' and "</word>" is kept as written, entities included, which is enough because both PDFs are
// read the same way.
std::vector<Word> words(const fs::path& pdf)
{
    std::vector<Word> found;
    std::istringstream html(run("pdftotext -bbox '" + pdf.string() + "' -"));
    for (std::string line; std::getline(html, line);) {
        const size_t at = line.find("<word ");
        if (at == std::string::npos)
            continue;
        // Value-initialised, so a failed scan leaves no garbage in box. Such words are skipped in
        // any case.
        Word word{};
        if (std::sscanf(line.c_str() + at,
                        "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &word.box[0],
                        &word.box[1], &word.box[2], &word.box[3]) != 4)
            continue;
        const size_t from = line.find('>', at) + 1;
        word.text = line.substr(from, line.find("</word>") - from);
        found.push_back(word);
    }
    return found;
}

TEST_F(PrintCommand, BuildAndPrintWriteTheSameGlyphsFromTheSamePages)
{
    // A report with Chinese and Latin text, right-aligned amounts and several bands.
    const std::string data = std::string(NQ_SOURCE_DIR) + "/examples/data/";
    nqreport::BuildOptions options;
    options.templatePath = std::string(NQ_BINARY_DIR) + "/examples/master_detail.nqf";
    options.data = {{"Orders", data + "orders.csv"}, {"Items", data + "order_items.csv"}};
    options.links = {{{"Items", "ORDER_NO"}, {"Orders", "ORDER_NO"}}};
    options.preparedFile = (dir / "built.nqp").string();
    options.pdfFile = (dir / "built.pdf").string();
    // One build run writes both the prepared file and its PDF. The print command then renders that
    // prepared file on its own, and the two PDFs are compared word by word.
    const nqreport::BuildResult built = nqreport::buildReport(options, nullptr);
    ASSERT_TRUE(built.completed && built.messages.empty());
    nq::stopPrinterModel();
    const fs::path printed = dir / "printed.pdf";
    ASSERT_EQ(nqreport::runPrint({options.preparedFile, "--pdf", printed.string()}), 0);

    const std::vector<Word> a = words(options.pdfFile);
    const std::vector<Word> b = words(printed);
    // Requiring more than 20 words makes sure text was really extracted. Otherwise two empty lists
    // would compare equal.
    ASSERT_GT(a.size(), 20u);
    ASSERT_EQ(a.size(), b.size());
    // Words are matched by position in the extracted order, with every box edge allowed to differ
    // by at most 0.1.
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].text, b[i].text);
        for (int edge = 0; edge < 4; ++edge)
            EXPECT_NEAR(a[i].box[edge], b[i].box[edge], 0.1) << a[i].text << " edge " << edge;
    }
}

TEST_F(PrintCommand, TwoWritersOfOneFileLeaveOneWholeFile)
{
    // Both at once, as two clerks printing to the same name: each writes a file of its
    // own beside the target and the last rename wins whole.
    const std::string program = std::string(NQ_BINARY_DIR) + "/tools/nqreport/nqreport";
    const fs::path pdf = dir / "shared.pdf";
    // Exported so that the background program, a Qt program, runs on the offscreen platform
    // without a display.
    std::string command = "QT_QPA_PLATFORM=offscreen; export QT_QPA_PLATFORM; ";
    for (int i = 0; i < 3; ++i)
        command += "'" + program + "' print '" + nqp.string() + "' --pdf '" + pdf.string() + "' & ";
    // wait -n runs once per writer and sets s to 1 if any of the three exits non-zero. The script
    // is written to a file and run with bash because wait -n is a bash builtin and popen uses sh.
    command += "s=0; for j in 1 2 3; do wait -n || s=1; done; echo status $s";
    std::ofstream(dir / "writers.sh") << command << "\n";
    EXPECT_EQ(run("bash '" + (dir / "writers.sh").string() + "' 2>&1"), "status 0\n");
    fs::remove(dir / "writers.sh");
    // The surviving file must be complete: all twelve pages, down to the last page's amount.
    EXPECT_EQ(pdfPages(pdf), 12);
    EXPECT_NE(run("pdftotext '" + pdf.string() + "' -").find("Amount 12.50"), std::string::npos);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    // Only the prepared file and the target are left, so no writer's own file is left beside the
    // target.
    EXPECT_EQ(files, (std::vector<std::string>{"report.nqp", "shared.pdf"}));
}

TEST(PrintersCommand, ListsTheVirtualPrinterLast)
{
    // An argument the command does not take gives status 2.
    ASSERT_EQ(nqreport::runPrinters({"extra"}), 2);
    std::ostringstream out;
    nq::stopPrinterModel();
    {
        // As the command sees them: installed printers, the PDF file printer, the
        // virtual printer.
        testing::internal::CaptureStdout();
        // runPrinters writes to std::cout, so gtest's capture collects its lines.
        ASSERT_EQ(nqreport::runPrinters({}), 0);
        out << testing::internal::GetCapturedStdout();
    }
    std::istringstream lines(out.str());
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);)
        names.push_back(line);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.back(),
              "  \xE8\x99\x9A\xE6\x8B\x9F\xE6\x89\x93\xE5\x8D\xB0\xE6\x9C\xBA"); // 虚拟打印机
    // Each line starts with a two-character marker, "* " for the selected printer and two spaces
    // otherwise. substr(2) accepts either marker here, while the last line is compared with its
    // two spaces, so it must not be the selected one.
    EXPECT_EQ(names[names.size() - 2].substr(2),
              "\xE6\x89\x93\xE5\x8D\xB0\xE5\x88\xB0PDF\xE6\x96\x87\xE4\xBB\xB6"); // 打印到PDF文件
    // rfind("* ", 0) tests only for the prefix. Exactly one line may carry it.
    int selected = 0;
    for (const std::string& name : names)
        selected += name.rfind("* ", 0) == 0;
    EXPECT_EQ(selected, 1);
}
