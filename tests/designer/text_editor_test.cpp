// The text and script editor's decisions without its window: what the areas show, the
// empty script's three lines, the compiler's refusal and where the caret goes, the
// restrictions, script-only objects, undo and the fonts from the settings.

#include "designer/designer_options.h"
#include "designer/text_editor_state.h"
#include "designer_fixture.h"
#include "engine/model/controls/dialog_controls.h"
#include "engine/model/memo_view.h"
#include "platform/gbk_codec.h"
#include "platform/settings.h"

using namespace nq;

namespace {

class TextEditorTest : public DesignerTest {
protected:
    // Opens the editor on the object, then accepts the areas as given.
    std::optional<ScriptError> accept(TnqView& view, const std::string& text,
                                      const std::string& script, bool* changed = nullptr)
    {
        // Builds a fresh state with default fonts, so the areas start from the view as it is now;
        // wrote tells whether anything was stored and is copied out only when asked for.
        TextEditorState state(view, TextEditorFonts{});
        bool wrote = false;
        // A returned error means nothing was stored.
        std::optional<ScriptError> error = state.Accept(doc.get(), text, script, wrote);
        if (changed)
            *changed = wrote;
        return error;
    }
};

} // namespace

TEST_F(TextEditorTest, AnEmptyScriptShowsThreeLinesAndStaysEmptyWhenAcceptedUntouched)
{
    TnqView& text = memo(10, 10, 100, 20);
    text.Memo = {"Total:", "[Sum]"};
    TextEditorState state(text, TextEditorFonts{});
    // An object with no script shows begin, an empty line and end; the text's lines are joined
    // with newlines.
    EXPECT_EQ(state.Script(), "begin\n\nend");
    EXPECT_EQ(state.Text(), "Total:\n[Sum]");
    bool changed = true;
    // Accepting both areas unchanged stores no script and reports no change, so no undo entry is
    // made.
    EXPECT_FALSE(state.Accept(doc.get(), state.Text(), state.Script(), changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(text.Script.empty());
    EXPECT_EQ(text.Memo, (StringList{"Total:", "[Sum]"}));
    EXPECT_FALSE(doc->CanUndo()); // nothing changed, nothing to undo
}

TEST_F(TextEditorTest, WhatTheScriptAreaStoresBack)
{
    // Each case gives the stored script before, what the script area holds on accept, and the
    // lines stored after.
    struct Case {
        StringList before;
        std::string area;
        StringList stored;
    } cases[] = {
        {{}, "begin\n\nend", {}},
        {{"begin", "  x := 1;", "end"}, "begin\n\nend", {}}, // emptied by the user
        {{"x := 1"}, "  begin \n   \nend  ", {}},            // blanks ignored
        {{}, "begin\n\nend\n", {"begin", "", "end", ""}},    // four lines are a script
        {{}, "begin\nend", {"begin", "end"}},
        {{}, "BEGIN\n\nEND", {"BEGIN", "", "END"}},
        {{}, "begin\n  x := 1;\nend", {"begin", "  x := 1;", "end"}},
        {{"x := 1"}, "", {}},
    };
    for (const Case& c : cases) {
        TnqView& text = memo(10, 10, 100, 20);
        text.Script = c.before;
        // The text area is passed empty; every case is accepted without error, and only the
        // skeleton in some spacing, or an empty area, counts as no script.
        EXPECT_FALSE(accept(text, "", c.area)) << c.area;
        EXPECT_EQ(text.Script, c.stored) << c.area;
    }
}

TEST_F(TextEditorTest, TheTextAreaKeepsEveryLineOfTheText)
{
    const StringList cases[] = {{}, {"a"}, {"a", ""}, {"", "b", ""}, {"[Qty]", "  x  "}};
    // areaText joins the lines and areaLines splits them back; each list, with empty first or last
    // lines too, survives the round trip.
    for (const StringList& lines : cases)
        EXPECT_EQ(areaLines(areaText(lines)), lines) << areaText(lines);
    // A Windows line break counts as one break.
    EXPECT_EQ(areaLines("a\r\nb"), (StringList{"a", "b"}));

    // One empty line shows as an empty area, which stores no line; untouched, it stays.
    TnqView& text = memo(10, 10, 100, 20);
    text.Memo = {""};
    TextEditorState state(text, TextEditorFonts{});
    bool changed = true;
    // The untouched empty area keeps the single empty line, since nothing changed.
    EXPECT_FALSE(state.Accept(doc.get(), state.Text(), state.Script(), changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(text.Memo, StringList{""});
    EXPECT_FALSE(state.Accept(doc.get(), "a", state.Script(), changed));
    EXPECT_EQ(text.Memo, StringList{"a"});
    // A fresh state now shows "a"; accepting an empty area counts as a change and stores no line
    // at all.
    EXPECT_FALSE(accept(text, "", "", &changed));
    EXPECT_TRUE(changed);
    EXPECT_TRUE(text.Memo.empty());
}

TEST_F(TextEditorTest, AScriptWithAnErrorIsRefusedAndNothingChanges)
{
    TnqView& text = memo(10, 10, 100, 20);
    text.Memo = {"old"};
    text.Script = {"x := 1"};
    bool changed = true;
    // Both areas differ from the stored ones, but the script does not compile.
    std::optional<ScriptError> error = accept(text, "new", "begin\nx :=\nend", &changed);
    ASSERT_TRUE(error);
    // "end" is read as the right side; the block then ends without its "end".
    EXPECT_EQ(error->Message, "Line 3/4: Need \";\" or \"end\" here");
    // The error line shown in the window is the message after one leading space.
    EXPECT_EQ(error->ErrorLineText(), " " + error->Message);
    EXPECT_EQ(error->Line, 2);
    EXPECT_EQ(error->Column, 3);
    // On error nothing is written, changed stays false and no undo entry exists.
    EXPECT_FALSE(changed);
    EXPECT_EQ(text.Memo, StringList{"old"});
    EXPECT_EQ(text.Script, StringList{"x := 1"});
    EXPECT_FALSE(doc->CanUndo());

    error = accept(text, "new", "begin\n  y 2;\nend");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message, "Line 2/5: Need \":=\" here");
    EXPECT_EQ(error->Line, 1);
    EXPECT_EQ(error->Column, 4);
}

TEST_F(TextEditorTest, TheCaretCountsCharactersWhereTheCompilerCountsBytes)
{
    // The two characters take two bytes each in GBK.
    const std::string chinese = platform::utf8ToGbk("合计");
    const StringList lines{"begin", "  x := '" + chinese + "' y", "end"};
    std::optional<ScriptError> error = checkScript(lines);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message.substr(0, 10), "Line 2/15:"); // the two characters are four bytes
    EXPECT_EQ(error->Line, 1);
    // In characters from zero, the y stands at 8 + 2 + 2 = 12: eight for the prefix, two for the
    // characters, then the quote and the space.
    EXPECT_EQ(error->Column, 12);

    // A place past the text stands at the end of the last line.
    struct Case {
        const char* message;
        int line;
        int column;
    } cases[] = {
        {"Line 9/3: x", 1, 3},
        {"Line 1/40: x", 0, 2},
        {"Line 0/0: x", 0, 0},
        {"garbled", 0, 0},
    };
    for (const Case& c : cases) {
        const ScriptError placed = placeScriptError(c.message, {"ab", "xyz"});
        EXPECT_EQ(placed.Line, c.line) << c.message;
        EXPECT_EQ(placed.Column, c.column) << c.message;
        EXPECT_EQ(placed.Message, c.message);
    }
}

TEST_F(TextEditorTest, RestrictionsKeepTheTextOrTheScript)
{
    TnqView& text = memo(10, 10, 100, 20);
    text.Memo = {"fixed"};
    text.Restrictions = nqrfDontEditMemo;
    TextEditorState state(text, TextEditorFonts{});
    // Each flag makes only its own area read-only.
    EXPECT_TRUE(state.TextReadOnly());
    EXPECT_FALSE(state.ScriptReadOnly());
    bool changed = false;
    // The text typed despite the lock is dropped, the script is stored, and changed reports true.
    EXPECT_FALSE(state.Accept(doc.get(), "typed anyway", "x := 2", changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(text.Memo, StringList{"fixed"});
    EXPECT_EQ(text.Script, StringList{"x := 2"});

    // A stored script the user may not change is not checked, so a fault in it does not
    // keep the text from being saved.
    TnqView& other = memo(10, 40, 100, 20);
    other.Script = {"begin", "x :=", "end"};
    other.Restrictions = nqrfDontEditScript;
    TextEditorState kept(other, TextEditorFonts{});
    EXPECT_FALSE(kept.TextReadOnly());
    EXPECT_TRUE(kept.ScriptReadOnly());
    // The area holds the skeleton, yet the locked stored script is kept as it was and is never
    // compiled.
    EXPECT_FALSE(kept.Accept(doc.get(), "new text", "begin\n\nend", changed));
    EXPECT_EQ(other.Memo, StringList{"new text"});
    EXPECT_EQ(other.Script, (StringList{"begin", "x :=", "end"}));
}

TEST_F(TextEditorTest, BandsControlsAndPagesShowOnlyTheirScript)
{
    TnqView& b = band(100, 40);
    b.Memo = {"band text"};
    TextEditorState forBand(b, TextEditorFonts{});
    // A band is script-only: whatever the text area holds is ignored on accept and its stored text
    // stays.
    EXPECT_TRUE(forBand.ScriptOnly());
    bool changed = false;
    EXPECT_FALSE(forBand.Accept(doc.get(), "", "begin\n  Visible := 0\nend", changed));
    EXPECT_EQ(b.Memo, StringList{"band text"});
    EXPECT_EQ(b.Script, (StringList{"begin", "  Visible := 0", "end"}));

    TnqView& button = page().AddObject(std::make_unique<TnqButtonControl>());
    // A button control is script-only too; a memo is not.
    EXPECT_TRUE(TextEditorState(button, TextEditorFonts{}).ScriptOnly());
    EXPECT_FALSE(TextEditorState(memo(0, 0, 10, 10), TextEditorFonts{}).ScriptOnly());

    TextEditorState forPage(page());
    EXPECT_TRUE(forPage.ScriptOnly());
    EXPECT_EQ(forPage.Script(), "begin\n\nend");
    // With no document the page's script is still compiled: a broken one returns an error and
    // leaves the page's script empty.
    EXPECT_TRUE(forPage.Accept(nullptr, "", "x 1", changed));
    EXPECT_TRUE(page().Script.empty());
    EXPECT_FALSE(forPage.Accept(nullptr, "", "NewPage;", changed));
    EXPECT_EQ(page().Script, StringList{"NewPage;"});

    // Opening a band or a control does not change whether the next text shows its script.
    TextEditorMemory memory;
    memory.ShowScript = false;
    // For a band the flag stays false even though the script was shown; a memo's accept writes
    // true.
    forBand.RememberAfterAccept(memory, true);
    EXPECT_FALSE(memory.ShowScript);
    TextEditorState(memo(0, 0, 10, 10), TextEditorFonts{}).RememberAfterAccept(memory, true);
    EXPECT_TRUE(memory.ShowScript);
}

TEST_F(TextEditorTest, OneUndoBringsBackTextAndScript)
{
    TnqView& text = memo(10, 10, 100, 20);
    text.Memo = {"before"};
    bool changed = false;
    ASSERT_FALSE(accept(text, "after\nsecond", "begin\n  x := 1\nend", &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(text.Memo, (StringList{"after", "second"}));
    // One undo brings back both text and script, and CanUndo is false afterwards, so the accept
    // made a single entry.
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(page().Objects.back()->Memo, StringList{"before"});
    EXPECT_TRUE(page().Objects.back()->Script.empty());
    EXPECT_FALSE(doc->CanUndo());
}

TEST_F(TextEditorTest, FontsComeFromTheSettingsOrTheTextObject)
{
    platform::MemorySettings settings;
    TextEditorFonts fonts;
    // An empty settings store yields the built-in defaults.
    fonts.Load(settings);
    EXPECT_EQ(fonts.TextFontName, "Arial");
    EXPECT_EQ(fonts.TextFontSize, 10);
    EXPECT_EQ(fonts.ScriptFontName, "Courier New");
    EXPECT_EQ(fonts.ScriptFontSize, 10);
    EXPECT_TRUE(fonts.UseDefaultFont);

    settings.write(kDesignerSection, "TextFontName", "Tahoma");
    settings.writeInt(kDesignerSection, "TextFontSize", 12);
    // An empty name and a zero size fall back to the defaults, while the text font takes the
    // stored values.
    settings.write(kDesignerSection, "ScriptFontName", "");
    settings.writeInt(kDesignerSection, "ScriptFontSize", 0);
    settings.writeBool(kDesignerSection, "UseDefaultFont", false);
    fonts.Load(settings);
    EXPECT_EQ(fonts.TextFontName, "Tahoma");
    EXPECT_EQ(fonts.TextFontSize, 12);
    EXPECT_EQ(fonts.ScriptFontName, "Courier New");
    EXPECT_EQ(fonts.ScriptFontSize, 10);
    EXPECT_FALSE(fonts.UseDefaultFont);

    auto& text = static_cast<TnqMemoView&>(memo(0, 0, 10, 10));
    text.Font.Name = "SimSun";
    text.Font.Size = 22;
    // With UseDefaultFont off, the settings win over the object's own font.
    EXPECT_EQ(TextEditorState(text, fonts).TextFontName(), "Tahoma");
    EXPECT_EQ(TextEditorState(text, fonts).TextFontSize(), 12);
    fonts.UseDefaultFont = true;
    // With it on, the memo's family is used but not its size of 22; the size stays 10.
    EXPECT_EQ(TextEditorState(text, fonts).TextFontName(), "SimSun");
    EXPECT_EQ(TextEditorState(text, fonts).TextFontSize(), 10);
    // A band is not a memo, so it keeps the name from the settings.
    EXPECT_EQ(TextEditorState(band(100, 20), fonts).TextFontName(), "Tahoma");
}

TEST(TextEditorLayout, ResizingHalvesTheScriptWhenTheTextWouldGetTooLittle)
{
    struct Case {
        int available;
        int script;
        int expected;
    } cases[] = {{400, 200, 200}, {400, 360, 360}, {400, 361, 200}, {100, 300, 50}, {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(scriptHeightAfterResize(c.available, c.script), c.expected)
            << c.available << " " << c.script;
}
