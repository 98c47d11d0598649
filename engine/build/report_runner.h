#pragma once
// The report run: turns a loaded template into built pages. It snapshots the template,
// runs one pass (two for a two-pass report, the first only counting pages for
// TOTALPAGES), sets up and forms every report page, and restores the template
// afterwards, so that whatever scripts changed during the run is undone.

#include "engine/core/gbk_text.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nq {

class TnqBuildProgress;
class TnqBuiltPageSink;
class TnqPage;
class TnqPageRun;
class TnqReport;
class TnqView;

// The run state shared by every page and band of one run.
struct TnqRunState {
    bool DisableDrawing = false;    // first pass of a two-pass run: objects are not written
    bool AppendPage = false;        // the next page formation continues the last built page
    bool PageFooterPrinted = false; // the last formed page printed its page footer
    int32_t PrevY = 0;              // CurY and CurBottomY when the last formation ended
    int32_t PrevBottomY = 0;
    bool NextReportAppends = false; // composite reports: the next report continues this page
    bool ErrorFlag = false;
    std::string ErrorText;
    bool DialogCancelled = false;
    std::vector<TnqView*> HookList; // objects told when a text object printed
};

class TnqReportRunner {
public:
    // `progress` may be nullptr: the run then reports progress only to the report's
    // OnProgress handler.
    TnqReportRunner(TnqReport& report, TnqBuiltPageSink& pages, TnqBuildProgress* progress);
    ~TnqReportRunner();
    TnqReportRunner(const TnqReportRunner&) = delete;
    TnqReportRunner& operator=(const TnqReportRunner&) = delete;

    TnqReport& Report;
    TnqBuiltPageSink& Pages;
    TnqRunState State;

    // The whole run; false when it was stopped, a dialog page was cancelled or a pass
    // failed. An error reported while objects printed is shown once, in a message box,
    // and the built pages are dropped.
    bool BuildPages();

    // One pass over the report's pages.
    void BuildReport();

    // The run state of a page of the report (created on first use during a run).
    TnqPageRun& pageRun(TnqPage& page);
    // The page being formed, or nullptr.
    TnqPageRun* activePageRun() const;
    // A page made placeholders: they go once the page being formed is done.
    void NotePlaceholders(TnqPageRun& run);

    // Adds a built page made from `source` and fires the begin-page events.
    void AddBuiltPage(const TnqPage& source);
    // A new page starts after the page footers of the pages before it: those pages
    // are complete unless a cross-tab row, whose columns went on to later pages, is
    // still to come back to its own page.
    void pagesDone();
    // Shows the page number in the progress, or tells OnProgress.
    void ProgressReport(int pageNumber);
    // The text a script assigns to PROGRESS.
    void ShowProgressText(const std::string& text);
    // Lets the progress window's events run when they have not for a while (a script
    // that runs long asks this at every jump back).
    void PollCancel();
    // Records an error raised while an object printed and stops the run.
    void ReportError(const std::exception& error);

    // Fires OnEndPage on the active report, then on the outer report when it differs.
    void FireEndPage(int pageIndex);

private:
    // The reports whose templates a run builds: the report itself, or the list of a
    // composite report.
    std::vector<TnqReport*> builtReports() const;
    // A composite report builds each report of its list in turn into one store.
    void buildComposite();
    // One pass over the pages of `report`.
    void buildOne(TnqReport& report);
    bool PrepareRun();
    // Runs the pass inside the progress; false when it closed with Cancel or failed.
    bool openWindow();
    void AfterPass();
    void freeAllBands();
    void freePlaceholders();

    TnqBuildProgress* progress_;
    TnqReport* building_ = nullptr; // the report whose pages are set up and formed
    bool windowOpen_ = false;
    bool passFailed_ = false;
    std::map<TnqPage*, std::unique_ptr<TnqPageRun>> pageRuns_;
    std::vector<TnqPageRun*> withPlaceholders_;
    bool rememberedTwoPass_ = false;
    std::string progressPrefix_;
    std::chrono::steady_clock::time_point lastPoll_{};
};

} // namespace nq
