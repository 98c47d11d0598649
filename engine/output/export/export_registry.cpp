/*
 * Keeps the table of export formats and runs one export into a file. registerExportFormat fills a
 * process-wide list, which exportFormatForPath searches by the path's lower-cased extension.
 * ReportExport picks its entry on construction. Run then either prints the pages through a
 * PageOutput or hands them to an ExportFormat through ExportPages. ExportPages points the report's
 * export hook at the format for the walk, collects and writes each page (after surveying all of
 * them when the format asks), then finishes the format or aborts it. Commit and Abort go to
 * whichever object Run made.
 */
#include "engine/output/export/export_registry.h"

#include "engine/build/build_progress.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/report.h"
#include "engine/output/export/export_format.h"
#include "engine/output/export/html_export.h"
#include "engine/output/export/text_export.h"
#include "engine/output/export/xlsx_export.h"
#include "engine/output/page_output.h"
#include "engine/output/print_job.h"
#include "engine/prepared/emf_pages.h"
#include "platform/gbk_codec.h"

#include <algorithm>
#include <cctype>

namespace nq {
namespace {

// A function-local static, built on first use, so registration from any start-up code finds it; a
// deque, so the pointers exportFormatForPath returns stay valid while formats are pushed at the
// back.
std::deque<ExportFormatInfo>& registry()
{
    static std::deque<ExportFormatInfo> formats;
    return formats;
}

// Takes the text after the last dot, and only when that dot lies after the last '/':
// "out/Report.XLSX" gives "xlsx", "dir.v2/report" and "report." give an empty string.
std::string lowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

// The report's hook points at the format while the pages are handed over, and the
// engine state is that of printing the report; both are given back however it ends.
class ExportScope {
public:
    // kept_ copies the whole engine state, but only the active report, the outer report and the
    // document mode are set here and given back.
    ExportScope(TnqReport& report, ExportFormat& format) : report_(report), kept_(engineState())
    {
        EngineState& state = engineState();
        state.ActiveReport = &report;
        state.OuterReport = &report;
        state.DocumentMode = DocumentModeKind::Printing;
        // The filter in place before is kept and put back by the destructor, so the hook points at
        // it again after the export.
        keptFilter_ = report.CurrentExportFilter;
        report.CurrentExportFilter = &format;
    }
    ~ExportScope()
    {
        report_.CurrentExportFilter = keptFilter_;
        EngineState& state = engineState();
        state.ActiveReport = kept_.ActiveReport;
        state.OuterReport = kept_.OuterReport;
        state.DocumentMode = kept_.DocumentMode;
    }
    ExportScope(const ExportScope&) = delete;
    ExportScope& operator=(const ExportScope&) = delete;

private:
    TnqReport& report_;
    EngineState kept_;
    ExportFilter* keptFilter_ = nullptr;
};

} // namespace

// Names are compared exactly; a replaced entry keeps its place in the list, so the order in which
// extensions are looked up does not change.
void registerExportFormat(ExportFormatInfo format)
{
    auto& formats = registry();
    for (ExportFormatInfo& known : formats) {
        if (known.Name == format.Name) {
            known = std::move(format);
            return;
        }
    }
    formats.push_back(std::move(format));
}

const std::deque<ExportFormatInfo>& exportFormats()
{
    return registry();
}

// The first registered format that lists the extension wins when two formats share one; an empty
// extension matches nothing.
const ExportFormatInfo* exportFormatForPath(const std::string& path)
{
    const std::string extension = lowerExtension(path);
    if (extension.empty())
        return nullptr;
    for (const ExportFormatInfo& format : registry())
        if (std::find(format.Extensions.begin(), format.Extensions.end(), extension) !=
            format.Extensions.end())
            return &format;
    return nullptr;
}

// Each maker wraps the concrete format as an ExportFormat and leaves MakeOutput null, so Run takes
// the ExportPages route; "txt" and "tsv" both give tab-separated text.
void registerObjectExportFormats()
{
    registerExportFormat({"XLSX",
                          {"xlsx"},
                          [](const std::string& path, const ExportOptions& options) {
                              return std::unique_ptr<ExportFormat>(
                                  std::make_unique<XlsxExport>(path, options.SheetPerPage));
                          },
                          nullptr});
    registerExportFormat({"HTML",
                          {"html", "htm"},
                          [](const std::string& path, const ExportOptions& options) {
                              return std::unique_ptr<ExportFormat>(
                                  std::make_unique<HtmlExport>(path, options.HtmlTable));
                          },
                          nullptr});
    registerExportFormat({"CSV",
                          {"csv"},
                          [](const std::string& path, const ExportOptions& options) {
                              return std::unique_ptr<ExportFormat>(std::make_unique<TextExport>(
                                  path, TextExport::Separator::Comma, options.Gbk));
                          },
                          nullptr});
    registerExportFormat({"Text",
                          {"txt", "tsv"},
                          [](const std::string& path, const ExportOptions& options) {
                              return std::unique_ptr<ExportFormat>(std::make_unique<TextExport>(
                                  path, TextExport::Separator::Tab, options.Gbk));
                          },
                          nullptr});
}

bool ExportPages(TnqReport& report, TnqEMFPages& pages, ExportFormat& format,
                 TnqBuildProgress* progress)
{
    // Made before anything else, so the hook and engine state are given back whichever way the
    // function leaves.
    ExportScope scope(report, format);
    // A stop left from an earlier run would otherwise end this export after its first page.
    report.Stopped = false;
    const std::string title = report.Title.empty() ? text(TextId::UntitledJob) : report.Title;
    format.BeginDocument(title);
    try {
        // Each walk re-exports every page through the hook, so with a survey each page is
        // collected twice; a walk returns false right after the page on which the report was
        // stopped.
        const auto walk = [&](bool survey) {
            for (int index = 0; index < pages.Count(); ++index) {
                format.beginCollecting(pages.Item(index), index);
                pages.ExportPage(index);
                format.finishCollecting();
                if (survey)
                    format.SurveyPage(format.collected());
                else
                    format.WritePage(format.collected());
                // OnProgress receives the 1-based count of pages handed over so far.
                if (report.OnProgress)
                    report.OnProgress(index + 1);
                else if (progress)
                    progress->SetFirstLine(text(TextId::PrintingPage) + std::to_string(index + 1));
                // Events are processed even when OnProgress reports, so that a stop asked in
                // between can set report.Stopped.
                if (progress)
                    progress->ProcessEvents();
                if (report.Stopped)
                    return false;
            }
            return true;
        };
        // The write walk runs only if the survey walk, when there is one, was not stopped; either
        // stop aborts the format and clears Stopped again.
        if ((format.WantsSurvey() && !walk(true)) || !walk(false)) {
            format.Abort();
            report.Stopped = false;
            return false;
        }
        format.Finish();
    } catch (...) {
        format.Abort();
        throw;
    }
    return true;
}

// path_ is declared before info_, so it already holds the moved path when the format is looked up.
ReportExport::ReportExport(std::string path, const ExportOptions& options)
    : path_(std::move(path)), options_(options), info_(exportFormatForPath(path_))
{
    if (!info_)
        throw Error("No export format writes \"" + platform::utf8ToGbk(path_) + "\"");
}

// An export that was never committed is dropped when the object goes away.
ReportExport::~ReportExport()
{
    Abort();
}

bool ReportExport::Run(TnqReport& report, TnqEMFPages& pages, TnqBuildProgress* progress)
{
    // Drops whatever a previous Run left, so each Run starts a fresh file.
    Abort();
    if (info_->MakeOutput) {
        output_ = info_->MakeOutput(path_, options_);
        // Formats with an output maker are drawn through the print job with default print options
        // instead of the export hook.
        return PrintPrepared(report, pages, *output_, {}, progress);
    }
    format_ = info_->MakeFormat(path_, options_);
    return ExportPages(report, pages, *format_, progress);
}

std::vector<std::string> ReportExport::Warnings() const
{
    // Only an object that also implements ExportWarnings has warnings; otherwise, and before Run,
    // the list is empty.
    const auto* notes = output_ ? dynamic_cast<const ExportWarnings*>(output_.get())
                                : dynamic_cast<const ExportWarnings*>(format_.get());
    return notes ? notes->Warnings() : std::vector<std::string>();
}

// Throws when Run has made neither an output nor a format.
void ReportExport::Commit()
{
    if (output_)
        output_->Commit();
    else if (format_)
        format_->Commit();
    else
        throw Error("\"" + platform::utf8ToGbk(path_) + "\" is not complete");
}

// Either object may be aborted repeatedly; after a Run only one of them is set.
void ReportExport::Abort()
{
    if (output_)
        output_->Abort();
    if (format_)
        format_->Abort();
}

} // namespace nq
