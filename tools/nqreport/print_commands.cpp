/*
 * Runs the `print` and `printers` commands. runPrint parses the command line into PrintOptions and
 * installs the Qt printer system through PrinterScope. It then loads the prepared report with
 * loadPages, which refuses a selection that would print nothing. The printer is the PDF printer
 * when --pdf is given, else the one named by --printer, else the one current after loading. The
 * pages then go to the engine's print job, which reports to a terminal progress. PrinterScope
 * swaps in a measuring canvas, printer services and a scripted UI, and restores the earlier ones
 * when destroyed, so it must outlive the job. Status is 2 for a bad command line, 1 for a stopped
 * print or drawing errors, else 0.
 */
#include "tools/nqreport/print_commands.h"

#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/model/report.h"
#include "engine/model/rich_view.h"
#include "engine/output/page_range.h"
#include "engine/output/print_job.h"
#include "engine/output/qt/qt_print_target.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"
#include "engine/printer/printer_model.h"
#include "platform/measuring_canvas.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_page_files.h"
#include "platform/qt/qt_pdf_printer.h"
#include "platform/qt/qt_printer.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "tools/nqreport/cli_text.h"
#include "tools/nqreport/terminal_progress.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

namespace nqreport {
namespace {

struct PrintOptions {
    std::string file; // as the command line gives it (UTF-8)
    std::string printer;
    std::string pdf;
    // Holds the pages, copies, collate and parity choices. The same request feeds both the
    // empty-selection check and the print job.
    nq::TnqPrintRequest request;
};

void printUsage()
{
    std::cerr << "usage: nqreport print FILE.nqp [--printer NAME] [--pages RANGES] [--copies N]\n"
                 "                      [--collate|--no-collate] [--odd|--even] [--pdf OUT.pdf]\n";
}

// A copy count as the print dialog takes it: a run of 2 147 483 647 copies is a typing
// error, not a print job.
int copies(const std::string& text)
{
    // An empty result covers anything CopiesFromText refuses. The message then quotes the text and
    // the upper bound kMaxCopies.
    const std::optional<int> count = nq::CopiesFromText(text);
    if (!count)
        throw commandError("--copies takes a whole number from 1 to " +
                           std::to_string(nq::kMaxCopies) + ", got '" + text + "'");
    return *count;
}

PrintOptions parseOptions(const Arguments& args)
{
    PrintOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // value() advances i past the option's value, so the loop does not read that value as a
        // file name. When the option is last, e.g. a trailing "--copies", it throws "--copies
        // needs a value".
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw commandError(arg + " needs a value");
            return args[++i];
        };
        // Options may come in any order. A repeated option, or the later flag of
        // --collate/--no-collate or --odd/--even, overrides the earlier one. The first argument
        // not starting with '-' is the file.
        if (arg == "--printer")
            options.printer = fromTerminal(value());
        else if (arg == "--pages")
            options.request.PageList = fromTerminal(value());
        else if (arg == "--copies")
            options.request.Copies = copies(value());
        else if (arg == "--collate")
            options.request.Collate = true;
        else if (arg == "--no-collate")
            options.request.Collate = false;
        else if (arg == "--odd")
            options.request.Parity = nq::ppOddPages;
        else if (arg == "--even")
            options.request.Parity = nq::ppEvenPages;
        else if (arg == "--pdf")
            options.pdf = fromTerminal(value());
        else if (!arg.empty() && arg[0] == '-')
            throw commandError("unknown option " + arg);
        else if (options.file.empty())
            options.file = arg;
        else
            throw nq::Error("only one prepared report can be printed at a time");
    }
    // commandError and nq::Error both end in runPrint's catch, which prints usage and returns
    // status 2.
    if (options.file.empty())
        throw nq::Error("no prepared report given");
    return options;
}

// The installed printers, the PDF file printer among them, as the module sees them.
class PrinterScope {
public:
    PrinterScope()
    {
        // The GUI application is ensured before the Qt measuring canvas and printer system are
        // created.
        platform::ensureGuiApplication();
        measuring_ = platform::QtCanvas::createMeasuring();
        // The previous canvas and services are kept so the destructor can put them back.
        previousMeasuring_ = platform::installMeasuringCanvas(measuring_.get());
        system_ = std::make_unique<platform::QtPrinterSystem>();
        // Starts from the installed services and replaces only the printers and the UI, keeping
        // the rest.
        platform::Services services = platform::installedServices();
        services.printers = system_.get();
        services.ui = &ui_;
        previous_ = platform::installServices(services);
        nq::startPrinterModel(system_.get());
    }
    ~PrinterScope()
    {
        // Undoes the constructor in reverse order: the printer model stops before its services are
        // removed.
        nq::stopPrinterModel();
        platform::installServices(previous_);
        platform::installMeasuringCanvas(previousMeasuring_);
    }
    PrinterScope(const PrinterScope&) = delete;
    PrinterScope& operator=(const PrinterScope&) = delete;

    platform::QtPrinterSystem& system() { return *system_; }

private:
    std::unique_ptr<platform::QtCanvas> measuring_;
    platform::Canvas* previousMeasuring_ = nullptr;
    std::unique_ptr<platform::QtPrinterSystem> system_;
    platform::ScriptedUi ui_;
    platform::Services previous_;
};

// The prepared report, refused when the pages asked select none of its pages.
void loadPages(nq::TnqReport& report, const PrintOptions& options)
{
    // The error_code overload keeps a path that cannot be examined from throwing here.
    // LoadPrepared then reports it.
    std::error_code error;
    if (std::filesystem::is_directory(options.file, error))
        throw fileError(options.file, "is a folder, not a file");
    try {
        nq::registerRichObject();
        nq::LoadPrepared(report, fromTerminal(options.file));
    } catch (const nq::StreamError& e) {
        throw fileError(options.file, e.what());
    }
    const int count = nq::preparedPages(report).Count();
    if (count == 0)
        throw fileError(options.file, "holds no pages; there is nothing to print");
    const nq::TnqPrintRequest& request = options.request;
    nq::TnqPageSelection selection;
    try {
        // Ranges are parsed against the page count, and a parse error is reported with the --pages
        // text.
        selection = nq::TnqPageSelection::Parse(request.PageList, count);
    } catch (const nq::Error& e) {
        throw fileError(options.file, "--pages " + request.PageList + ": " + e.what());
    }
    // PrintOrder is asked for a single copy. An empty order means the pages and parity chosen
    // leave nothing to print.
    if (!nq::PrintOrder(count, selection, 1, request.Collate, request.Parity).empty())
        return;
    // The message repeats what was asked. For example, PageList "1-2" with --even gives "--pages
    // 1-2 --even", and --odd alone gives "--odd".
    std::string asked = request.PageList.empty() ? "" : "--pages " + request.PageList;
    if (request.Parity != nq::ppAllPages)
        asked += std::string(asked.empty() ? "" : " ") +
                 (request.Parity == nq::ppOddPages ? "--odd" : "--even");
    throw fileError(options.file,
                    asked + " selects none of its " + std::to_string(count) + " page(s)");
}

} // namespace

int runPrint(const Arguments& args)
{
    PrintOptions options;
    try {
        options = parseOptions(args);
    } catch (const nq::Error& e) {
        printError(e.what());
        printUsage();
        return 2;
    }

    // Ctrl-C (or SIGTERM, SIGHUP) stops the job after its page like Cancel: a PDF file
    // is not left half-written.
    InterruptScope interruptible;
    // Printers are set up before the PDF path check and the load. The scope lasts to the end of
    // runPrint, past the print job.
    PrinterScope printers;
    platform::QtPrinterSystem& system = printers.system();
    if (!options.pdf.empty())
        checkOutputFile(toTerminal(options.pdf));
    nq::TnqReport report;
    // The file names the printer it was made for; the command line has the last word.
    loadPages(report, options);
    // --pdf takes precedence: when both --pdf and --printer are given, the named printer is
    // ignored.
    if (!options.pdf.empty()) {
        system.setCurrentIndex(system.pdfIndex());
        system.pdfPrinter().setOutputFile(options.pdf);
    } else if (!options.printer.empty()) {
        const auto names = system.printerNames();
        // Names are compared exactly, after conversion from the terminal encoding.
        const auto found = std::find(names.begin(), names.end(), options.printer);
        if (found == names.end())
            throw nq::Error("no printer named \"" + options.printer + "\"");
        system.setCurrentIndex(int(found - names.begin()));
    }
    // Also catches the PDF printer chosen by the file or by --printer when no --pdf was given.
    if (system.currentIndex() == system.pdfIndex() && system.pdfPrinter().outputFile().empty())
        throw nq::Error("printing into a PDF file needs --pdf OUT.pdf");

    TerminalProgress progress;
    // Cleared so that only this job's drawing errors are reported and counted.
    nq::engineState().DrawingErrors.clear();
    const bool completed = nq::PrintOnCurrentPrinter(report, nq::preparedPages(report), system,
                                                     options.request, &progress);
    // interruptRequested tells a Ctrl-C or signal apart from any other stop, which gets status 1.
    if (!completed && interruptRequested()) {
        printError("the print was interrupted; nothing more was printed or written");
        return interruptedStatus();
    }
    if (!completed) {
        printError("the print was stopped");
        return 1;
    }
    // Objects that could not be drawn (a damaged picture) are printed as crossed frames.
    for (const std::string& message : nq::engineState().DrawingErrors)
        printError(message);
    // The print completed, but any drawing error still makes the status 1.
    return nq::engineState().DrawingErrors.empty() ? 0 : 1;
}

void listPrinters(std::ostream& out)
{
    const nq::TnqPrinter& model = nq::printerModel();
    // The current printer is marked "* ". The others get two spaces so that all names line up.
    for (size_t i = 0; i < model.PrinterNames.size(); ++i)
        out << (int(i) == model.PrinterIndex ? "* " : "  ") << toTerminal(model.PrinterNames[i])
            << '\n';
}

int runPrinters(const Arguments& args)
{
    if (!args.empty()) {
        std::cerr << "usage: nqreport printers\n";
        return 2;
    }
    // The scope starts the printer model that listPrinters reads.
    PrinterScope printers;
    listPrinters(std::cout);
    return 0;
}

} // namespace nqreport
