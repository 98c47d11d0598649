/*
 * Turns a prepared report file into an export file whose format is chosen by the output's
 * extension. runExport reads the arguments with takeExportOption, registers the export formats and
 * checks both paths before any work starts. An ExportScope then installs a measuring canvas, a
 * scripted UI and the printer model for the length of the export. The report is loaded and a
 * ReportExport job runs over its pages. The job is committed only when it completed, no interrupt
 * was requested and no drawing error was recorded; otherwise it is aborted and nothing is written.
 */
#include "tools/nqreport/export_command.h"

#include "engine/core/engine_state.h"
#include "engine/model/report.h"
#include "engine/output/qt/image_files.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"
#include "engine/printer/printer_model.h"
#include "platform/measuring_canvas.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_page_files.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "tools/nqreport/cli_text.h"
#include "tools/nqreport/terminal_progress.h"

#include <filesystem>
#include <iostream>

namespace nqreport {

// Same text as the tail of kUsage below; an option added to takeExportOption belongs in both
// strings.
const char* const kExportOptionsUsage =
    "[--dpi N] [--encoding utf-8|gbk] [--sheet-per-page] [--table]";

namespace {

constexpr const char* kUsage = "usage: nqreport export FILE.nqp OUT.xlsx|.html|.csv|.txt|.png|"
                               ".svg|.pdf [--dpi N] [--encoding utf-8|gbk] [--sheet-per-page] "
                               "[--table]";

// Must run before nq::exportFormatForPath or nq::exportFormats are asked anything, since both
// callers below look formats up only after it.
void registerFormats()
{
    nq::registerObjectExportFormats();
    nq::registerDrawnExportFormats();
}

// Joins every extension of every format for error messages, each with a leading dot. For example,
// formats writing xlsx and html give ".xlsx, .html".
std::string knownExtensions()
{
    std::string list;
    for (const nq::ExportFormatInfo& format : nq::exportFormats())
        for (const std::string& extension : format.Extensions)
            list += (list.empty() ? "." : ", .") + extension;
    return list;
}

// What the prepared report is exported with: the fonts of the display system for
// measuring, the virtual printer for its paper, no dialogs.
class ExportScope {
public:
    // Order matters: the GUI application must exist before the Qt measuring canvas is created. The
    // previous canvas and services are kept for the destructor. Only the ui member of the
    // installed services is replaced; the rest is copied unchanged.
    ExportScope()
    {
        platform::ensureGuiApplication();
        measuring_ = platform::QtCanvas::createMeasuring();
        previousMeasuring_ = platform::installMeasuringCanvas(measuring_.get());
        platform::Services services = platform::installedServices();
        services.ui = &ui_;
        previous_ = platform::installServices(services);
        nq::startPrinterModel(nullptr);
    }
    // Undoes the constructor in reverse order, so the printer model stops while this scope's
    // services are still installed.
    ~ExportScope()
    {
        nq::stopPrinterModel();
        platform::installServices(previous_);
        platform::installMeasuringCanvas(previousMeasuring_);
    }
    // A copy's destructor would reinstall the saved canvas and services a second time, and the
    // canvas could be freed twice.
    ExportScope(const ExportScope&) = delete;
    ExportScope& operator=(const ExportScope&) = delete;

private:
    // Owns the canvas installed as the measuring canvas; it must stay alive until the destructor
    // reinstalls previousMeasuring_.
    std::unique_ptr<platform::QtCanvas> measuring_;
    platform::Canvas* previousMeasuring_ = nullptr;
    // Its address is installed as services.ui, so it must live as long as the scope.
    platform::ScriptedUi ui_;
    platform::Services previous_;
};

} // namespace

// For an option with a value, value() advances i onto that value, so the caller's ++i steps past
// it. For example, args {"--dpi", "300"} at i 0 leave i at 1 and Dpi at 300. An option given as
// the last argument throws instead of reading past the end.
bool takeExportOption(const Arguments& args, size_t& i, nq::ExportOptions& options)
{
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string& {
        if (i + 1 >= args.size())
            throw commandError(arg + " needs a value");
        return args[++i];
    };
    if (arg == "--dpi") {
        const std::string& text = value();
        char* end = nullptr;
        const long dpi = std::strtol(text.c_str(), &end, 10);
        // end == start refuses an empty value, and *end != '\0' refuses trailing text. "300dpi"
        // and "72.5" are therefore refused, as is any value outside 10..2400.
        if (end == text.c_str() || *end != '\0' || dpi < 10 || dpi > 2400)
            throw commandError("--dpi takes a resolution from 10 to 2400, got '" + text + "'");
        options.Dpi = int(dpi);
    } else if (arg == "--encoding") {
        const std::string& text = value();
        if (text == "gbk" || text == "GBK")
            options.Gbk = true;
        else if (text == "utf-8" || text == "UTF-8" || text == "utf8")
            options.Gbk = false;
        else
            throw commandError("--encoding takes utf-8 or gbk, got '" + text + "'");
    } else if (arg == "--sheet-per-page") {
        options.SheetPerPage = true;
    } else if (arg == "--table") {
        options.HtmlTable = true;
    } else {
        // i is left unchanged, so the caller treats args[i] as a path or as an unknown option.
        return false;
    }
    return true;
}

void checkExportFile(const std::string& path)
{
    registerFormats();
    if (!nq::exportFormatForPath(path))
        throw commandError("no export format writes '" + path + "'; the formats are " +
                           knownExtensions());
    checkOutputFile(path);
}

// Argument errors are caught here, printed with the usage line and give status 2. Errors after the
// try (unwritable output, unreadable input) escape as exceptions to the caller.
int runExport(const Arguments& args)
{
    std::string input;
    std::string output;
    nq::ExportOptions options;
    try {
        for (size_t i = 0; i < args.size(); ++i) {
            if (takeExportOption(args, i, options))
                continue;
            // Any argument starting with '-' that takeExportOption did not take is an error, so a
            // path cannot begin with '-'.
            if (!args[i].empty() && args[i][0] == '-')
                throw commandError("unknown option '" + args[i] + "'");
            // The first plain argument is the input and the second the output; a third is refused.
            if (input.empty())
                input = args[i];
            else if (output.empty())
                output = args[i];
            else
                throw commandError("one prepared report and one output only");
        }
        // Checking only output also covers a missing input, since input is filled first.
        if (output.empty())
            throw commandError("a prepared report and an output are needed");
        registerFormats();
        if (!nq::exportFormatForPath(output))
            throw commandError("no export format writes '" + output + "'; the formats are " +
                               knownExtensions());
    } catch (const nq::Error& e) {
        printError(e.what());
        std::cerr << kUsage << '\n';
        return 2;
    }
    // Outside the try, so a refused output escapes as an exception rather than printing the usage
    // line.
    checkOutputFile(output);

    // Ctrl-C stops the export after its page; nothing is written then.
    InterruptScope interruptible;
    ExportScope scope;
    nq::TnqReport report;
    std::error_code error;
    // The error_code form does not throw. A missing path gives false here and is left for
    // LoadPrepared to report.
    if (std::filesystem::is_directory(input, error))
        throw fileError(input, "is a folder, not a file");
    try {
        // The path is converted to GBK for the engine; a stream error is rethrown with the path as
        // typed in front.
        nq::LoadPrepared(report, fromTerminal(input));
    } catch (const nq::StreamError& e) {
        throw fileError(input, e.what());
    }
    nq::TnqEMFPages& pages = nq::preparedPages(report);
    if (pages.Count() == 0)
        throw fileError(input, "holds no pages; there is nothing to export");

    // Called as pages progress; an interrupt request sets report.Stopped.
    report.OnProgress = [&](int) {
        if (interruptRequested())
            report.Stopped = true;
    };
    // Cleared first so only objects that failed in this export are counted below.
    nq::engineState().DrawingErrors.clear();
    nq::ReportExport job(output, options);
    const bool completed = job.Run(report, pages);
    // interruptRequested is checked again because Ctrl-C may arrive after the last progress call
    // while Run still reports completion.
    if (!completed || interruptRequested()) {
        job.Abort();
        printError("the export was interrupted; nothing was written");
        return interruptedStatus();
    }
    // An object that could not be drawn (a damaged picture) fails a drawn format.
    if (!nq::engineState().DrawingErrors.empty()) {
        job.Abort();
        for (const std::string& message : nq::engineState().DrawingErrors)
            printError(message);
        return 1;
    }
    // Reached only when both checks above passed. The warnings are printed after the commit and go
    // to stderr as they are, without printError.
    job.Commit();
    // Pages drawn smaller than the resolution asked, to stay within an image's size.
    for (const std::string& warning : job.Warnings())
        std::cerr << "nqreport: warning: " << warning << '\n';
    return 0;
}

} // namespace nqreport
