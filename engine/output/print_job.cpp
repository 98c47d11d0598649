/*
 * Runs a print job over a report's prepared pages onto any PageOutput. PrintPrepared clears the
 * report's stop flag, points the engine state at the report, and either prints directly or inside
 * the progress window. PrintBuiltPages parses the page list, opens the output through a JobRun and
 * lets ForEachPrintedPage call back once per page to be printed. JobRun's destructor aborts a
 * document still open and clears the store's PrinterCanvas, so an exception on the way leaves no
 * half-printed document. ChangePrinter selects another printer, has the template pages take their
 * paper on it, and falls back to the old printer on failure.
 */
#include "engine/output/print_job.h"

#include "engine/build/build_progress.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/report.h"
#include "engine/output/page_layout.h"
#include "engine/output/page_output.h"
#include "engine/output/page_range.h"
#include "engine/output/printer_output.h"
#include "engine/prepared/emf_pages.h"
#include "engine/printer/printer_model.h"
#include "platform/canvas.h"
#include "platform/services.h"
#include "platform/ui.h"

#include <exception>
#include <string>

namespace nq {
namespace {

// One run of the job over an output: a page drawn is released at once, and an error
// or a stop on the way leaves nothing of the document behind.
class JobRun {
public:
    JobRun(TnqReport& report, TnqEMFPages& pages, PageOutput& output, TnqBuildProgress* progress)
        : report_(report), pages_(pages), output_(output), progress_(progress)
    {
    }

    // Runs on every way out of PrintBuiltPages, exceptions included: only a document still marked
    // open is aborted, and PrinterCanvas is cleared so the store keeps no pointer to this output's
    // canvas after the run.
    ~JobRun()
    {
        if (open_)
            output_.Abort();
        pages_.PrinterCanvas = nullptr;
    }

    bool Begin(const std::string& title)
    {
        open_ = output_.BeginDocument(title);
        return open_;
    }

    void Finish()
    {
        // Cleared before Finish so the destructor does not abort a second time; if Finish throws,
        // the catch below aborts once and rethrows.
        open_ = false;
        try {
            output_.Finish();
        } catch (...) {
            output_.Abort();
            throw;
        }
    }

    void Abort()
    {
        // Cleared first so the destructor does not call Abort again.
        open_ = false;
        output_.Abort();
    }

    // False when the user stopped the job.
    bool PrintPage(int index)
    {
        printPreparedPage(pages_, index, output_);
        // Progress counts from 1: index 0 reports page 1.
        tellProgress(index + 1);
        // Read after the progress events were processed, so a stop the user asks for during them
        // ends the job before the next page.
        return !report_.Stopped;
    }

private:
    void tellProgress(int pageNo)
    {
        // A report's own OnProgress handler wins over the window's text; events are still
        // processed whenever a window exists, so the user can cancel either way.
        if (report_.OnProgress) {
            report_.OnProgress(pageNo);
        } else if (progress_) {
            progress_->SetFirstLine(text(TextId::PrintingPage) + std::to_string(pageNo));
        }
        if (progress_)
            progress_->ProcessEvents();
    }

    TnqReport& report_;
    TnqEMFPages& pages_;
    PageOutput& output_;
    TnqBuildProgress* progress_;
    bool open_ = false;
};

} // namespace

void printPreparedPage(TnqEMFPages& pages, int index, PageOutput& output)
{
    TnqPreparedPage& page = pages.Item(index);
    output.BeginPage(page, page.Metrics);
    platform::Canvas& canvas = output.PageCanvas();
    pages.PrinterCanvas = &canvas;
    page.Visible = true;
    pages.Draw(index, canvas, PagePrintTarget(page));
    page.Visible = false;
    pages.Draw(index, canvas, {});
    output.EndPage();
}

bool PrintBuiltPages(TnqReport& report, TnqEMFPages& pages, PageOutput& output,
                     const TnqPrintRequest& request, TnqBuildProgress* progress)
{
    // Parsed against the page count before OnPrintReport runs and before the output opens, so a
    // failure here leaves nothing begun.
    const TnqPageSelection selection = TnqPageSelection::Parse(request.PageList, pages.Count());
    const std::string title = report.Title.empty() ? text(TextId::UntitledJob) : report.Title;
    if (report.OnPrintReport)
        report.OnPrintReport();

    JobRun run(report, pages, output, progress);
    // A declined output was never opened: open_ stays false and the destructor aborts nothing.
    if (!run.Begin(title))
        return false;
    // The callback returns false once the report is stopped; an incomplete walk aborts the
    // document instead of finishing it.
    const bool completed =
        ForEachPrintedPage(pages.Count(), selection, request.Copies, request.Collate,
                           request.Parity, [&](int index) { return run.PrintPage(index); });
    if (!completed) {
        run.Abort();
        return false;
    }
    run.Finish();
    return true;
}

bool PrintBuiltPages(TnqReport& report, TnqEMFPages& pages, TnqPrintTarget& target,
                     const TnqPrintRequest& request, TnqBuildProgress* progress)
{
    PrinterOutput output(target, pages);
    return PrintBuiltPages(report, pages, output, request, progress);
}

bool PrintPrepared(TnqReport& report, TnqEMFPages& pages, PageOutput& output,
                   const TnqPrintRequest& request, TnqBuildProgress* progress)
{
    // Cleared so a stop left over from an earlier job does not end this one at its first page;
    // cleared again at the end for the next job.
    report.Stopped = false;
    EngineState& state = engineState();
    state.ActiveReport = &report;
    state.OuterReport = &report;

    bool completed = false;
    // Direct path: the report has its own handler, hides progress, or no window was given; nullptr
    // keeps the window's lines untouched.
    if (report.OnProgress || !report.ShowProgress || !progress) {
        // Moved out for the run and put back on normal and exceptional exit alike, so clicks on
        // objects get no answer while printing.
        auto mouseOver = std::move(report.OnMouseOverObject);
        report.OnMouseOverObject = nullptr;
        try {
            completed = PrintBuiltPages(report, pages, output, request, nullptr);
        } catch (...) {
            report.OnMouseOverObject = std::move(mouseOver);
            throw;
        }
        report.OnMouseOverObject = std::move(mouseOver);
    } else {
        std::string caption = text(TextId::PreparingReport);
        // With title "Sales" the caption is the preparing text followed by " - Sales".
        if (!report.Title.empty())
            caption += " - " + report.Title;
        progress->SetCaption(caption);
        progress->SetFirstLine(text(TextId::PrintingPage));
        progress->SetSecondLine({});
        std::exception_ptr error;
        // Exceptions are caught inside the callback and carried out as an exception_ptr instead of
        // passing through Run; Close gets true only for a completed job without error.
        progress->Run(report, [&] {
            try {
                completed = PrintBuiltPages(report, pages, output, request, progress);
            } catch (...) {
                error = std::current_exception();
            }
            progress->Close(error == nullptr && completed);
        });
        // Rethrown after Run returns, so the window has been closed before the caller sees the
        // error.
        if (error)
            std::rethrow_exception(error);
    }
    report.Stopped = false;
    return completed;
}

bool PrintPrepared(TnqReport& report, TnqEMFPages& pages, TnqPrintTarget& target,
                   const TnqPrintRequest& request, TnqBuildProgress* progress)
{
    PrinterOutput output(target, pages);
    return PrintPrepared(report, pages, output, request, progress);
}

bool ChangePrinter(TnqReport& report, int oldIndex, int newIndex)
{
    TnqPrinter& printer = printerModel();
    // Each template page reapplies its own paper code, size, bin and orientation, so they are
    // fitted to the printer now selected.
    const auto applyTemplatePaper = [&] {
        for (const auto& page : report.Pages)
            page->ChangePaper(page->PaperCode, page->PaperWidth, page->PaperHeight, page->PaperBin,
                              page->Orientation);
    };
    try {
        printer.SelectPrinter(newIndex);
        // A printer whose driver cannot answer is dropped for the virtual one.
        if (printer.PrinterIndex != newIndex)
            throw Error("printer not selected");
        // at() throws std::out_of_range for an index outside the list, which the catch below
        // treats like a failed selection.
        report.PrinterName = printer.PrinterNames.at(size_t(printer.PrinterIndex));
        printer.PaperCode = -1;
        applyTemplatePaper();
        return true;
    } catch (const std::exception&) {
        platform::ui().messageBox(text(TextId::PrinterSelectFailed), text(TextId::ErrorCaption),
                                  platform::MessageIcon::Error, platform::MessageButtons::Ok);
        // The fallback may fail too; its error is swallowed so the caller always gets false rather
        // than an exception.
        try {
            printer.SelectPrinter(oldIndex);
            report.PrinterName = printer.PrinterNames.at(size_t(printer.PrinterIndex));
            applyTemplatePaper();
        } catch (const std::exception&) {
            // The old printer is what the user already had; its paper stays as it was.
        }
        return false;
    }
}

} // namespace nq
