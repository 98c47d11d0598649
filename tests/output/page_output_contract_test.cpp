// What every file format behind the print job promises: each page on a sheet of its
// own paper, the file in place only once committed, and a stopped, dropped or failed
// job leaving the old file as it was and no temporary behind.

#include "engine/core/errors.h"
#include "engine/output/page_output.h"
#include "engine/output/print_job.h"
#include "engine/output/qt/page_files.h"
#include "engine/output/qt/qt_print_target.h"
#include "output_fixture.h"
#include "platform/qt/qt_page_files.h"
#include "platform/qt/qt_pdf_printer.h"
#include "platform/qt/qt_printer.h"

#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

using namespace nq;
using namespace outputtest;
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

struct Format {
    const char* name;
    // The output writing into `place` (a folder).
    std::function<std::unique_ptr<PageOutput>(const fs::path& place)> make;
    // The file holding the first page.
    std::function<fs::path(const fs::path& place)> firstFile;
    // The sheets written, "WxH" in device pixels or points, one per page.
    std::function<std::vector<std::string>(const fs::path& place)> sheets;
};

void PrintTo(const Format& format, std::ostream* out)
{
    *out << format.name;
}

std::vector<std::string> pdfSheets(const fs::path& place)
{
    std::vector<std::string> sheets;
    std::istringstream info(
        run("pdfinfo -f 1 -l 99 '" + (place / "out.pdf").string() + "' 2>/dev/null"));
    for (std::string line; std::getline(info, line);) {
        // "Page    1 size: 595.28 x 841.89 pts (A4)"
        const size_t at = line.find(" size: ");
        if (line.rfind("Page ", 0) != 0 || at == std::string::npos)
            continue;
        double w = 0;
        double h = 0;
        std::sscanf(line.c_str() + at + 7, "%lf x %lf", &w, &h);
        sheets.push_back(std::to_string(int(w + 0.5)) + "x" + std::to_string(int(h + 0.5)));
    }
    return sheets;
}

std::vector<std::string> pngSheets(const fs::path& place)
{
    std::vector<std::string> sheets;
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "page-%03d.png", n);
        const QImage image(QString::fromStdString((place / "pages" / name).string()));
        if (image.isNull())
            break;
        sheets.push_back(std::to_string(image.width()) + "x" + std::to_string(image.height()));
    }
    return sheets;
}

const Format kFormats[] = {
    {"Pdf",
     [](const fs::path& place) {
         return std::make_unique<PdfFileOutput>((place / "out.pdf").string());
     },
     [](const fs::path& place) { return place / "out.pdf"; }, pdfSheets},
    {"Png",
     [](const fs::path& place) {
         return std::make_unique<PngFolderOutput>((place / "pages").string(), 1.0);
     },
     [](const fs::path& place) { return place / "pages" / "page-001.png"; }, pngSheets},
};

// A4 portrait, A4 landscape, A5 portrait: 595 x 842, 842 x 595, 420 x 595 points.
const std::vector<std::string> kPdfSheets = {"595x842", "842x595", "420x595"};
// The same at 92 dpi (one report unit a pixel, rounded to whole dots per inch).
const std::vector<std::string> kPngSheets = {"761x1076", "1076x761", "536x761"};

class PageOutputContract : public OutputTest, public ::testing::WithParamInterface<Format> {
protected:
    void SetUp() override
    {
        platform::ensureGuiApplication();
        OutputTest::SetUp();
        place = fs::temp_directory_path() /
                ("nq_page_output_" + std::string(GetParam().name) + std::to_string(::getpid()));
        fs::remove_all(place);
        fs::create_directories(place / "pages");
        addPage({"Page 1", "Line 1.1"});
        addPage({"Page 2"}, 9, poLandscape);
        addPage({"Page 3"}, 11);
    }
    void TearDown() override
    {
        if (mounted)
            std::system(("umount '" + place.string() + "' 2>/dev/null").c_str());
        fs::remove_all(place);
        OutputTest::TearDown();
    }

    // A previous file at the target, which only a committed output replaces.
    void writeOld() { std::ofstream(GetParam().firstFile(place), std::ios::binary) << "old"; }

    // Any file of the folders that is not a target: a temporary left behind.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(place)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name.find(".part") != std::string::npos)
                found.push_back(name);
        }
        return found;
    }

    std::vector<std::string> expectedSheets() const
    {
        return std::string(GetParam().name) == "Pdf" ? kPdfSheets : kPngSheets;
    }

    fs::path place;
    bool mounted = false;
};

} // namespace

TEST_P(PageOutputContract, WritesEveryPageOnItsPaperOnlyWhenCommitted)
{
    writeOld();
    std::unique_ptr<PageOutput> output = GetParam().make(place);
    ASSERT_TRUE(PrintPrepared(report, store(), *output, {}, nullptr));
    // Finished is not yet in place.
    EXPECT_EQ(readAll(GetParam().firstFile(place)), "old");
    output->Commit();
    EXPECT_EQ(GetParam().sheets(place), expectedSheets());
    EXPECT_TRUE(leftovers().empty());
    // The job measured each page on the sheet it wrote.
    EXPECT_GT(store()[1].Metrics.SheetWidthDev, store()[1].Metrics.SheetHeightDev);
    EXPECT_EQ(store()[1].Metrics.OffsetXDev, 0);
    EXPECT_EQ(store()[2].Metrics.AreaWidthDev, store()[2].Metrics.SheetWidthDev);
}

TEST_P(PageOutputContract, AStoppedOrDroppedJobLeavesTheOldFileAndNoTemporary)
{
    writeOld();
    report.OnProgress = [&](int pageNo) { report.Stopped = pageNo == 2; };
    {
        std::unique_ptr<PageOutput> output = GetParam().make(place);
        EXPECT_FALSE(PrintPrepared(report, store(), *output, {}, nullptr));
    }
    EXPECT_EQ(readAll(GetParam().firstFile(place)), "old");
    EXPECT_TRUE(leftovers().empty());

    // Finished but never committed: dropped whole.
    report.OnProgress = nullptr;
    {
        std::unique_ptr<PageOutput> output = GetParam().make(place);
        EXPECT_TRUE(PrintPrepared(report, store(), *output, {}, nullptr));
    }
    EXPECT_EQ(readAll(GetParam().firstFile(place)), "old");
    EXPECT_TRUE(leftovers().empty());
}

TEST_P(PageOutputContract, AFolderThatTakesNoFileIsAnErrorNamingIt)
{
    // A path through a plain file: no folder can be made there, even for root.
    std::ofstream(place / "plain") << "x";
    std::unique_ptr<PageOutput> output = GetParam().make(place / "plain");
    try {
        PrintPrepared(report, store(), *output, {}, nullptr);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find((place / "plain").string()), std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(leftovers().empty());
}

TEST_P(PageOutputContract, AFullDiskIsAnErrorAndLeavesTheOldFile)
{
    if (std::system(
            ("mount -t tmpfs -o size=16k tmpfs '" + place.string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no small file system can be mounted here (needs root)";
    mounted = true;
    fs::create_directories(place / "pages");
    writeOld();
    // Enough pages to fill 16 KB in either format.
    for (int n = 4; n <= 40; ++n)
        addPage({"Page " + std::to_string(n), "Line " + std::to_string(n) + ".1 of a full disk"});
    std::unique_ptr<PageOutput> output = GetParam().make(place);
    EXPECT_THROW(
        {
            if (PrintPrepared(report, store(), *output, {}, nullptr))
                output->Commit();
        },
        Error);
    EXPECT_EQ(readAll(GetParam().firstFile(place)), "old");
    EXPECT_TRUE(leftovers().empty());
}

// A file per page must not hold a descriptor per page until the job is committed: a
// long report ran out of them.
TEST_P(PageOutputContract, AReportOfMorePagesThanOpenFilesIsWritten)
{
    for (int n = 4; n <= 40; ++n)
        addPage({"Page " + std::to_string(n)});
    const auto open = std::distance(fs::directory_iterator("/proc/self/fd"), {});
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(open + 12);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    bool written = false;
    try {
        std::unique_ptr<PageOutput> output = GetParam().make(place);
        if (PrintPrepared(report, store(), *output, {}, nullptr)) {
            output->Commit();
            written = true;
        }
    } catch (const Error& e) {
        ADD_FAILURE() << e.what();
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(written);
    EXPECT_TRUE(leftovers().empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, PageOutputContract, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The PDF file printer of the print dialog, as the preview prints on it.
class PdfFilePrinter : public OutputTest {
protected:
    void SetUp() override
    {
        platform::ensureGuiApplication();
        system = std::make_unique<platform::QtPrinterSystem>();
        system->setCurrentIndex(system->pdfIndex());
        OutputTest::SetUp();
        place = fs::temp_directory_path() / ("nq_pdf_printer_" + std::to_string(::getpid()));
        fs::create_directories(place);
        addNumberedPages(3);
    }
    void TearDown() override
    {
        fs::remove_all(place);
        OutputTest::TearDown();
    }
    platform::PrinterSystem* printers() override { return system.get(); }

    bool print() { return PrintOnCurrentPrinter(report, store(), *system, {}, nullptr); }

    std::unique_ptr<platform::QtPrinterSystem> system;
    fs::path place;
};

} // namespace

TEST_F(PdfFilePrinter, WritesTheFileTheUserNamesOrReportsWhyItCannot)
{
    // No file named: nothing printed, nothing said.
    ui.fileAnswers = {std::nullopt};
    EXPECT_FALSE(print());
    EXPECT_TRUE(fs::is_empty(place));

    // A folder that is not there: an error naming the file, which the preview shows in
    // its message box.
    const std::string missing = (place / "no folder" / "out.pdf").string();
    ui.fileAnswers = {missing};
    try {
        print();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_empty(place));

    const fs::path written = place / "out.pdf";
    ui.fileAnswers = {written.string()};
    EXPECT_TRUE(print());
    EXPECT_EQ(pdfSheets(place), (std::vector<std::string>{"595x842", "595x842", "595x842"}));
    // The next print asks again.
    EXPECT_EQ(system->pdfPrinter().outputFile(), "");
}
