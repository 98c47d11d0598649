#include "engine/build/dialog_pages.h"

#include "engine/build/build_progress.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/expr/expr_globals.h"
#include "engine/model/controls/dialog_controls.h"
#include "engine/model/controls/dialog_session.h"
#include "engine/model/page.h"
#include "engine/model/report.h"

namespace nq {
namespace {

TnqDialogSession*& currentSession()
{
    static TnqDialogSession* session = nullptr;
    return session;
}

class SessionScope {
public:
    explicit SessionScope(TnqDialogSession& session) : previous_(currentSession())
    {
        currentSession() = &session;
    }
    ~SessionScope() { currentSession() = previous_; }
    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;

private:
    TnqDialogSession* previous_;
};

// The progress window steps aside while a dialog shows and comes back as it was.
class ProgressAside {
public:
    explicit ProgressAside(TnqBuildProgress* progress)
        : progress_(progress), wasShown_(progress && progress->SetShown(false))
    {
    }
    ~ProgressAside()
    {
        if (wasShown_)
            progress_->SetShown(true);
    }
    ProgressAside(const ProgressAside&) = delete;
    ProgressAside& operator=(const ProgressAside&) = delete;

private:
    TnqBuildProgress* progress_;
    bool wasShown_;
};

// Scripts run compiled; the source comes back when the template is restored. A dialog's
// script that does not compile stops the run with its first error: run as far as it
// compiled, it would leave the dialog without what its author wrote (a method named
// without ";" after it, e.g. "Warehouse.SetFocus" alone, is such an error).
void compileInPlace(StringList& script, const std::string& owner)
{
    if (script.empty())
        return;
    StringList errors;
    exprGlobals().Interpreter.PrepareScript(script, script, errors);
    if (!errors.empty())
        throw Error(owner + ": " + errors.front());
}

// True when the page was closed with the cancel result.
bool initialiseDialogPage(TnqPage& page, TnqBuildProgress* progress)
{
    EngineState& state = engineState();
    state.ActivePage = &page;
    state.ActiveView = nullptr;
    bool visual = false;
    for (const auto& object : page.Objects) {
        compileInPlace(object->Script, object->Name);
        if (auto* control = dynamic_cast<TnqStdControl*>(object.get());
            control && control->IsVisual())
            visual = true;
    }
    compileInPlace(page.Script, page.Name);

    TnqDialogSession session(page);
    SessionScope scope(session);
    if (!visual || !page.Visible) {
        exprGlobals().Interpreter.DoScript(page.Script);
        return false;
    }
    ProgressAside aside(progress);
    // The page's script is its window's activation handler: it runs once, first. A
    // result it gives closes the page unseen, and never cancels the build.
    session.Activation = [&page] { exprGlobals().Interpreter.DoScript(page.Script); };
    const int32_t result = dialogPresenter().ShowModal(session);
    return !session.ClosedUnseen && result == mrCancel;
}

} // namespace

bool ShowDialogPages(TnqReport& report, TnqBuildProgress* progress)
{
    for (int i = 0; i < report.Pages.Count(); ++i) {
        TnqPage& page = report.Pages[i];
        if (page.isDialog() && initialiseDialogPage(page, progress))
            return false;
        if (report.Stopped)
            break;
    }
    return true;
}

void SetDialogModalResult(int32_t result)
{
    if (TnqDialogSession* session = currentSession())
        session->SetModalResult(result);
}

} // namespace nq
