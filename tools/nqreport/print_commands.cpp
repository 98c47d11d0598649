#include "tools/nqreport/print_commands.h"

#include "engine/core/errors.h"
#include "engine/model/report.h"
#include "engine/output/page_range.h"
#include "engine/output/print_job.h"
#include "engine/output/qt_print_target.h"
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
#include <iostream>
#include <memory>

namespace nqreport {
namespace {

struct PrintOptions {
    std::string file;
    std::string printer;
    std::string pdf;
    nq::TnqPrintRequest request;
};

void printUsage()
{
    std::cerr << "usage: nqreport print FILE.nqp [--printer NAME] [--pages RANGES] [--copies N]\n"
                 "                      [--collate|--no-collate] [--odd|--even] [--pdf OUT.pdf]\n";
}

PrintOptions parseOptions(const Arguments& args)
{
    PrintOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw nq::Error(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--printer")
            options.printer = fromTerminal(value());
        else if (arg == "--pages")
            options.request.PageList = fromTerminal(value());
        else if (arg == "--copies")
            options.request.Copies = nq::ParseInteger(value());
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
            throw nq::Error("unknown option " + arg);
        else if (options.file.empty())
            options.file = fromTerminal(arg);
        else
            throw nq::Error("only one prepared report can be printed at a time");
    }
    if (options.file.empty())
        throw nq::Error("no prepared report given");
    return options;
}

// The installed printers, the PDF file printer among them, as the module sees them.
class PrinterScope {
public:
    PrinterScope()
    {
        platform::ensureGuiApplication();
        measuring_ = platform::QtCanvas::createMeasuring();
        previousMeasuring_ = platform::installMeasuringCanvas(measuring_.get());
        system_ = std::make_unique<platform::QtPrinterSystem>();
        platform::Services services = platform::installedServices();
        services.printers = system_.get();
        services.ui = &ui_;
        previous_ = platform::installServices(services);
        nq::startPrinterModel(system_.get());
    }
    ~PrinterScope()
    {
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

    PrinterScope printers;
    platform::QtPrinterSystem& system = printers.system();
    nq::TnqReport report;
    // The file names the printer it was made for; the command line has the last word.
    nq::LoadPrepared(report, options.file);
    if (!options.pdf.empty()) {
        system.setCurrentIndex(system.pdfIndex());
        system.pdfPrinter().setOutputFile(options.pdf);
    } else if (!options.printer.empty()) {
        const auto names = system.printerNames();
        const auto found = std::find(names.begin(), names.end(), options.printer);
        if (found == names.end())
            throw nq::Error("no printer named \"" + options.printer + "\"");
        system.setCurrentIndex(int(found - names.begin()));
    }
    if (system.currentIndex() == system.pdfIndex() && system.pdfPrinter().outputFile().empty())
        throw nq::Error("printing into a PDF file needs --pdf OUT.pdf");

    nq::TnqQtPrintTarget target(system);
    TerminalProgress progress;
    const bool completed =
        nq::PrintPrepared(report, nq::preparedPages(report), target, options.request, &progress);
    if (!completed) {
        printError("the print was stopped");
        return 1;
    }
    return 0;
}

void listPrinters(std::ostream& out)
{
    const nq::TnqPrinter& model = nq::printerModel();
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
    PrinterScope printers;
    listPrinters(std::cout);
    return 0;
}

} // namespace nqreport
