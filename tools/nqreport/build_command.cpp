// nqreport build: a template and its data into built pages, written as a prepared
// report, a PDF of all pages and one PNG image per page.

#include "tools/nqreport/build_command.h"

#include "engine/build/prepared_pages_sink.h"
#include "engine/build/report_db_dataset.h"
#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/expr/expr_engine.h"
#include "engine/model/controls/dialog_controls.h"
#include "engine/model/controls/dialog_session.h"
#include "engine/model/report.h"
#include "engine/model/template_stream.h"
#include "engine/output/print_job.h"
#include "engine/output/qt/page_files.h"
#include "engine/output/streamed_print.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"
#include "platform/data_source_loader.h"
#include "platform/measuring_canvas.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_page_files.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "platform/staged_file.h"
#include "tools/nqreport/cli_text.h"
#include "tools/nqreport/export_command.h"
#include "tools/nqreport/linked_dataset.h"
#include "tools/nqreport/pipelined_output.h"
#include "tools/nqreport/template_command.h"
#include "tools/nqreport/terminal_progress.h"

#include <cmath>
#include <iostream>
#include <memory>

namespace nqreport {
namespace {

constexpr const char* kUsage =
    "usage: nqreport build TEMPLATE.nqf|TEMPLATE.json [MORE.nqf|MORE.json]... [--data "
    "NAME=SOURCE]...\n"
    "                      [--link NAME.FIELD=MASTER.FIELD]...\n"
    "                      [--answer CONTROL.PROPERTY=VALUE]...\n"
    "                      [-o OUT.nqp] [--pdf OUT.pdf] [--png DIR] [--zoom Z]\n"
    "                      [--export OUT.xlsx|.html|.csv|.txt|.png|.svg|.pdf]... [--dpi N]\n"
    "                      [--encoding utf-8|gbk] [--sheet-per-page] [--table]";

// "LEFT=RIGHT" split at the first "=".
std::pair<std::string, std::string> assignment(const std::string& text)
{
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
        throw commandError(std::string("expected NAME=VALUE, got '") + text + "'\n" + kUsage);
    return {text.substr(0, eq), text.substr(eq + 1)};
}

// "NAME.FIELD" split at the first ".".
std::pair<std::string, std::string> fieldPath(const std::string& text)
{
    const size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
        throw commandError("expected NAME.FIELD, got '" + text + "'");
    return {text.substr(0, dot), text.substr(dot + 1)};
}

} // namespace

BuildOptions parseBuildOptions(const Arguments& args)
{
    BuildOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw commandError(arg + " needs a value\n" + kUsage);
            return args[++i];
        };
        if (arg == "--data") {
            options.data.push_back(assignment(value()));
        } else if (arg == "--answer") {
            // The value may be empty: an edit box left blank on purpose.
            const std::string& given = value();
            const size_t eq = given.find('=');
            if (eq == std::string::npos)
                throw commandError("expected CONTROL.PROPERTY=VALUE, got '" + given + "'");
            auto [control, property] = fieldPath(given.substr(0, eq));
            options.answers.push_back({fromTerminal(control), fromTerminal(property),
                                       fromTerminal(given.substr(eq + 1))});
        } else if (arg == "--link") {
            auto [detail, master] = assignment(value());
            options.links.push_back({fieldPath(detail), fieldPath(master)});
        } else if (arg == "-o") {
            options.preparedFile = value();
        } else if (arg == "--pdf") {
            options.pdfFile = value();
        } else if (arg == "--png") {
            options.pngDirectory = value();
        } else if (arg == "--zoom") {
            const std::string& z = value();
            char* end = nullptr;
            options.zoom = std::strtod(z.c_str(), &end);
            if (end == z.c_str() || *end != '\0' || !(options.zoom > 0) || options.zoom > 20)
                throw commandError("--zoom takes a factor above 0 and at most 20, got '" + z + "'");
        } else if (arg == "--export") {
            options.exportFiles.push_back(value());
        } else if (takeExportOption(args, i, options.exportOptions)) {
        } else if (!arg.empty() && arg[0] == '-') {
            throw commandError("unknown option '" + arg + "'\n" + kUsage);
        } else if (options.templatePath.empty()) {
            options.templatePath = arg;
        } else {
            options.moreTemplates.push_back(arg);
        }
    }
    if (options.templatePath.empty())
        throw commandError(kUsage);
    return options;
}

void addData(platform::Component& form, const BuildOptions& options,
             std::vector<std::string>& warnings)
{
    for (const auto& [name, source] : options.data) {
        const std::string gbkName = fromTerminal(name);
        if (form.findComponent(gbkName))
            throw commandError("--data " + name + " is given twice");
        std::vector<platform::UnconvertibleText> lost;
        platform::ClientDataSet* table = nullptr;
        try {
            table = platform::loadDataSource(source, &form, gbkName, &lost).release();
        } catch (const nq::Error& e) {
            // The loader's message names the file; this names the option too.
            throw nq::Error(fromTerminal("--data " + name + ": ") + e.what());
        }
        for (const platform::UnconvertibleText& text : lost)
            warnings.push_back(source + ": row " + std::to_string(text.row) + ", column " +
                               std::to_string(text.column) + " (" + text.columnName + "): \"" +
                               text.text +
                               "\" holds characters GBK cannot hold; they print as \"?\"");
        const BuildOptions::Link* link = nullptr;
        for (const BuildOptions::Link& l : options.links) {
            if (l.detail.first == name)
                link = &l;
        }
        nq::TnqDBDataSet* dataset = nullptr;
        if (link) {
            auto* master = dynamic_cast<platform::DbDataSet*>(
                form.findComponent(fromTerminal(link->master.first)));
            if (!master)
                throw commandError("--link names " + link->master.first +
                                   ", which is no --data given before " + name);
            dataset = new LinkedDBDataSet(&form, "nq" + gbkName, fromTerminal(link->detail.second),
                                          *master, fromTerminal(link->master.second));
        } else {
            dataset = new nq::TnqDBDataSet(&form, "nq" + gbkName);
        }
        dataset->SetDataSet(table);
    }
    for (const BuildOptions::Link& l : options.links) {
        if (!form.findComponent(fromTerminal(l.detail.first)))
            throw commandError("--link names " + l.detail.first + ", which is no --data");
    }
}

namespace {

// Answers the dialog pages and remembers whether one closed with the cancel result.
class CancelWatch : public nq::TnqAnsweringPresenter {
public:
    using TnqAnsweringPresenter::TnqAnsweringPresenter;
    bool cancelled = false;
    int32_t ShowModal(nq::TnqDialogSession& session) override
    {
        const int32_t result = TnqAnsweringPresenter::ShowModal(session);
        cancelled = cancelled || result == nq::mrCancel;
        return result;
    }
};

// The measuring canvas of the engine is one over the installed fonts while a build runs.
class MeasuringScope {
public:
    MeasuringScope() : canvas_(platform::QtCanvas::createMeasuring())
    {
        previous_ = platform::installMeasuringCanvas(canvas_.get());
    }
    ~MeasuringScope() { platform::installMeasuringCanvas(previous_); }
    MeasuringScope(const MeasuringScope&) = delete;
    MeasuringScope& operator=(const MeasuringScope&) = delete;

private:
    std::unique_ptr<platform::QtCanvas> canvas_;
    platform::Canvas* previous_ = nullptr;
};

} // namespace

BuildResult buildReport(const BuildOptions& options, nq::TnqBuildProgress* progress)
{
    // An output that cannot be written is told before the build, not after it.
    if (!options.preparedFile.empty())
        checkOutputFile(options.preparedFile);
    if (!options.pdfFile.empty())
        checkOutputFile(options.pdfFile);
    if (!options.pngDirectory.empty())
        checkOutputFolder(options.pngDirectory);
    for (const std::string& file : options.exportFiles)
        checkExportFile(file);
    platform::ensureGuiApplication();
    MeasuringScope measuring;
    nq::StartExpressionEngine();

    platform::Component form(nullptr, "nqreportForm");
    BuildResult result;
    addData(form, options, result.warnings);
    platform::ScriptedUi ui;
    platform::UiScope uiScope(ui);
    auto* report = new nq::TnqReport(&form, "nqReport1");
    loadTemplateFile(*report, options.templatePath);
    if (!options.moreTemplates.empty()) {
        // Several templates build as one composite report: each after the one before,
        // into one set of pages. Page N of M counts them all when any of them asks.
        auto* composite = new nq::TnqCompositeReport(&form, "nqCompositeReport1");
        composite->ReportList.push_back(report);
        for (size_t i = 0; i < options.moreTemplates.size(); ++i) {
            auto* next = new nq::TnqReport(&form, "nqReport" + std::to_string(i + 2));
            loadTemplateFile(*next, options.moreTemplates[i]);
            composite->ReportList.push_back(next);
        }
        for (nq::TnqReport* listed : composite->ReportList) {
            if (listed->TwoPass)
                composite->TwoPass = 1;
        }
        report = composite;
    }
    report->ShowProgress = progress != nullptr;

    // Dialog pages take the answers given; a page that needs the user without any is
    // an error of the run, never a wait.
    std::vector<nq::TnqAnsweringPresenter::Answer> answers;
    for (const BuildOptions::Answer& a : options.answers)
        answers.push_back({a.control, a.property, a.value});
    CancelWatch dialogs(std::move(answers));
    nq::TnqDialogPresenterScope dialogScope(dialogs);

    // A PDF alone is printed while the report builds: the final pass hands each page on
    // when it is complete and forgets it once drawn, painting and compressing on a
    // second thread meanwhile. Every other output needs all the pages.
    std::unique_ptr<nq::PageOutput> streamed;
    if (!options.pdfFile.empty() && options.preparedFile.empty() && options.pngDirectory.empty() &&
        options.exportFiles.empty())
        streamed =
            std::make_unique<PipelinedOutput>(std::make_unique<nq::PdfFileOutput>(options.pdfFile),
                                              std::make_unique<nq::PdfFileOutput>(options.pdfFile));
    int streamedPages = 0;
    if (streamed) {
        nq::engineState().DrawingErrors.clear();
        result.completed = nq::buildAndPrint(*report, *streamed, progress, &streamedPages);
    } else {
        result.completed = nq::BuildPages(*report, progress);
    }
    if (dialogs.cancelled)
        result.messages.push_back("a dialog page was cancelled: nothing was built");
    // An answer that reached no control (a misspelt name) leaves the report unasked: it
    // fails like an error of the run, with no pages.
    for (const nq::TnqAnsweringPresenter::Answer& a : dialogs.UnusedAnswers()) {
        result.messages.push_back("--answer " + a.Control + "." + a.Property +
                                  ": no dialog page shown has a control of that name");
        nq::preparedPages(*report).Clear();
    }
    for (const platform::ScriptedUi::Message& message : ui.messages)
        result.messages.push_back(message.text);
    nq::TnqEMFPages& pages = nq::preparedPages(*report);
    result.pages = streamed ? streamedPages : pages.Count();
    if (result.pages == 0 && result.completed && result.messages.empty()) {
        // A template of dialog pages only, or of none: an empty file would pass for a
        // report.
        result.messages.push_back(
            fileError(options.templatePath, "nothing was built: the template makes no pages")
                .what());
        return result;
    }
    result.interrupted = interruptRequested();
    // A run that was stopped or failed writes nothing: its pages are not the report.
    if (result.interrupted || !result.completed || !result.messages.empty())
        return result;
    if (streamed) {
        // What the pages could not show (a damaged picture) fails the PDF they are in.
        const std::vector<std::string>& drawing = nq::engineState().DrawingErrors;
        if (!drawing.empty()) {
            result.messages.insert(result.messages.end(), drawing.begin(), drawing.end());
            return result;
        }
        streamed->Commit();
        return result;
    }

    // Every output is complete before any of them is put in place.
    std::vector<std::unique_ptr<nq::PageOutput>> outputs;
    // The PDF is painted and compressed on a second thread while the pages are drawn.
    if (!options.pdfFile.empty())
        outputs.push_back(std::make_unique<PipelinedOutput>(
            std::make_unique<nq::PdfFileOutput>(options.pdfFile),
            std::make_unique<nq::PdfFileOutput>(options.pdfFile)));
    nq::PngFolderOutput* images = nullptr;
    if (!options.pngDirectory.empty()) {
        outputs.push_back(
            std::make_unique<nq::PngFolderOutput>(options.pngDirectory, options.zoom));
        images = static_cast<nq::PngFolderOutput*>(outputs.back().get());
    }
    std::unique_ptr<platform::StagedFile> prepared;
    if (!options.preparedFile.empty()) {
        prepared = std::make_unique<platform::StagedFile>(options.preparedFile);
        nq::WritePrepared(*report, *prepared);
    }
    nq::engineState().DrawingErrors.clear();
    // Ctrl-C between two pages stops the job like Cancel.
    report->OnProgress = [&](int) {
        if (interruptRequested())
            report->Stopped = true;
    };
    for (const auto& output : outputs) {
        if (!nq::PrintPrepared(*report, pages, *output, {}, nullptr) || interruptRequested()) {
            result.interrupted = true;
            return result;
        }
    }
    std::vector<std::unique_ptr<nq::ReportExport>> exports;
    for (const std::string& file : options.exportFiles) {
        exports.push_back(std::make_unique<nq::ReportExport>(file, options.exportOptions));
        if (!exports.back()->Run(*report, pages) || interruptRequested()) {
            result.interrupted = true;
            return result;
        }
    }
    if (interruptRequested()) {
        result.interrupted = true;
        return result;
    }
    if (images) // pages too large for an image at the zoom asked
        result.warnings.insert(result.warnings.end(), images->Warnings().begin(),
                               images->Warnings().end());
    for (const auto& job : exports) { // and for the page images at the resolution asked
        const std::vector<std::string> warnings = job->Warnings();
        result.warnings.insert(result.warnings.end(), warnings.begin(), warnings.end());
    }
    // An object that could not be drawn (a damaged picture) fails the outputs it is in.
    const std::vector<std::string>& drawing = nq::engineState().DrawingErrors;
    if (!drawing.empty()) {
        result.messages.insert(result.messages.end(), drawing.begin(), drawing.end());
        return result;
    }
    if (prepared)
        prepared->commit();
    for (const auto& output : outputs)
        output->Commit();
    for (const auto& job : exports)
        job->Commit();
    return result;
}

int runBuild(const Arguments& args)
{
    const BuildOptions options = parseBuildOptions(args);
    // Ctrl-C from here on cancels the build and its writing instead of ending the
    // program halfway through a file.
    InterruptScope interruptible;
    TerminalProgress progress;
    const BuildResult result = buildReport(options, &progress);
    for (const std::string& warning : result.warnings)
        std::cerr << "nqreport: warning: " << warning << '\n';
    if (result.interrupted) {
        printError("the build was interrupted; nothing was written");
        return interruptedStatus();
    }
    for (std::string message : result.messages) {
        for (char& c : message) {
            if (c == '\r')
                c = '\n';
        }
        printError(message);
    }
    if (!result.completed && result.messages.empty())
        printError("the build was stopped");
    return result.messages.empty() && result.completed ? 0 : 1;
}

} // namespace nqreport
