#include "engine/output/print_job.h"

#include "engine/build/build_progress.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/report.h"
#include "engine/output/page_layout.h"
#include "engine/output/page_range.h"
#include "engine/output/print_target.h"
#include "engine/prepared/emf_pages.h"
#include "engine/printer/printer_model.h"
#include "platform/canvas.h"
#include "platform/services.h"
#include "platform/ui.h"

#include <exception>
#include <string>

namespace nq {
namespace {

// One run of the job: the documents it opens and the page it is at.
class JobRun {
public:
    JobRun(TnqReport& report, TnqEMFPages& pages, TnqPrintTarget& target,
           TnqBuildProgress* progress)
        : report_(report), pages_(pages), target_(target), progress_(progress)
    {
    }

    ~JobRun()
    {
        // An error on the way leaves no document open and no page alive.
        if (open_)
            target_.Abort();
        target_.Finish();
        pages_.PrinterCanvas = nullptr;
    }

    void Begin(const std::string& title)
    {
        title_ = title;
        open_ = target_.BeginDoc(title_);
        declined_ = !open_;
        firstPage_ = true;
    }

    // The printer would not take a document (no output file was named): nothing more
    // is sent.
    bool Declined() const { return declined_; }

    void End()
    {
        if (open_)
            target_.EndDoc();
        open_ = false;
    }

    void Abort()
    {
        if (open_)
            target_.Abort();
        open_ = false;
    }

    // False when the user stopped the job or the printer took no document.
    bool PrintPage(int index)
    {
        if (declined_)
            return false;
        TnqPrinter& printer = printerModel();
        TnqPreparedPage& page = pages_.Item(index);
        if (printer.SamePaper(page.PaperCode, page.PaperWidth, page.PaperHeight, page.PaperBin,
                              page.Orientation)) {
            if (!firstPage_ && open_)
                target_.NewPage();
        } else {
            End();
            printer.ApplyPaper(page.PaperCode, page.PaperWidth, page.PaperHeight, page.PaperBin,
                               page.Orientation, true);
            Begin(title_);
            if (declined_)
                return false;
        }
        printer.FillMetrics(page.Metrics);
        if (open_) {
            platform::Canvas& canvas = target_.Canvas();
            pages_.PrinterCanvas = &canvas;
            page.Visible = true;
            pages_.Draw(index, canvas, PagePrintTarget(page));
            page.Visible = false;
            pages_.Draw(index, canvas, {});
        }
        firstPage_ = false;

        tellProgress(index + 1);
        return !report_.Stopped;
    }

private:
    void tellProgress(int pageNo)
    {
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
    TnqPrintTarget& target_;
    TnqBuildProgress* progress_;
    std::string title_;
    bool open_ = false;
    bool declined_ = false;
    bool firstPage_ = true;
};

} // namespace

bool PrintBuiltPages(TnqReport& report, TnqEMFPages& pages, TnqPrintTarget& target,
                     const TnqPrintRequest& request, TnqBuildProgress* progress)
{
    TnqPrinter& printer = printerModel();
    printer.AttachPrinter(printer.Printer);
    const TnqPageSelection selection = TnqPageSelection::Parse(request.PageList, pages.Count());

    if (pages.Count() > 0) {
        TnqPreparedPage& first = pages.Item(0);
        printer.ApplyPaper(first.PaperCode, first.PaperWidth, first.PaperHeight, first.PaperBin,
                           first.Orientation, true);
        printer.FillMetrics(first.Metrics);
    }
    const std::string title = report.Title.empty() ? text(TextId::UntitledJob) : report.Title;
    if (report.OnPrintReport)
        report.OnPrintReport();

    JobRun run(report, pages, target, progress);
    run.Begin(title);
    if (run.Declined())
        return false;
    const bool completed =
        ForEachPrintedPage(pages.Count(), selection, request.Copies, request.Collate,
                           request.Parity, [&](int index) { return run.PrintPage(index); });
    if (!completed) {
        run.Abort();
        return false;
    }
    run.End();
    return true;
}

bool PrintPrepared(TnqReport& report, TnqEMFPages& pages, TnqPrintTarget& target,
                   const TnqPrintRequest& request, TnqBuildProgress* progress)
{
    report.Stopped = false;
    EngineState& state = engineState();
    state.ActiveReport = &report;
    state.OuterReport = &report;

    bool completed = false;
    if (report.OnProgress || !report.ShowProgress || !progress) {
        auto mouseOver = std::move(report.OnMouseOverObject);
        report.OnMouseOverObject = nullptr;
        try {
            completed = PrintBuiltPages(report, pages, target, request, nullptr);
        } catch (...) {
            report.OnMouseOverObject = std::move(mouseOver);
            throw;
        }
        report.OnMouseOverObject = std::move(mouseOver);
    } else {
        std::string caption = text(TextId::PreparingReport);
        if (!report.Title.empty())
            caption += " - " + report.Title;
        progress->SetCaption(caption);
        progress->SetFirstLine(text(TextId::PrintingPage));
        progress->SetSecondLine({});
        std::exception_ptr error;
        progress->Run(report, [&] {
            try {
                completed = PrintBuiltPages(report, pages, target, request, progress);
            } catch (...) {
                error = std::current_exception();
            }
            progress->Close(error == nullptr && completed);
        });
        if (error)
            std::rethrow_exception(error);
    }
    report.Stopped = false;
    return completed;
}

bool ChangePrinter(TnqReport& report, int oldIndex, int newIndex)
{
    TnqPrinter& printer = printerModel();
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
        report.PrinterName = printer.PrinterNames.at(size_t(printer.PrinterIndex));
        printer.PaperCode = -1;
        applyTemplatePaper();
        return true;
    } catch (const std::exception&) {
        platform::ui().messageBox(text(TextId::PrinterSelectFailed), text(TextId::ErrorCaption),
                                  platform::MessageIcon::Error, platform::MessageButtons::Ok);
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
