/*
 * Prints pages while the report runner is still building them. PrintingPagesSink holds only the
 * pages not yet finished. pagesDone prints the oldest held pages in order, forgets them, and
 * begins the output document at the first page printed. An output that declines or throws sets
 * Stopped so the run ends, and finish then completes, drops or rethrows. PrintTimeState wraps each
 * page draw and restores the run's engine state afterwards, keeping only DrawingErrors.
 */
#include "engine/output/streamed_print.h"

#include "engine/build/report_runner.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/report.h"
#include "engine/model/view.h"
#include "engine/output/page_output.h"
#include "engine/output/print_job.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace nq {
namespace {

// A page drawn in the middle of a run sees the engine as a print after the run sees it
// (no band or object at work, the report itself active, the run over) and leaves the
// run's state as it found it: only what drawing could not show is kept.
class PrintTimeState {
public:
    // saved_ copies the whole engine state before any field is changed.
    explicit PrintTimeState(TnqReport& report) : saved_(engineState())
    {
        EngineState& state = engineState();
        state.ActiveReport = &report;
        state.OuterReport = &report;
        state.ActivePage = nullptr;
        state.ActiveBand = nullptr;
        state.ActiveView = nullptr;
        state.FinalPass = false;
        state.PreparingAggregates = false;
        state.AggregateBand = nullptr;
        state.FillingBlankRows = false;
    }
    ~PrintTimeState()
    {
        EngineState& state = engineState();
        // The drawing errors are taken out before the restore and put back after it, so errors
        // found while drawing survive.
        std::vector<std::string> drawingErrors = std::move(state.DrawingErrors);
        state = std::move(saved_);
        state.DrawingErrors = std::move(drawingErrors);
    }
    PrintTimeState(const PrintTimeState&) = delete;
    PrintTimeState& operator=(const PrintTimeState&) = delete;

private:
    EngineState saved_;
};

} // namespace

PrintingPagesSink::PrintingPagesSink(TnqReport& report, PageOutput& output)
    : report_(report), output_(output),
      title_(report.Title.empty() ? text(TextId::UntitledJob) : report.Title), open_(&report)
{
}

PrintingPagesSink::~PrintingPagesSink()
{
    abort();
}

void PrintingPagesSink::Clear()
{
    open_.Clear();
    done_ = 0;
    printed_ = 0;
    // A document begun in an earlier pass cannot take its pages back, so it is aborted. done_ is
    // reset so that page indices count from 0 again.
    abort();
}

void PrintingPagesSink::AppendPage(const TnqPage& source)
{
    open_.Insert(open_.Count(), source);
    // For example, if pages 1–3 are appended before any finishes, mostHeld_ becomes 3 and stays 3
    // after they are printed.
    mostHeld_ = std::max(mostHeld_, open_.Count());
}

void PrintingPagesSink::WriteObject(int pageIndex, TnqView& object)
{
    if (pageIndex < done_)
        throw Error("Page " + std::to_string(pageIndex + 1) +
                    " is complete and cannot take more objects");
    // pageIndex counts from the report's first page, while open_ starts at page done_. With done_
    // = 3, page index 4 is open_ item 1.
    object.WriteBuilt(open_.Item(pageIndex - done_).ObjectStream);
}

void PrintingPagesSink::pagesDone(int count, bool drawn)
{
    // done_ still counts pages that were forgotten unprinted, so Count stays the run's page count.
    while (done_ < count && open_.Count() > 0) {
        // After an error or a decline, the remaining pages are dropped without printing.
        if (drawn && !error_ && !declined_) {
            try {
                printFirst();
            } catch (...) {
                // The run ends at its next look at the report; the error is told then.
                error_ = std::current_exception();
                // Setting Stopped ends the run, while the exception waits in error_ until finish.
                report_.Stopped = true;
            }
        }
        open_.Delete(0);
        ++done_;
    }
}

void PrintingPagesSink::printFirst()
{
    if (!begun_) {
        // OnPrintReport fires once, just before the document begins.
        if (report_.OnPrintReport)
            report_.OnPrintReport();
        begun_ = output_.BeginDocument(title_);
        if (!begun_) {
            declined_ = true;
            report_.Stopped = true;
            return;
        }
    }
    PrintTimeState printing(report_);
    // Item 0 of open_ is always the oldest page not yet printed.
    printPreparedPage(open_, 0, output_);
    open_.PrinterCanvas = nullptr;
    ++printed_;
}

void PrintingPagesSink::abort()
{
    if (!begun_)
        return;
    begun_ = false;
    output_.Abort();
}

bool PrintingPagesSink::finish(bool built)
{
    // An error from the output takes precedence: the document is dropped and the exception is
    // rethrown.
    if (error_) {
        abort();
        std::rethrow_exception(error_);
    }
    if (!built || declined_) {
        abort();
        return false;
    }
    // When no page was printed, the document is begun here so that a completed run still produces
    // one.
    if (!begun_) {
        if (report_.OnPrintReport)
            report_.OnPrintReport();
        begun_ = output_.BeginDocument(title_);
        if (!begun_)
            return false;
    }
    // begun_ is cleared first so the destructor's abort leaves a finished document alone. A
    // throwing Finish is aborted here instead.
    begun_ = false;
    try {
        output_.Finish();
    } catch (...) {
        output_.Abort();
        throw;
    }
    return true;
}

bool buildAndPrint(TnqReport& report, PageOutput& output, TnqBuildProgress* progress, int* pages)
{
    PrintingPagesSink sink(report, output);
    bool built = false;
    {
        TnqReportRunner runner(report, sink, progress);
        // A run whose state has ErrorFlag set counts as not built. The runner's scope ends before
        // finish is called.
        built = runner.BuildPages() && !runner.State.ErrorFlag;
    }
    if (pages)
        *pages = sink.Count();
    const bool printed = sink.finish(built);
    // Clears any Stopped that the sink set to end the run; the outcome is reported only through
    // the return value.
    report.Stopped = false;
    return printed;
}

} // namespace nq
