// Dialog pages in a report run: shown before the report pages, their scripts, the
// modal result that closes them, cancel stopping the build, the values read by name
// afterwards, and the answers that stand in for a user without a display.

#include "build_fixture.h"
#include "engine/core/errors.h"
#include "engine/expr/expr_globals.h"
#include "engine/model/addin_registry.h"
#include "engine/model/controls/dialog_controls.h"
#include "engine/model/controls/dialog_session.h"
#include "engine/model/object_factory.h"

using namespace nq;
using namespace buildtest;

namespace {

// The window side of a control that notes SETFOCUS.
class FocusPeer : public TnqControlPeer {
public:
    FocusPeer(TnqStdControl& control, std::vector<std::string>& focused)
        : control_(control), focused_(focused)
    {
    }
    void Refresh() override {}
    void SetFocus() override { focused_.push_back(control_.Name); }

private:
    TnqStdControl& control_;
    std::vector<std::string>& focused_;
};

// A presenter that records what it was asked to show and acts as the test says.
class ScriptedPresenter : public TnqDialogPresenter {
public:
    std::function<void(TnqDialogSession&)> act;
    std::vector<std::string> shown;   // page names
    std::vector<std::string> focused; // controls a script focused, in order
    int32_t ShowModal(TnqDialogSession& session) override
    {
        // Each control gets a window side that notes where the focus goes.
        std::vector<std::unique_ptr<FocusPeer>> peers;
        for (TnqStdControl* control : session.Controls()) {
            peers.push_back(std::make_unique<FocusPeer>(*control, focused));
            control->Peer = peers.back().get();
        }
        struct Detach {
            TnqDialogSession& session;
            ~Detach()
            {
                for (TnqStdControl* control : session.Controls())
                    control->Peer = nullptr;
            }
        } detach{session};
        if (session.Activate())
            return session.ModalResult;
        shown.push_back(session.Page.Name);
        closedWith = 0;
        session.Closing = [this](int32_t result) { closedWith = result; };
        if (act)
            act(session);
        session.Closing = nullptr;
        return closedWith;
    }
    int32_t closedWith = 0;
};

// A component with nothing to show.
class QuietControl : public TnqNonVisualControl {
public:
    void Draw(platform::Canvas&) override {}
};

class DialogPages : public BuildTest {
protected:
    void SetUp() override
    {
        BuildTest::SetUp();
        registerDialogControls();
        addInRegistry().Register({"QuietControl", [] { return std::make_unique<QuietControl>(); },
                                  "", "", AddInKind::DialogControl});
        TnqPage& dialog = report->Pages.Add();
        dialog.PageKind = ptDialog;
        dialog.Name = "Ask";
        dialog.Caption = "Choose";
        TnqPage& page = addPage();
        addBand(page, btReportTitle, "Title", 0, 20);
    }

    // The report page prints these values of the dialog's controls. A run gives the
    // template back as stored, where the printing text is a plain one: a test that builds
    // again puts its own back first.
    void show(const std::string& memo)
    {
        TnqPage& page = report->Pages[1];
        for (int i = int(page.Objects.size()) - 1; i >= 0; --i) {
            if (page.Objects[size_t(i)]->Name == "Shown")
                page.DeleteObject(i);
        }
        addText(page, "Shown", 0, 0, 300, 20, memo);
    }

    // A control made as a template makes it, by its registered class name, so that
    // the run's snapshot of the template keeps it.
    template <class Control> Control& add(const std::string& name)
    {
        std::string className;
        for (const TnqAddInEntry& e : addInRegistry().entries()) {
            if (dynamic_cast<Control*>(e.Create().get()))
                className = e.ClassName;
        }
        std::unique_ptr<TnqView> control = CreateObject(otAddIn, className);
        control->Name = name;
        return static_cast<Control&>(report->Pages[0].AddObject(std::move(control)));
    }

    TnqButtonControl& button(const std::string& name, int32_t result)
    {
        auto& b = add<TnqButtonControl>(name);
        b.SetModalResult(result);
        return b;
    }

    std::string printed() const
    {
        auto shown = sink.named("Shown");
        return shown.empty() ? "(nothing printed)" : shown.front().text;
    }

    void TearDown() override
    {
        addInRegistry().clear();
        BuildTest::TearDown();
    }

    Variant global(const std::string& name)
    {
        return exprGlobals().GlobalVariables.GetVariable(name);
    }

    ScriptedPresenter presenter;
};

TEST_F(DialogPages, ValuesTypedIntoTheDialogPrintByName)
{
    add<TnqEditControl>("Region").Text = "stored";
    add<TnqCheckBoxControl>("Agree");
    button("OK", mrOk);
    show("[Region.Text]|[Agree.Checked]");
    presenter.act = [](TnqDialogSession& s) {
        s.FindControl("Region")->SetProperty("Text", Variant("North"));
        s.FindControl("agree")->SetProperty("Checked", Variant(true));
        EXPECT_TRUE(s.PressDefault()); // Enter
    };
    TnqDialogPresenterScope scope(presenter);

    ASSERT_TRUE(build());
    EXPECT_EQ(presenter.shown, std::vector<std::string>{"Ask"});
    EXPECT_EQ(printed(), "North|-1"); // True as the engine displays it
    // The run gives the template back as it was loaded.
    EXPECT_EQ(static_cast<TnqEditControl&>(*report->Pages[0].Objects[0]).Text, "stored");
}

TEST_F(DialogPages, CancelStopsTheBuildWithNoPages)
{
    add<TnqEditControl>("Region");
    button("OK", mrOk);
    auto& cancel = button("Cancel", mrCancel);
    setScript(cancel, "Pressed := 'cancel'");
    // A report page never set up: its band's script would leave a mark.
    setScript(*report->Pages[1].Objects[0], "Reached := 1");

    struct Case {
        const char* how;
        std::function<void(TnqDialogSession&)> act;
    };
    const Case cases[] = {
        {"the cancel button clicked",
         [](TnqDialogSession& s) { s.Click(*s.FindControl("Cancel")); }},
        {"Esc", [](TnqDialogSession& s) { EXPECT_TRUE(s.PressCancel()); }},
        {"a click script setting MODALRESULT to 2",
         [](TnqDialogSession& s) { s.SetModalResult(mrCancel); }},
    };
    TnqDialogPresenterScope scope(presenter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        presenter.act = c.act;
        EXPECT_FALSE(build());
        EXPECT_EQ(sink.pages, 0);
        EXPECT_EQ(sink.writes, 0);
        EXPECT_TRUE(global("Reached").isNull());
    }
    EXPECT_EQ(global("Pressed").toText(), "cancel"); // the button's script ran
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DialogPages, APageScriptThatSetsTheResultIsNeverShownAndTwoDoesNotCancel)
{
    add<TnqEditControl>("Region").Text = "kept";
    button("OK", mrOk);
    show("[Region.Text]");
    TnqDialogPresenterScope scope(presenter);
    for (const char* script : {"ModalResult := 2", "ModalResult := 1"}) {
        SCOPED_TRACE(script);
        show("[Region.Text]");
        report->Pages[0].Script = {script};
        presenter.shown.clear();
        EXPECT_TRUE(build());
        EXPECT_TRUE(presenter.shown.empty());
        EXPECT_EQ(sink.pages, 1);
        EXPECT_EQ(printed(), "kept");
    }
}

// A method without arguments is called when ";", "end" or "else" follows its name; named
// alone it does not compile, and a dialog's script that does not compile stops the run
// with the error, naming the page or control, instead of doing nothing.
TEST_F(DialogPages, MethodsCallWithoutParenthesesAndScriptsThatDoNotCompileAreErrors)
{
    add<TnqEditControl>("Region").Text = "kept";
    button("OK", mrOk);
    // A run reads the template back afresh: the button is found again each time.
    auto ok = [this]() -> TnqView& { return *report->Pages[0].Objects[1]; };
    presenter.act = [](TnqDialogSession& s) { s.PressDefault(); };
    TnqDialogPresenterScope scope(presenter);
    struct Case {
        StringList pageScript, buttonScript;
        std::string error; // empty: built, Region focused once
    };
    const Case cases[] = {
        {{"Region.SetFocus()"}, {}, ""},
        {{"Region.SetFocus;"}, {}, ""},
        {{"begin Region.SetFocus end"}, {}, ""},
        {{"if 1 = 1 then Region.SetFocus else Region.SetFocus()"}, {}, ""},
        {{"Region.SetFocus"}, {}, "Ask: Line 1/16: Need \":=\" here"},
        {{"begin", "  Region.SetFocus", "  x := 1", "end"}, {}, "Ask: Line 3/3: Need \":=\" here"},
        {{}, {"Pressed 1"}, "OK: Line 1/9: Need \":=\" here"},
    };
    for (const Case& c : cases) {
        const StringList& script = c.pageScript.empty() ? c.buttonScript : c.pageScript;
        SCOPED_TRACE(script.front());
        show("[Region.Text]");
        report->Pages[0].Script = c.pageScript;
        ok().Script = c.buttonScript;
        presenter.focused.clear();
        ui.messages.clear();
        sink.Clear();
        EXPECT_EQ(build(), c.error.empty());
        if (c.error.empty()) {
            EXPECT_EQ(presenter.focused, std::vector<std::string>{"Region"});
            EXPECT_EQ(printed(), "kept");
            EXPECT_TRUE(ui.messages.empty());
            continue;
        }
        EXPECT_TRUE(presenter.focused.empty());
        EXPECT_EQ(sink.pages, 0);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find(c.error), std::string::npos) << ui.messages[0].text;
        // The template keeps the script as written.
        EXPECT_EQ(script, c.pageScript.empty() ? ok().Script : report->Pages[0].Script);
    }
}

TEST_F(DialogPages, WithoutVisibleControlsOnlyTheScriptRuns)
{
    TnqDialogPresenterScope scope(presenter);
    report->Pages[0].Script = {"Asked := Asked + 1"};
    exprGlobals().GlobalVariables.SetVariable("Asked", Variant(0));

    add<QuietControl>("Quiet");
    EXPECT_TRUE(build());
    EXPECT_EQ(global("Asked").toInteger(), 1);

    // A hidden page with a visible control: the script, no window.
    add<TnqEditControl>("Region");
    report->Pages[0].Visible = false;
    EXPECT_TRUE(build());
    EXPECT_EQ(global("Asked").toInteger(), 2);
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(sink.pages, 1);
}

TEST_F(DialogPages, ClicksRunTheControlsScriptAsTheActiveObject)
{
    auto& pick = add<TnqButtonControl>("Pick");
    setScript(pick, "Region.Text := Name + ' picked'");
    auto& done = add<TnqButtonControl>("Done");
    setScript(done, "ModalResult := 1");
    add<TnqEditControl>("Region");
    show("[Region.Text]");
    std::vector<int32_t> results;
    presenter.act = [&](TnqDialogSession& s) {
        s.Click(*s.FindControl("Pick"));
        results.push_back(presenter.closedWith); // no modal result: the dialog stays
        EXPECT_FALSE(s.PressDefault());          // no default button: Enter does nothing
        s.Click(*s.FindControl("Done"));
        results.push_back(presenter.closedWith);
    };
    TnqDialogPresenterScope scope(presenter);
    EXPECT_TRUE(build());
    EXPECT_EQ(results, (std::vector<int32_t>{0, mrOk}));
    EXPECT_EQ(printed(), "Pick picked");
}

TEST_F(DialogPages, TheFinalPassOfTwoAsksNoMore)
{
    add<TnqEditControl>("Region");
    button("OK", mrOk);
    presenter.act = [](TnqDialogSession& s) {
        s.FindControl("Region")->SetProperty("Text", Variant("Once"));
        s.PressDefault();
    };
    show("[Region.Text]");
    report->TwoPass = 1;
    TnqDialogPresenterScope scope(presenter);
    EXPECT_TRUE(build());
    EXPECT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(printed(), "Once");
}

TEST_F(DialogPages, AnswersStandInForTheUser)
{
    add<TnqEditControl>("Region");
    add<TnqCheckBoxControl>("Agree");
    auto& ok = button("OK", mrOk);
    setScript(ok, "Pressed := 'ok'");
    auto& cancel = button("Cancel", mrCancel);
    setScript(cancel, "Pressed := 'cancel'");
    show("[Region.Text]|[Agree.Checked]");

    struct Case {
        const char* name;
        std::vector<TnqAnsweringPresenter::Answer> answers;
        bool built;
        std::string printed, pressed;
    };
    const Case cases[] = {
        {"values, then the default button",
         {{"Region", "Text", "South"}, {"AGREE", "checked", "1"}},
         true,
         "South|-1",
         "ok"},
        {"a button pressed by its result", {{"Cancel", "ModalResult", "2"}}, false, "", "cancel"},
        {"a value and the OK button",
         {{"Region", "Text", "East"}, {"OK", "ModalResult", "1"}},
         true,
         "East|0",
         "ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show("[Region.Text]|[Agree.Checked]");
        exprGlobals().GlobalVariables.SetVariable("Pressed", Variant(""));
        TnqAnsweringPresenter answers(c.answers);
        TnqDialogPresenterScope scope(answers);
        sink.Clear();
        EXPECT_EQ(build(), c.built);
        EXPECT_EQ(sink.pages, c.built ? 1 : 0);
        if (c.built) {
            EXPECT_EQ(printed(), c.printed);
        }
        EXPECT_EQ(global("Pressed").toText(), c.pressed);
        EXPECT_TRUE(answers.UnusedAnswers().empty());
    }
}

TEST_F(DialogPages, WithoutAnswersStoredValuesCloseWithTheDefaultButton)
{
    add<TnqEditControl>("Region").Text = "West";
    show("[Region.Text]");
    EXPECT_TRUE(build()); // no button at all: closed as with OK
    EXPECT_EQ(printed(), "West");

    // An answer for no control of the report is left over for the caller to name.
    show("[Region.Text]");
    TnqAnsweringPresenter answers({{"Regoin", "Text", "x"}});
    TnqDialogPresenterScope scope(answers);
    EXPECT_TRUE(build());
    ASSERT_EQ(answers.UnusedAnswers().size(), 1u);
    EXPECT_EQ(answers.UnusedAnswers()[0].Control, "Regoin");
}

TEST_F(DialogPages, AnEmptyInputWithoutAnswersIsAnErrorNamingThePage)
{
    add<TnqEditControl>("Region");
    button("OK", mrOk);
    struct Case {
        const char* name;
        std::vector<TnqAnsweringPresenter::Answer> answers;
        std::string message;
    };
    const Case cases[] = {
        {"no answers", {}, "Ask \"Choose\""},
        {"a property the control has not",
         {{"Region", "Colour", "1"}},
         "Region has no property Colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TnqAnsweringPresenter answers(c.answers);
        TnqDialogPresenterScope scope(answers);
        ui.messages.clear();
        EXPECT_FALSE(build());
        // Shown once after the run, as the errors of scripts are.
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string message = ui.messages[0].text;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(sink.pages, 0);
    }
}

} // namespace
