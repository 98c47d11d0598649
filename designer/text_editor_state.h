#pragma once
// The decisions of the text and script editor ("文本编辑器") apart from its window: what
// the text and script areas show for an object or a page, which of them may change, the
// check of the script before it is accepted, where the caret goes on an error, and what
// is written back. Texts are GBK bytes, lines of an area joined by "\n".

#include "engine/core/gbk_text.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Settings;
}

namespace nq {

class DesignerDocument;
class TnqPage;
class TnqView;

// The fonts of the two areas, from the designer's settings section.
struct TextEditorFonts {
    std::string TextFontName = "Arial";
    int TextFontSize = 10;
    std::string ScriptFontName = "Courier New";
    int ScriptFontSize = 10;
    bool UseDefaultFont = true; // a text object's own font name, at size 10

    // An empty name or a size below 1 takes the default.
    void Load(const platform::Settings& settings);
};

// What the window keeps from one opening to the next while its designer lives.
struct TextEditorMemory {
    bool ShowScript = true;
    int ScriptHeight = -1; // pixels; below 0: half the window
    bool WordWrap = true;
};

// A script the compiler refused, and where the caret goes in the script area.
struct ScriptError {
    std::string Message; // "Line n/m: message", as the compiler gives it
    int Line = 0;        // 0-based line of the area
    int Column = 0;      // 0-based, a double-byte character counting as one

    // The error line above the script area: a blank, then the message.
    std::string ErrorLineText() const { return " " + Message; }
};

// The three lines an empty script is shown as.
StringList emptyScriptTemplate();
// Exactly those three lines, blanks ignored.
bool isEmptyScriptTemplate(const StringList& lines);

// An area's text from lines and back; the two are inverse, so opening and accepting
// leaves every line as it was (an empty last line included).
std::string areaText(const StringList& lines);
StringList areaLines(std::string_view text);

// The compiler's error message placed on the script's lines: its line and byte column
// (1-based) become a line and a character column, held inside the text.
ScriptError placeScriptError(const std::string& message, const StringList& lines);

// Compiles the lines as a report run would, into scratch lists: the first error, or
// nothing when the script compiles.
std::optional<ScriptError> checkScript(const StringList& lines);

// The least height left to the text area when the window is resized.
inline constexpr int kMinTextAreaHeight = 40;
// The script area's height after the window's area for both became `available` pixels
// high: half of it when the script would leave less than kMinTextAreaHeight.
int scriptHeightAfterResize(int available, int scriptHeight);

class TextEditorState {
public:
    // An object's text and script.
    TextEditorState(TnqView& view, const TextEditorFonts& fonts);
    // A page's script (before print or on activation), shown alone.
    explicit TextEditorState(TnqPage& page);

    TnqView* View() const { return view_; }
    // Bands, dialog controls and pages show only their script, which stays shown.
    bool ScriptOnly() const { return scriptOnly_; }
    bool TextReadOnly() const { return textReadOnly_; }
    bool ScriptReadOnly() const { return scriptReadOnly_; }
    // What the areas open with.
    const std::string& Text() const { return text_; }
    const std::string& Script() const { return script_; }
    const std::string& TextFontName() const { return textFontName_; }
    int TextFontSize() const { return textFontSize_; }

    // OK: checks the script area and, when it compiles, writes the areas back (recording
    // the object for undo first) and answers nothing; otherwise answers the error and
    // changes nothing. A script the user may not edit is not checked: it is kept as it
    // is, and a fault in it must not keep the text from being saved. `changed` tells
    // whether anything was written.
    std::optional<ScriptError> Accept(DesignerDocument* document, const std::string& text,
                                      const std::string& script, bool& changed);

    // After OK: the show-script state is kept for the next object with a text.
    void RememberAfterAccept(TextEditorMemory& memory, bool scriptShown) const;

private:
    TnqView* view_ = nullptr;
    TnqPage* page_ = nullptr;
    bool scriptOnly_ = false;
    bool textReadOnly_ = false;
    bool scriptReadOnly_ = false;
    std::string text_;
    std::string script_;
    std::string textFontName_;
    int textFontSize_ = 10;
};

} // namespace nq
