#pragma once
// A dialog page while it is shown, and what shows it. The session holds the modal
// result the page's window closes with and runs what a click, Enter or Esc asks; the
// presenter is the window (over Qt in engine/output/qt) or, without a display, the
// answers given beforehand (a batch run's command line).

#include <functional>
#include <string>
#include <vector>

namespace nq {

class TnqButtonControl;
class TnqPage;
class TnqStdControl;

class TnqDialogSession {
public:
    explicit TnqDialogSession(TnqPage& page);

    TnqPage& Page;
    int32_t ModalResult = 0;
    // Told when a non-zero modal result is set: the window closes with it.
    std::function<void(int32_t result)> Closing;
    // The page's script, run once as its window activates.
    std::function<void()> Activation;
    // Set when the activation script gave the page a modal result: it closes unseen.
    bool ClosedUnseen = false;

    // Runs the activation script; true when it closed the page unseen.
    bool Activate();

    // MODALRESULT from a script, or the result of a pressed button. Non-zero closes.
    void SetModalResult(int32_t result);
    // A click on the control: a button with a modal result gives it to the dialog, then
    // the control's script runs with the control as the active object. The dialog
    // closes when a modal result is set afterwards.
    void Click(TnqStdControl& control);
    // Enter and Esc: press the default or the cancel button. False when the page has
    // none (the key then does nothing).
    bool PressDefault();
    bool PressCancel();

    // The page's visible dialog controls, in z-order.
    std::vector<TnqStdControl*> Controls() const;
    TnqButtonControl* DefaultButton() const;
    TnqButtonControl* CancelButton() const;
    // Finds a control of the page by name (any letter case).
    TnqStdControl* FindControl(std::string_view name) const;
};

class TnqDialogPresenter {
public:
    virtual ~TnqDialogPresenter() = default;
    // Shows the page until it has a modal result and returns it. The window, its
    // controls in place, first runs the activation (Activate) and is not shown when that
    // closed it.
    virtual int32_t ShowModal(TnqDialogSession& session) = 0;
};

// Closes each dialog page with answers given beforehand: "CONTROL.PROPERTY=VALUE" sets
// that property of the control named on the page shown; "BUTTON.ModalResult=N" presses
// the button, closing the page with N. A page whose answers press no button closes as
// its default button would, or with OK when it has none. A page that would wait for the
// user, with no answer for it and an empty input control (no stored value), is an
// error naming the page: nothing can fill it in.
class TnqAnsweringPresenter : public TnqDialogPresenter {
public:
    struct Answer {
        std::string Control; // GBK, as the template names them
        std::string Property;
        std::string Value;
    };
    explicit TnqAnsweringPresenter(std::vector<Answer> answers = {});

    int32_t ShowModal(TnqDialogSession& session) override;

    // The answers that named a control of no page shown, as given.
    std::vector<Answer> UnusedAnswers() const;

private:
    std::vector<Answer> answers_;
    std::vector<bool> used_;
};

// The presenter dialog pages are shown with. Until one is installed, the answering one
// without answers: a run without a window never waits for a user.
TnqDialogPresenter& dialogPresenter();
// Installs a presenter the caller keeps alive (nullptr: the default); returns the
// previous one (nullptr for the default).
TnqDialogPresenter* installDialogPresenter(TnqDialogPresenter* presenter);

class TnqDialogPresenterScope {
public:
    explicit TnqDialogPresenterScope(TnqDialogPresenter& presenter)
        : previous_(installDialogPresenter(&presenter))
    {
    }
    ~TnqDialogPresenterScope() { installDialogPresenter(previous_); }
    TnqDialogPresenterScope(const TnqDialogPresenterScope&) = delete;
    TnqDialogPresenterScope& operator=(const TnqDialogPresenterScope&) = delete;

private:
    TnqDialogPresenter* previous_;
};

} // namespace nq
