/*
 * Runs a dialog page as a modal session and can answer it without a user. A TnqDialogSession wraps
 * one page. Controls lists the page's visual controls in page order. Click and the Press methods
 * take a result from a button, run its script while a report prints, and call Closing once the
 * result is non-zero. TnqAnsweringPresenter fills controls from prepared answers, presses a button
 * when an answer sets its ModalResult, and otherwise presses the default button or settles on
 * mrOk. installDialogPresenter swaps the process-wide presenter that dialogPresenter returns.
 */
#include "engine/model/controls/dialog_session.h"

#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/controls/dialog_controls.h"
#include "engine/model/expression_hooks.h"
#include "engine/model/page.h"

namespace nq {
namespace {

bool usable(const TnqStdControl& control)
{
    // Hidden or disabled controls are skipped both by the default and cancel button lookups and by
    // the empty-input check.
    return control.isVisible() && control.Enabled;
}

// Runs the control's script as the object clicked, as while a report prints.
void runClickScript(TnqStdControl& control)
{
    EngineState& state = engineState();
    // Outside printing the script is not run at all.
    if (!state.printing())
        return;
    // ActiveView points at the control while its script runs and is restored on both the normal
    // and the exception path, so a failing script does not leave the control active.
    TnqView* previous = state.ActiveView;
    state.ActiveView = &control;
    try {
        runScript(control, control.Script);
    } catch (...) {
        state.ActiveView = previous;
        throw;
    }
    state.ActiveView = previous;
}

// An input control whose value is empty: a page showing one waits for the user.
bool isEmptyInput(TnqStdControl& control)
{
    if (!usable(control))
        return false;
    // Read-only edits and memos never count as empty. A combo box counts when its TEXT is empty,
    // and a list box only when it has items but none is chosen, so an empty list never blocks.
    if (auto* edit = dynamic_cast<TnqEditControl*>(&control))
        return !edit->ReadOnly && edit->Text.empty();
    if (auto* memo = dynamic_cast<TnqMemoControl*>(&control))
        return !memo->ReadOnly && memo->Lines.empty();
    if (auto* combo = dynamic_cast<TnqComboBoxControl*>(&control))
        return combo->Text().empty();
    if (auto* list = dynamic_cast<TnqListBoxControl*>(&control))
        return !list->Items.empty() && list->ItemIndex < 0;
    return false;
}

TnqDialogPresenter*& installedPresenter()
{
    static TnqDialogPresenter* presenter = nullptr;
    return presenter;
}

} // namespace

TnqDialogSession::TnqDialogSession(TnqPage& page) : Page(page) {}

void TnqDialogSession::SetModalResult(int32_t result)
{
    // A result of 0 is stored but does not close the dialog; only a non-zero result reaches
    // Closing.
    ModalResult = result;
    if (result != 0 && Closing)
        Closing(result);
}

void TnqDialogSession::Click(TnqStdControl& control)
{
    auto* button = dynamic_cast<TnqButtonControl*>(&control);
    // A button's own non-zero result is set before its script runs, so the script can still change
    // or clear it. A button with mrNone leaves the session's result as it was.
    if (button && button->ModalResult != 0)
        ModalResult = button->ModalResult;
    runClickScript(control);
    if (ModalResult != 0 && Closing)
        Closing(ModalResult);
}

bool TnqDialogSession::Activate()
{
    if (Activation)
        Activation();
    // The Activation callback may set a result by itself; ClosedUnseen records that the dialog
    // closed before any control was used.
    ClosedUnseen = ModalResult != 0;
    return ClosedUnseen;
}

bool TnqDialogSession::PressDefault()
{
    TnqButtonControl* button = DefaultButton();
    if (button)
        Click(*button);
    return button != nullptr;
}

bool TnqDialogSession::PressCancel()
{
    TnqButtonControl* button = CancelButton();
    if (button)
        Click(*button);
    return button != nullptr;
}

std::vector<TnqStdControl*> TnqDialogSession::Controls() const
{
    std::vector<TnqStdControl*> controls;
    for (const auto& object : Page.Objects) {
        auto* control = dynamic_cast<TnqStdControl*>(object.get());
        if (control && control->IsVisual())
            controls.push_back(control);
    }
    return controls;
}

TnqButtonControl* TnqDialogSession::DefaultButton() const
{
    // The first usable button in page order with Default set wins.
    for (TnqStdControl* control : Controls()) {
        auto* button = dynamic_cast<TnqButtonControl*>(control);
        if (button && button->Default && usable(*button))
            return button;
    }
    return nullptr;
}

TnqButtonControl* TnqDialogSession::CancelButton() const
{
    for (TnqStdControl* control : Controls()) {
        auto* button = dynamic_cast<TnqButtonControl*>(control);
        if (button && button->Cancel && usable(*button))
            return button;
    }
    return nullptr;
}

TnqStdControl* TnqDialogSession::FindControl(std::string_view name) const
{
    for (TnqStdControl* control : Controls()) {
        // Names are compared with sameText, and the first match in page order is returned.
        if (sameText(control->Name, name))
            return control;
    }
    return nullptr;
}

// used_ runs parallel to answers_, one flag per answer, all false at first.
TnqAnsweringPresenter::TnqAnsweringPresenter(std::vector<Answer> answers)
    : answers_(std::move(answers)), used_(answers_.size(), false)
{
}

int32_t TnqAnsweringPresenter::ShowModal(TnqDialogSession& session)
{
    if (session.Activate())
        return session.ModalResult;
    const TnqAnsweringPresenter::Answer* press = nullptr;
    TnqStdControl* pressed = nullptr;
    bool answered = false;
    // Each answer whose control is on this page is applied in list order and marked used. Answers
    // naming absent controls stay unused, and UnusedAnswers reports them.
    for (size_t i = 0; i < answers_.size(); ++i) {
        const Answer& answer = answers_[i];
        TnqStdControl* control = session.FindControl(answer.Control);
        if (!control)
            continue;
        used_[i] = true;
        answered = true;
        // Properties are registered on demand so Find can check the name; an unknown property name
        // throws rather than being skipped.
        if (control->PropertyList.empty())
            control->RegisterProperties();
        if (!control->PropertyList.Find(answer.Property))
            throw Error(answer.Control + " has no property " + answer.Property);
        // An answer for a button's ModalResult is held back as a press instead of being set. With
        // several such answers, the last one wins.
        if (dynamic_cast<TnqButtonControl*>(control) && sameText(answer.Property, "ModalResult")) {
            press = &answer;
            pressed = control;
        } else {
            control->SetProperty(answer.Property, Variant(answer.Value));
        }
    }
    if (pressed) {
        // The button is pressed with the result given, whatever its own.
        const int32_t result = Variant(press->Value).toInteger();
        session.ModalResult = result;
        // The script runs through runClickScript rather than Click, so Closing is not called here.
        runClickScript(*pressed);
        // A script that clears the result would keep a window open; here the answer
        // given stands.
        return session.ModalResult != 0 ? session.ModalResult : result;
    }
    // Only a page that no answer applied to checks for empty inputs. Any usable empty input fails
    // the run, naming the page and its caption.
    if (!answered) {
        for (TnqStdControl* control : session.Controls()) {
            if (isEmptyInput(*control))
                throw Error(text(TextId::DialogPageNeedsUser) + session.Page.Name + " \"" +
                            session.Page.Caption + "\"");
        }
    }
    // With no press given, the default button is clicked. If there is none, or its click leaves
    // the result at 0, the dialog ends as mrOk.
    if (!session.PressDefault() || session.ModalResult == 0)
        session.ModalResult = mrOk;
    return session.ModalResult;
}

std::vector<TnqAnsweringPresenter::Answer> TnqAnsweringPresenter::UnusedAnswers() const
{
    std::vector<Answer> unused;
    for (size_t i = 0; i < answers_.size(); ++i) {
        if (!used_[i])
            unused.push_back(answers_[i]);
    }
    return unused;
}

TnqDialogPresenter& dialogPresenter()
{
    // The fallback presenter has no answers, so it clicks the default button or returns mrOk, and
    // it fails on pages with empty inputs.
    static TnqAnsweringPresenter withoutAnswers;
    TnqDialogPresenter* installed = installedPresenter();
    return installed ? *installed : withoutAnswers;
}

TnqDialogPresenter* installDialogPresenter(TnqDialogPresenter* presenter)
{
    // The previous presenter is returned so the caller can restore it; installing nullptr returns
    // dialogPresenter to the fallback.
    TnqDialogPresenter* previous = installedPresenter();
    installedPresenter() = presenter;
    return previous;
}

} // namespace nq
