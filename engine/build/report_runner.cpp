/*
 * Turns one report, or each report of a composite, into pages held by the sink. BuildPages saves
 * every built report's template, installs the run hooks, runs PrepareRun, and restores the
 * templates whether the run returns or throws. PrepareRun runs a pass either directly or inside
 * the progress window through openWindow. AfterPass builds one pass with BuildReport; after the
 * first pass of a two-pass run it records TotalPages and calls PrepareRun again for the final
 * pass. buildOne asks the dialog pages, sets up page runs (kept in pageRuns_ by page) and forms
 * each page, repeating over the dataset of an rtMultiple report; shared engine state such as
 * ActiveReport, PageNo and FinalPass links these steps.
 */
#include "engine/build/report_runner.h"

#include "engine/build/build_progress.h"
#include "engine/build/built_page_sink.h"
#include "engine/build/dataset_resolution.h"
#include "engine/build/dialog_pages.h"
#include "engine/build/page_run.h"
#include "engine/build/run_band.h"
#include "engine/build/subreport_run.h"
#include "engine/core/binary_stream.h"
#include "engine/core/date_time.h"
#include "engine/core/engine_state.h"
#include "engine/core/string_table.h"
#include "engine/expr/dictionary.h"
#include "engine/expr/expr_engine.h"
#include "engine/expr/expr_globals.h"
#include "engine/expr/run_hooks.h"
#include "engine/model/band.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/report_dataset.h"
#include "engine/model/subreport_view.h"
#include "engine/printer/printer_model.h"
#include "platform/measuring_canvas.h"
#include "platform/services.h"
#include "platform/ui.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace nq {
namespace {

void selectStoredPrinter(const TnqReport& report)
{
    // A stored printer name missing from the list also leaves the current selection as it is.
    if (report.UseDefaultPrinter)
        return;
    TnqPrinter& printer = printerModel();
    for (size_t i = 0; i < printer.PrinterNames.size(); ++i) {
        if (printer.PrinterNames[i] == report.PrinterName) {
            if (int(i) != printer.PrinterIndex)
                printer.SelectPrinter(int(i));
            return;
        }
    }
}

void takeRunDateAndTime(EngineState& state)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0 (0 is month 1), hence the offsets below.
    localtime_r(&now, &local);
    state.RunDate = encodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    state.RunTime = encodeTime(local.tm_hour, local.tm_min, local.tm_sec);
}

// Objects placed by their band alignment take their place by being drawn once.
void applyBandAlignment(TnqReport& report)
{
    for (const auto& page : report.Pages) {
        for (const auto& object : page->Objects) {
            if (object->BandAlign != baNone)
                object->Draw(platform::measuringCanvas());
        }
    }
}

// While the run lasts, what band properties and scripts ask of the band engine comes
// here: a band's new DataSource, the dataset bare field names read, SHOWBAND, PROGRESS,
// and a long script's look at the progress window. Every hook is installed here.
class RunHookScope {
public:
    explicit RunHookScope(TnqReportRunner& runner)
        : previousBand_(bandHooks()), previousRun_(runHooks())
    {
        bandHooks().AssignDataSource = [](TnqBand& band, const std::string& dataSource) {
            // The band's new DataSource name is resolved against the active report. The owned
            // part, when there is one, passes to the run band.
            ResolvedDataset resolved =
                ResolveBandDataset(*engineState().ActiveReport, band.BandType, dataSource);
            runBand(&band)->SetDataSet(resolved.dataset, std::move(resolved.owned));
        };
        runHooks().DefaultDataSet = [] { return DefaultDataSet(); };
        runHooks().ShowBand = [&runner](const std::string& name) {
            // SHOWBAND does nothing while no page is being formed.
            if (TnqPageRun* page = runner.activePageRun())
                page->ShowBandByName(name);
        };
        runHooks().ShowProgress = [&runner](const std::string& text) {
            runner.ShowProgressText(text);
        };
        // The lambdas capture the runner by reference; the scope lives inside BuildPages, so they
        // never outlive it.
        runHooks().PollCancel = [&runner] { runner.PollCancel(); };
        runHooks().SetModalResult = [](int32_t result) { SetDialogModalResult(result); };
    }
    ~RunHookScope()
    {
        bandHooks() = previousBand_;
        runHooks() = previousRun_;
    }
    RunHookScope(const RunHookScope&) = delete;
    RunHookScope& operator=(const RunHookScope&) = delete;

private:
    TnqBandHooks previousBand_;
    TnqRunHooks previousRun_;
};

} // namespace

TnqReportRunner::TnqReportRunner(TnqReport& report, TnqBuiltPageSink& pages,
                                 TnqBuildProgress* progress)
    : Report(report), Pages(pages), progress_(progress)
{
}

TnqReportRunner::~TnqReportRunner()
{
    freeAllBands();
}

TnqPageRun& TnqReportRunner::pageRun(TnqPage& page)
{
    // operator[] inserts an empty slot on the first lookup. The run is then made for the report
    // being built, or for Report before any build started.
    std::unique_ptr<TnqPageRun>& run = pageRuns_[&page];
    if (!run)
        run = std::make_unique<TnqPageRun>(*this, building_ ? *building_ : Report, page);
    return *run;
}

TnqPageRun* TnqReportRunner::activePageRun() const
{
    TnqPage* page = engineState().ActivePage;
    // find is used rather than pageRun so that no run is created here; a null ActivePage finds
    // nothing.
    auto found = pageRuns_.find(page);
    return found == pageRuns_.end() ? nullptr : found->second.get();
}

void TnqReportRunner::NotePlaceholders(TnqPageRun& run)
{
    withPlaceholders_.push_back(&run);
}

void TnqReportRunner::freePlaceholders()
{
    std::vector<TnqPageRun*> runs;
    // The list is swapped out first, so a run that notes placeholders while freeing them adds to a
    // fresh list instead of the one being walked.
    runs.swap(withPlaceholders_);
    for (TnqPageRun* run : runs)
        run->FreePlaceholders();
}

void TnqReportRunner::freeAllBands()
{
    // The placeholder pointers point into the runs, so they are cleared before the runs are
    // destroyed.
    withPlaceholders_.clear();
    pageRuns_.clear();
}

bool TnqReportRunner::BuildPages()
{
    EngineState& state = engineState();
    selectStoredPrinter(Report);
    state.DocumentMode = DocumentModeKind::Printing;
    takeRunDateAndTime(state);
    for (TnqReport* report : builtReports())
        applyBandAlignment(*report);

    state.ActivePage = nullptr;
    state.ActiveBand = nullptr;
    state.OuterReport = state.ActiveReport = &Report;
    // Report.TwoPass is changed during the run (AfterPass sets it to 0, then 1), so the setting
    // that was asked for is kept here.
    rememberedTwoPass_ = Report.TwoPass != 0;
    PointParserAt(&Report);
    if (Report.OnBeginDoc)
        Report.OnBeginDoc();

    // A composite report keeps the template of each report it builds.
    const std::vector<TnqReport*> reports = builtReports();
    // One snapshot is taken per built report, after band alignment placed objects, so the restored
    // templates keep those places.
    std::vector<ByteWriter> snapshots(reports.size());
    for (size_t i = 0; i < reports.size(); ++i)
        reports[i]->SaveToStream(snapshots[i]);
    auto restoreTemplate = [&] {
        // Page runs are keyed by the template's pages, so they are freed before the templates
        // reload.
        freeAllBands();
        state.ActiveBand = nullptr;
        state.ActiveView = nullptr;
        state.ActivePage = nullptr;
        state.ActiveReport = &Report;
        for (size_t i = 0; i < reports.size(); ++i) {
            ByteReader stream(snapshots[i].data());
            reports[i]->LoadFromStream(stream);
        }
    };

    bool result = false;
    {
        // On the normal path the hook scope ends before restoreTemplate, so the previous hooks are
        // back while the templates reload.
        RunHookScope hooks(*this);
        try {
            result = PrepareRun();
        } catch (...) {
            restoreTemplate();
            state.FinalPass = false;
            State.DisableDrawing = false;
            throw;
        }
    }
    restoreTemplate();

    state.FinalPass = false;
    if (Report.OnEndDoc)
        Report.OnEndDoc();
    // A cancelled dialog page makes the whole run false even when PrepareRun returned true.
    if (State.DialogCancelled)
        result = false;
    // An error recorded by ReportError is shown only here, once; the built pages are then dropped.
    if (State.ErrorFlag) {
        platform::ui().messageBox(State.ErrorText, text(TextId::ErrorCaption),
                                  platform::MessageIcon::Error, platform::MessageButtons::Ok);
        Pages.Clear();
    } else if (State.DialogCancelled) {
        Pages.Clear();
    }
    State.DisableDrawing = false;
    state.ActiveBand = nullptr;
    return result;
}

bool TnqReportRunner::PrepareRun()
{
    EngineState& state = engineState();
    Report.Stopped = false;
    State.AppendPage = false;
    State.DisableDrawing = false;
    // These defaults are those of a final pass; the two-pass branch below changes them for the
    // first pass.
    state.FinalPass = true;
    state.PageNo = 0;
    Pages.Clear();
    std::string caption = text(TextId::PreparingReport);
    if (!Report.Title.empty())
        caption += " - " + Report.Title;
    // The window is used only with a progress object, no OnProgress handler and ShowProgress set.
    const bool window = progress_ && !Report.OnProgress && Report.ShowProgress;

    // A nonzero TwoPass here means the first pass of two: it draws nothing and only counts pages.
    // The final pass comes back into PrepareRun with TwoPass set to 0.
    if (Report.TwoPass) {
        State.DisableDrawing = true;
        state.FinalPass = false;
        if (!window) {
            AfterPass();
            // Without a window the first pass runs here, and AfterPass calls PrepareRun again for
            // the final pass.
            return true;
        }
        progress_->SetCaption(caption);
        progressPrefix_ = text(TextId::FirstPassPrefix);
        progress_->SetFirstLine(progressPrefix_ + "  1");
        openWindow();
        return true;
    }

    bool result = true;
    if (!window) {
        // This is reached by a one-pass run or by the final pass of a two-pass run. Putting back
        // the remembered setting keeps Report.TwoPass as it was asked for while the pass builds.
        Report.TwoPass = rememberedTwoPass_;
        AfterPass();
    } else {
        progress_->SetCaption(caption);
        progressPrefix_ = text(TextId::PagePrefix);
        progress_->SetFirstLine(progressPrefix_ + "  1");
        // The final pass of a two-pass run builds inside the window the first pass opened; it
        // opens no second window.
        if (rememberedTwoPass_) {
            Report.TwoPass = rememberedTwoPass_;
            AfterPass();
        } else {
            // A one-pass run knows no page total.
            state.TotalPages = 0;
            result = openWindow();
        }
    }
    Report.Stopped = false;
    return result;
}

bool TnqReportRunner::openWindow()
{
    // This clears PROGRESS text left by an earlier pass.
    progress_->SetSecondLine({});
    windowOpen_ = true;
    // The pass runs as the callback of progress_->Run.
    const bool ok = progress_->Run(Report, [this] {
        try {
            AfterPass();
        } catch (const std::exception& error) {
            // The pass ended where it failed; its own message is shown and the
            // window closes as if cancelled.
            platform::ui().messageBox(error.what(), text(TextId::ErrorCaption),
                                      platform::MessageIcon::Error, platform::MessageButtons::Ok);
            // Setting passFailed_ makes openWindow return false even when Run reports success.
            passFailed_ = true;
            progress_->Close(false);
        }
    });
    windowOpen_ = false;
    return ok && !passFailed_;
}

void TnqReportRunner::AfterPass()
{
    EngineState& state = engineState();
    BuildReport();
    if (state.FinalPass) {
        // A run that failed or was stopped has no report to pass on.
        if (!Report.Stopped && !State.ErrorFlag)
            Pages.pagesDone(Pages.Count(), !State.DisableDrawing);
        if (windowOpen_)
            progress_->Close(!Report.Stopped);
        return;
    }
    // The first pass's page count becomes TotalPages, which ProgressReport shows as the total
    // during the final pass.
    state.TotalPages = Pages.Count();
    // With TwoPass at 0, the nested PrepareRun takes its one-pass branch and runs the final pass;
    // TwoPass is set back to 1 afterwards.
    Report.TwoPass = 0;
    if (Report.Stopped) {
        // A stop during the first pass drops its pages and skips the final pass.
        Pages.Clear();
        if (windowOpen_)
            progress_->Close(false);
    } else {
        PrepareRun();
    }
    Report.TwoPass = 1;
}

std::vector<TnqReport*> TnqReportRunner::builtReports() const
{
    if (const auto* composite = dynamic_cast<const TnqCompositeReport*>(&Report)) {
        std::vector<TnqReport*> reports;
        for (TnqReport* report : composite->ReportList) {
            // Null entries of the list are skipped, so every pointer returned can be dereferenced.
            if (report)
                reports.push_back(report);
        }
        return reports;
    }
    return {&Report};
}

void TnqReportRunner::BuildReport()
{
    if (dynamic_cast<TnqCompositeReport*>(&Report))
        buildComposite();
    else
        buildOne(Report);
}

void TnqReportRunner::buildComposite()
{
    EngineState& state = engineState();
    Report.Rebuildable = true;
    state.PageNo = 0;
    const std::vector<TnqReport*> reports = builtReports();
    for (size_t i = 0; i < reports.size(); ++i) {
        TnqReport& report = *reports[i];
        // Example: for the list A, B, where B's first page has PrintToPrevPage set, the flag is
        // true while A builds, so buildOne keeps A's last page open for B.
        State.NextReportAppends = i + 1 < reports.size() && reports[i + 1]->Pages.Count() > 0 &&
                                  reports[i + 1]->Pages[0].PrintToPrevPage != 0;
        state.ActiveReport = &report;
        if (report.OnBeginDoc)
            report.OnBeginDoc();
        // Its pages join the composite report's store; the page numbers count on.
        buildOne(report);
        if (state.FinalPass && report.OnEndDoc)
            report.OnEndDoc();
        // The flag becomes AppendPage, so the next report's first formation continues the last
        // built page.
        State.AppendPage = State.NextReportAppends;
        State.NextReportAppends = false;
        if (Report.Stopped)
            break;
    }
    state.ActiveReport = &Report;
    PointParserAt(&Report);
}

void TnqReportRunner::buildOne(TnqReport& report)
{
    EngineState& state = engineState();
    // Setting building_ makes pageRun create new runs for this report.
    building_ = &report;
    state.ActiveReport = &report;
    report.Rebuildable = true;
    state.DocumentMode = DocumentModeKind::Printing;
    ClearDictionaryCache(report.Dictionary);
    PointParserAt(&report);
    State.ErrorFlag = false;

    TnqDataset* repeatOver = report.ReportType == rtMultiple ? report.Dataset() : nullptr;
    if (repeatOver) {
        repeatOver->Init();
        repeatOver->First();
    }
    // In a two-pass run, the first pass keeps its band runs at the end. The final pass reuses
    // them: it skips the dialogs and set-up and only resets aggregates.
    const bool firstPassOfTwo = rememberedTwoPass_ && !state.FinalPass;
    const bool reuseBands = rememberedTwoPass_ && state.FinalPass;
    if (!reuseBands) {
        State.HookList.clear();
        for (auto& [page, run] : pageRuns_)
            run->UsedAsSubReport = false;
        State.DialogCancelled = false;
    }
    // The dialog pages ask the user before any report page is set up; the final pass of
    // a two-pass run asks no more. Cancelled, the run builds nothing.
    bool asked = true;
    if (!reuseBands) {
        try {
            asked = ShowDialogPages(report, progress_);
        } catch (const std::exception& error) {
            // Shown once after the run, like an error of a band's script.
            ReportError(error);
            asked = false;
        }
    }
    if (!asked) {
        State.DialogCancelled = true;
        // Report is the composite when there is one, so this also ends buildComposite's loop.
        Report.Stopped = true;
        if (repeatOver)
            repeatOver->Exit();
        return;
    }

    if (!reuseBands) {
        // Pages printed inside sub-report objects are known before any page is set up:
        // their bands never start a page or split across pages.
        CheckSubReports(report);
        for (const auto& page : report.Pages) {
            for (const auto& object : page->Objects) {
                if (const auto* sub = dynamic_cast<const TnqSubReportView*>(object.get()))
                    pageRun(report.Pages[sub->SubPageIndex]).UsedAsSubReport = true;
            }
        }
        // Every page is set up before the second loop prepares any page's field links and
        // aggregates.
        for (const auto& page : report.Pages) {
            if (!page->isDialog())
                pageRun(*page).SetUp();
        }
        for (const auto& page : report.Pages) {
            if (page->isDialog())
                continue;
            pageRun(*page).PrepareFieldLinks();
            pageRun(*page).PrepareAggregates();
        }
    } else {
        for (auto& [page, run] : pageRuns_)
            run->ResetAggregates();
    }

    TnqPages& pages = report.Pages;
    // The do-while runs over the pages at least once; with repeatOver it runs once per record
    // until the dataset ends or the run stops.
    do {
        ProgressReport(state.PageNo + 1);
        for (int i = 0; i < pages.Count(); ++i) {
            TnqPage& page = pages[i];
            state.ActivePage = &page;
            if (page.isDialog())
                continue;
            TnqPageRun& run = pageRun(page);
            // An invisible page still runs its script but forms nothing.
            if (!page.Visible) {
                exprGlobals().Interpreter.DoScript(page.Script);
                continue;
            }
            // A page used as a sub-report is printed by the object that holds it, not here.
            if (run.UsedAsSubReport)
                continue;
            run.RecordMode = false;
            if (report.OnManualBuild)
                report.OnManualBuild(page);
            else
                run.FormPage();
            freePlaceholders();
            State.AppendPage = false;
            const bool lastPage = i == pages.Count() - 1;
            const bool nextAppends = i + 1 < pages.Count() && pages[i + 1].PrintToPrevPage != 0;
            // This page stays open when the next page of this report prints onto it, or, on the
            // last page, when the next composite report continues it and no repeat records remain.
            // PageNo is then decremented so the continuing formation keeps the number; otherwise
            // PageNo becomes the built count, e.g. 3 after three built pages.
            if ((lastPage && State.NextReportAppends && (!repeatOver || repeatOver->Eof())) ||
                nextAppends) {
                --state.PageNo;
                State.AppendPage = true;
            } else {
                state.PageNo = Pages.Count();
                ProgressReport(state.PageNo);
            }
            // OuterReport is the composite when there is one, so a stop anywhere ends this loop.
            if (state.OuterReport->Stopped)
                break;
        }
        ProgressReport(state.PageNo);
        if (repeatOver)
            repeatOver->Next();
    } while (!state.OuterReport->Stopped && repeatOver && !repeatOver->Eof());

    // The final pass of a two-pass run reuses the bands of the first; a composite
    // report's other reports keep theirs meanwhile.
    if (!firstPassOfTwo) {
        for (const auto& page : report.Pages)
            pageRuns_.erase(page.get());
    }
    if (repeatOver)
        repeatOver->Exit();
}

void TnqReportRunner::AddBuiltPage(const TnqPage& source)
{
    EngineState& state = engineState();
    // The page is in the sink before the begin-page events fire, so handlers see it with the
    // current PageNo.
    Pages.AppendPage(source);
    TnqReport* active = state.ActiveReport;
    TnqReport* outer = state.OuterReport;
    if (active && active->OnBeginPage)
        active->OnBeginPage(state.PageNo);
    // The outer report hears the event only when it is not the active report, so no handler fires
    // twice.
    if (outer && outer != active && outer->OnBeginPage)
        outer->OnBeginPage(state.PageNo);
}

void TnqReportRunner::pagesDone()
{
    for (const auto& [page, run] : pageRuns_) {
        if (run->DrawingCrossTab)
            return;
    }
    const int count = Pages.Count();
    // PageNo is held to the built count, so the sink is never told of more pages than it holds.
    Pages.pagesDone(std::min(engineState().PageNo, count), !State.DisableDrawing);
}

void TnqReportRunner::FireEndPage(int pageIndex)
{
    EngineState& state = engineState();
    TnqReport* active = state.ActiveReport;
    TnqReport* outer = state.OuterReport;
    if (active && active->OnEndPage)
        active->OnEndPage(pageIndex);
    if (outer && outer != active && outer->OnEndPage)
        outer->OnEndPage(pageIndex);
}

void TnqReportRunner::ProgressReport(int pageNumber)
{
    // An OnProgress handler takes every progress report, and the window is not updated.
    if (Report.OnProgress) {
        Report.OnProgress(pageNumber);
        return;
    }
    if (!Report.ShowProgress || !progress_ || !windowOpen_)
        return;
    const EngineState& state = engineState();
    // Example: the page prefix followed by "  3"; in the final pass of a two-pass run the
    // page-of-total text and TotalPages follow it.
    std::string line = progressPrefix_ + "  " + std::to_string(pageNumber);
    if (rememberedTwoPass_ && state.FinalPass)
        line += " " + text(TextId::PageOfTotal) + " " + std::to_string(state.TotalPages);
    progress_->SetFirstLine(line);
    progress_->ProcessEvents();
}

void TnqReportRunner::ShowProgressText(const std::string& text)
{
    if (!progress_ || !windowOpen_)
        return;
    progress_->SetSecondLine(text);
    progress_->ProcessEvents();
}

void TnqReportRunner::PollCancel()
{
    // Often enough for Cancel to feel immediate, seldom enough to cost a script nothing.
    constexpr auto kInterval = std::chrono::milliseconds(100);
    if (!progress_ || !windowOpen_)
        return;
    const auto now = std::chrono::steady_clock::now();
    // Example: a call 40 ms after the last processed poll returns at once. lastPoll_ starts at the
    // clock's epoch, so the first poll processes events.
    if (now - lastPoll_ < kInterval)
        return;
    lastPoll_ = now;
    progress_->ProcessEvents();
}

void TnqReportRunner::ReportError(const std::exception& error)
{
    EngineState& state = engineState();
    const TnqView* view = state.ActiveView;
    // The message is built from the head, the active object's memo lines, the report name, the
    // object name and then the exception text, with the parts joined by "\r".
    std::string message = text(TextId::CalcErrorHead);
    if (view) {
        for (const std::string& line : view->Memo)
            message += "\r" + line;
    }
    message += "\r\r" + text(TextId::ReportLabel) + " ";
    if (state.ActiveReport)
        message += state.ActiveReport->name();
    message += "\r";
    if (view)
        message += text(TextId::ObjectLabel) + " " + view->Name + "\r";
    message += "\r";
    message += error.what();
    // Only the latest error's text is kept. Stopping the outer report ends both the page loop and
    // the composite loop.
    State.ErrorFlag = true;
    State.ErrorText = std::move(message);
    if (state.OuterReport)
        state.OuterReport->Stopped = true;
}

} // namespace nq
