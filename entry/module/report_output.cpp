#include "entry/module/report_output.h"

#include "engine/build/prepared_pages_sink.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/model/report.h"
#include "engine/output/export/export_registry.h"
#include "engine/output/print_job.h"
#include "engine/output/qt/image_files.h"
#include "engine/output/qt/page_files.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"
#include "platform/gbk_codec.h"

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

// The pages go through the print job into a PDF file, drawn as on a printer, as
// nqreport writes them; the file is put in place only when complete.
void writePdf(nq::TnqReport& report, const std::string& path)
{
    nq::PdfFileOutput pdf(path);
    nq::engineState().DrawingErrors.clear();
    if (!nq::PrintPrepared(report, nq::preparedPages(report), pdf, {}, nullptr))
        throw nq::Error("The print into " + platform::utf8ToGbk(path) + " was stopped");
    // An object that could not be drawn (a damaged picture) fails the file.
    if (!nq::engineState().DrawingErrors.empty())
        throw nq::Error(nq::engineState().DrawingErrors.front());
    pdf.Commit();
}

// Any other registered format (spreadsheet, web page, text, page images) by the
// file's extension, put in place when complete.
void writeExport(nq::TnqReport& report, const std::string& path)
{
    nq::ReportExport job(path, {});
    nq::engineState().DrawingErrors.clear();
    if (!job.Run(report, nq::preparedPages(report)))
        throw nq::Error("The export into " + platform::utf8ToGbk(path) + " was stopped");
    if (!nq::engineState().DrawingErrors.empty())
        throw nq::Error(nq::engineState().DrawingErrors.front());
    job.Commit();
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
    // Either writer stages its file beside the target and names the target when it fails.
    nq::registerObjectExportFormats();
    nq::registerDrawnExportFormats();
    const nq::ExportFormatInfo* format = nq::exportFormatForPath(path);
    if (endsWithNqp(path))
        nq::SavePrepared(report, platform::utf8ToGbk(path));
    else if (format && format->Name != "PDF")
        writeExport(report, path);
    else // a PDF, also for a name no format claims, as before there were others
        writePdf(report, path);
}

} // namespace velmo
