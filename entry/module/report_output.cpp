#include "entry/module/report_output.h"

#include "engine/build/prepared_pages_sink.h"
#include "engine/core/errors.h"
#include "engine/model/report.h"
#include "engine/output/print_job.h"
#include "engine/output/qt_print_target.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"
#include "entry/module/module_lifecycle.h"
#include "platform/gbk_codec.h"
#include "platform/qt/qt_pdf_printer.h"
#include "platform/qt/qt_printer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo {
namespace {

bool endsWithNqp(std::string path)
{
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".nqp") == 0;
}

std::string trimmedMessage(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == ':'))
        text.pop_back();
    return text;
}

// The file being written beside its target, under a hidden name with the target's
// extension; removed unless it was moved into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) : target_(target)
    {
        namespace fs = std::filesystem;
        const fs::path to(target);
        const std::string extension = to.extension().string();
        const fs::path folder = to.parent_path().empty() ? fs::path(".") : to.parent_path();
        std::string pattern =
            (folder / ("." + to.stem().string() + ".XXXXXX")).string() + extension;
        const int fd = ::mkstemps(pattern.data(), int(extension.size()));
        if (fd < 0)
            throw nq::Error("Cannot create file \"" + platform::utf8ToGbk(target) +
                            "\": " + std::strerror(errno));
        // The finished file gets the permissions of any other new file.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        ::close(fd);
        path_ = pattern;
    }
    ~TemporaryFile()
    {
        if (!path_.empty())
            std::remove(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& path() const { return path_; }

    void moveIntoPlace()
    {
        if (std::rename(path_.c_str(), target_.c_str()) != 0)
            throw nq::Error("Cannot write file \"" + platform::utf8ToGbk(target_) +
                            "\": " + std::strerror(errno));
        path_.clear();
    }

private:
    std::string target_;
    std::string path_;
};

// The pages go through the print job to the printer into PDF files, as a user printing
// them to a file gets them; the current printer is given back afterwards.
void writePdf(nq::TnqReport& report, const std::string& path)
{
    platform::QtPrinterSystem& printers = modulePrinters();
    const int previous = printers.currentIndex();
    const std::string previousFile = printers.pdfPrinter().outputFile();
    printers.setCurrentIndex(printers.pdfIndex());
    printers.pdfPrinter().setOutputFile(platform::utf8ToGbk(path));
    bool completed = false;
    try {
        nq::TnqQtPrintTarget target(printers);
        completed = nq::PrintPrepared(report, nq::preparedPages(report), target, {}, nullptr);
    } catch (...) {
        printers.pdfPrinter().setOutputFile(previousFile);
        printers.setCurrentIndex(previous);
        throw;
    }
    printers.pdfPrinter().setOutputFile(previousFile);
    printers.setCurrentIndex(previous);
    if (!completed)
        throw nq::Error("the print was stopped");
}

} // namespace

int buildPages(nq::TnqReport& report)
{
    if (!nq::BuildPages(report, nullptr))
        return 0;
    return nq::preparedPages(report).Count();
}

void writePages(nq::TnqReport& report, const std::string& path)
{
    if (path.empty())
        throw nq::Error("No output file named");
    TemporaryFile file(path);
    try {
        if (endsWithNqp(path))
            nq::SavePrepared(report, platform::utf8ToGbk(file.path()));
        else
            writePdf(report, file.path());
    } catch (const std::exception& e) {
        // The message of the failing step names the temporary file, or no file at all.
        throw nq::Error("Cannot write file \"" + platform::utf8ToGbk(path) +
                        "\": " + trimmedMessage(e.what()));
    }
    file.moveIntoPlace();
}

} // namespace velmo
