// What a report run gives the scripts of its bands and objects: every run hook while it
// lasts, CALCWIDTH measured on real text objects, and the stop of a script that never
// ends when the run is cancelled.

#include "build_fixture.h"
#include "engine/build/build_progress.h"
#include "engine/build/prepared_pages_sink.h"
#include "engine/core/errors.h"
#include "engine/expr/expr_globals.h"
#include "engine/expr/run_hooks.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/page_objects.h"
#include "engine/prepared/prepared_report.h"

using namespace nq;
using namespace buildtest;

using ReportRunScripts = BuildTest;

TEST_F(ReportRunScripts, EveryRunHookIsInstalledWhileTheRunLastsAndRemovedAfter)
{
    addTable("nqRows", {{{"N", Variant(1)}}});
    TnqPage& page = addPage();
    addBand(page, btMasterData, "MD", 0, 20, "nqRows");
    addText(page, "Row", 0, 0, 100, 20, "[N]");

    // Naming every member: a hook added to either list fails to compile here until it is
    // named, and then fails the run below until the run installs it.
    auto emptyHooks = [] {
        const auto& [defaultDataSet, showBand, showProgress, pollCancel, setModalResult] =
            runHooks();
        const auto& [assignDataSource] = bandHooks();
        std::vector<std::string> empty;
        for (const auto& [name, installed] : std::vector<std::pair<std::string, bool>>{
                 {"DefaultDataSet", bool(defaultDataSet)},
                 {"ShowBand", bool(showBand)},
                 {"ShowProgress", bool(showProgress)},
                 {"PollCancel", bool(pollCancel)},
                 {"SetModalResult", bool(setModalResult)},
                 {"AssignDataSource", bool(assignDataSource)}}) {
            if (!installed)
                empty.push_back(name);
        }
        return empty;
    };
    std::vector<std::string> emptyDuringRun = {"the run never began a page"};
    report->OnBeginPage = [&](int) { emptyDuringRun = emptyHooks(); };

    EXPECT_TRUE(build());
    EXPECT_TRUE(emptyDuringRun.empty())
        << "not installed: " << ::testing::PrintToString(emptyDuringRun);
    EXPECT_EQ(emptyHooks().size(), 6u); // nothing of the run is left behind
}

namespace {

struct Written {
    std::string name;
    int32_t width = 0;
    StringList lines; // the printed lines, without their paragraph marks
};

std::vector<Written> written(TnqReport& report)
{
    std::vector<Written> out;
    TnqEMFPages& pages = preparedPages(report);
    for (int i = 0; i < pages.Count(); ++i) {
        PageObjectReader reader(pages[i].ObjectStream.data());
        while (!reader.atEnd()) {
            std::unique_ptr<TnqView> view = reader.next();
            Written w{view->Name, view->Width, {}};
            for (std::string line : view->Memo) {
                std::erase(line, '\x01');
                if (!line.empty())
                    w.lines.push_back(line);
            }
            out.push_back(std::move(w));
        }
    }
    return out;
}

} // namespace

// On the fixed-width measuring canvas (10 units a byte) with GapX 2: a text made as wide
// as CALCWIDTH prints on one line, one unit narrower it wraps.
TEST_F(ReportRunScripts, CalcWidthIsTheWidthAtWhichTheTextStopsWrapping)
{
    addTable("nqNames", {{{"NAME", Variant("short")}}, {{"NAME", Variant("a longer name")}}});
    TnqPage& page = addPage();
    TnqBandView& band = addBand(page, btMasterData, "MD", 0, 20, "nqNames");
    band.Flags |= flBandStretched;
    for (const auto& [name, script] : std::vector<std::pair<std::string, std::string>>{
             {"Fit", "Width := CALCWIDTH"}, {"Tight", "Width := CALCWIDTH - 1"}}) {
        auto text = std::make_unique<TnqMemoView>();
        text->Name = name;
        text->Top = 0;
        text->Width = 30;
        text->Height = 20;
        text->Flags |= flWordWrap;
        text->Memo = {"[NAME] kg"};
        setScript(*text, script);
        page.AddObject(std::move(text));
    }

    EXPECT_TRUE(BuildPages(*report));
    EXPECT_TRUE(ui.messages.empty());
    std::vector<std::string> seen;
    for (const Written& w : written(*report)) {
        std::string lines;
        for (const std::string& line : w.lines)
            lines += "|" + line;
        seen.push_back(w.name + " " + std::to_string(w.width) + lines);
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Fit 84|short kg", "Tight 83|short|kg",
                                        "Fit 164|a longer name kg", "Tight 163|a longer name|kg"}));
}

namespace {

// The progress of a run whose user presses Cancel once the band's script has gone
// round its loop a thousand times.
class CancelInTheLoop : public TnqBuildProgress {
public:
    bool Run(TnqReport& report, const std::function<void()>& start) override
    {
        report_ = &report;
        start();
        return ok_;
    }
    void Close(bool ok) override { ok_ = ok; }
    void SetCaption(const std::string&) override {}
    void SetFirstLine(const std::string&) override {}
    void SetSecondLine(const std::string&) override {}
    void ProcessEvents() override
    {
        const Variant rounds = exprGlobals().GlobalVariables.GetVariable("rounds");
        if (!rounds.isNull() && rounds.toFloat() > 1000)
            report_->Stopped = true;
    }

private:
    TnqReport* report_ = nullptr;
    bool ok_ = true;
};

} // namespace

TEST_F(ReportRunScripts, CancelStopsABandScriptThatNeverEnds)
{
    addTable("nqRows", {{{"N", Variant(1)}}, {{"N", Variant(2)}}});
    TnqPage& page = addPage();
    TnqBandView& band = addBand(page, btMasterData, "MD", 0, 20, "nqRows");
    setScript(band, "begin rounds := 0; while 1 do rounds := rounds + 1 end");
    addText(page, "Row", 0, 0, 100, 20, "[N]");
    report->ShowProgress = true;
    // Should the loop not stop, it ends as a failure of the run instead of never.
    int idle = 0;
    exprGlobals().Interpreter.OnIdle = [&] {
        if (++idle > 2000)
            throw Error("the script was never stopped");
    };

    CancelInTheLoop progress;
    EXPECT_FALSE(build(&progress));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_GT(exprGlobals().GlobalVariables.GetVariable("rounds").toFloat(), 1000);
    // The band stopped in its script does not print, and no record follows; the page
    // begun stays, as after any Cancel.
    EXPECT_TRUE(sink.objects.empty());
    EXPECT_EQ(sink.pages, 1);
}
