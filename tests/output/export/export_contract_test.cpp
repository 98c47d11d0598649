// What every registered export format promises: pages in, a file out that its kind of
// reader takes, in place only once committed; a stop or an error on the way leaves the
// old file as it was and no temporary behind.

#include "engine/core/errors.h"
#include "engine/output/qt/image_files.h"
#include "export_fixture.h"
#include "platform/qt/qt_page_files.h"

#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <map>

using namespace nq;
using namespace exporttest;

namespace {

// Runs a shell command and returns all it printed; if popen fails the result is empty, so any
// reader built on it reports false.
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

// How a file of each format is read: true when the file reads and shows `text`.
using Reader = bool (*)(const fs::path& file, const std::string& text);

bool holds(const fs::path& file, const std::string& text)
{
    // The file is read in binary so "\r\n" is compared as written.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return bytes.find(text) != std::string::npos;
}

// The XLSX reader looks for a line "s " plus the text in the script's output; the PDF reader
// searches the text pdftotext prints to standard output.
const std::map<std::string, Reader> kReaders = {
    {"XLSX",
     [](const fs::path& file, const std::string& text) {
         return run("python3 '" NQ_SOURCE_DIR "/tests/output/export/xlsx_reader.py' '" +
                    file.string() + "'")
                    .find("s " + text) != std::string::npos;
     }},
    {"HTML",
     [](const fs::path& file, const std::string& text) {
         return holds(file, "<!DOCTYPE html>") && holds(file, ">" + text + "<");
     }},
    {"CSV",
     [](const fs::path& file, const std::string& text) { return holds(file, text + "\r\n"); }},
    {"Text",
     [](const fs::path& file, const std::string& text) { return holds(file, text + "\n"); }},
    {"PDF",
     [](const fs::path& file, const std::string& text) {
         return run("pdftotext '" + file.string() + "' - 2>/dev/null").find(text) !=
                std::string::npos;
     }},
    {"PNG",
     [](const fs::path& file, const std::string&) {
         // Pixels carry no text: an A4 page image with the ink of a text on it.
         const QImage image(QString::fromStdString(file.string()));
         // The page must be at least 700 by 1000 pixels, and some dark pixel (grey below 128) must
         // lie in the top quarter of its left half, where "Page one" is drawn at 40, 40.
         if (image.width() < 700 || image.height() < 1000)
             return false;
         for (int y = 0; y < image.height() / 4; ++y)
             for (int x = 0; x < image.width() / 2; ++x)
                 if (qGray(image.pixel(x, y)) < 128)
                     return true;
         return false;
     }},
    {"SVG", [](const fs::path& file,
               const std::string& text) { return holds(file, "<svg") && holds(file, text); }},
};

// The fixture is parameterised by format name, with three prepared pages, the first holding two
// objects.
class ExportContract : public ExportTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        // The GUI application has to exist before the drawn formats are registered.
        platform::ensureGuiApplication();
        registerDrawnExportFormats();
        ExportTest::SetUp();
        addObjects({{40, 40, 300, 18, "Page one"}, {40, 58, 300, 18, "Line 1.1"}});
        addObjects({{40, 40, 300, 18, "Page two"}});
        addObjects({{40, 40, 300, 18, "Page three"}});
    }

    const ExportFormatInfo& format() const
    {
        for (const ExportFormatInfo& f : exportFormats())
            if (f.Name == GetParam())
                return f;
        // A parameter that names no registered format fails loudly rather than testing nothing.
        throw std::logic_error("no format " + GetParam());
    }
    // The target takes the format's first extension.
    fs::path target() const { return place / ("out." + format().Extensions.front()); }

    // Every file of the folder, by name.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(place))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// This builds the parameter list outside any fixture, so it registers both kinds of format itself.
std::vector<std::string> registeredNames()
{
    registerObjectExportFormats();
    registerDrawnExportFormats();
    std::vector<std::string> names;
    for (const ExportFormatInfo& f : exportFormats())
        names.push_back(f.Name);
    return names;
}

} // namespace

TEST_P(ExportContract, WritesAFileItsReaderTakesOnlyOnCommit)
{
    ASSERT_TRUE(kReaders.count(GetParam())) << "no reader for " << GetParam();
    ReportExport job(target().string(), {});
    ASSERT_TRUE(job.Run(report, store()));
    // Before Commit, every file written carries ".part" in its name.
    for (const std::string& name : files())
        EXPECT_NE(name.find(".part"), std::string::npos) << "in place before the commit: " << name;
    // Commit moves the files into place, after which no ".part" name may remain.
    job.Commit();
    const std::vector<std::string> names = files();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names)
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    // One file, or one per page for the page images.
    if (names.size() > 1)
        EXPECT_EQ(names, (std::vector<std::string>{"out-001." + format().Extensions.front(),
                                                   "out-002." + format().Extensions.front(),
                                                   "out-003." + format().Extensions.front()}));
    else
        EXPECT_EQ(names.front(), target().filename().string());
    EXPECT_TRUE(kReaders.at(GetParam())(place / names.front(), "Page one"))
        << "unreadable " << names.front();
}

TEST_P(ExportContract, AStopOrAnErrorLeavesTheOldFileAndNoTemporary)
{
    // The target already holds "old" before either run, so the run must not touch it.
    std::ofstream(target(), std::ios::binary) << "old";
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stop" : "error");
        // Calls numbered below 2 pass; from the first call numbered 2 or more, the run is either
        // stopped or fails with an Error.
        report.OnProgress = [&](int pageNo) {
            if (pageNo < 2)
                return;
            if (stop)
                report.Stopped = true;
            else
                throw Error("disk gone");
        };
        ReportExport job(target().string(), {});
        if (stop)
            EXPECT_FALSE(job.Run(report, store()));
        else
            EXPECT_THROW(job.Run(report, store()), Error);
        // After a stop or an error the folder holds only the old target, with no temporary left.
        EXPECT_EQ(files(), std::vector<std::string>{target().filename().string()});
        EXPECT_EQ(readFile(target()), "old");
    }
}

// Each instance is named by its format name.
INSTANTIATE_TEST_SUITE_P(EveryFormat, ExportContract, ::testing::ValuesIn(registeredNames()),
                         [](const auto& info) { return info.param; });

namespace {

class PageImageExport : public ExportTest {
protected:
    void SetUp() override
    {
        platform::ensureGuiApplication();
        registerDrawnExportFormats();
        ExportTest::SetUp();
        addObjects({{40, 40, 300, 18, "Page one"}});
    }
};

} // namespace

// An A4 page (210 x 297 mm) as an image of as many pixels as the resolution asked gives.
TEST_F(PageImageExport, PagesAreDrawnAtTheResolutionAsked)
{
    for (const int dpi : {50, 96, 200}) {
        SCOPED_TRACE(dpi);
        // At 96 dpi, 210 mm is 793.7 pixels and 297 mm is 1122.5 pixels; a tolerance of one pixel
        // allows for rounding.
        const double width = 210 / 25.4 * dpi;
        const double height = 297 / 25.4 * dpi;
        ASSERT_TRUE(exportTo("page.png", {.Dpi = dpi}));
        const QImage image(QString::fromStdString((place / "page.png").string()));
        EXPECT_NEAR(image.width(), width, 1.0);
        EXPECT_NEAR(image.height(), height, 1.0);

        ASSERT_TRUE(exportTo("page.svg", {.Dpi = dpi}));
        const std::string svg = readFile(place / "page.svg");
        const size_t box = svg.find("viewBox=\"0 0 ");
        ASSERT_NE(box, std::string::npos);
        int boxWidth = 0, boxHeight = 0;
        // sscanf reads the two integers after "viewBox=\"0 0 ", which give the drawing's size in
        // pixels.
        ASSERT_EQ(std::sscanf(svg.c_str() + box, "viewBox=\"0 0 %d %d", &boxWidth, &boxHeight), 2);
        EXPECT_NEAR(boxWidth, width, 1.0);
        EXPECT_NEAR(boxHeight, height, 1.0);
        // Whatever the resolution, the drawing is as wide as the paper.
        double millimetres = 0;
        ASSERT_EQ(std::sscanf(svg.c_str() + svg.find("<svg width=\""), "<svg width=\"%lfmm",
                              &millimetres),
                  1);
        // The width attribute is in millimetres and stays at 210 whatever the dpi.
        EXPECT_NEAR(millimetres, 210, 1.0);
    }
}
