#include "entry/module/report_output.h"

#include "engine/build/prepared_pages_sink.h"
#include "engine/model/report.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"
#include "engine/core/errors.h"
#include "engine/output/print_job.h"
#include "engine/output/qt_print_target.h"
#include "entry/module/module_lifecycle.h"
#include "platform/gbk_codec.h"
#include "platform/qt/qt_pdf_printer.h"
#include "platform/qt/qt_printer.h"

#include <algorithm>
#include <cctype>

namespace velmo {
namespace {

bool endsWithNqp(std::string path)
{
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".nqp") == 0;
}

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
        throw nq::Error("The print into " + platform::utf8ToGbk(path) + " was stopped");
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
    if (endsWithNqp(path))
        nq::SavePrepared(report, platform::utf8ToGbk(path));
    else
        writePdf(report, path);
}

} // namespace velmo
