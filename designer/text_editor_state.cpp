/*
 * Decides what the text and script editor shows and writes back, apart from any widget. Free
 * functions turn stored lines into an area's text and back, recognise the empty-script template,
 * compile a script and place the compiler's first error. TextEditorState captures at construction
 * what each area opens with and which areas may change. Its Accept compares the accepted texts
 * with the stored lines and writes only what differs, after taking the undo record.
 */
#include "designer/text_editor_state.h"

#include "designer/designer_document.h"
#include "designer/designer_options.h"
#include "designer/restrictions.h"
#include "engine/expr/expr_globals.h"
#include "engine/model/control.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "platform/settings.h"

#include <algorithm>
#include <cstdlib>

namespace nq {

void TextEditorFonts::Load(const platform::Settings& settings)
{
    const TextEditorFonts defaults;
    const std::string section = kDesignerSection;
    auto name = [&](const char* key, const std::string& fallback) {
        const std::string value = settings.readString(section, key, fallback);
        // A key that is present but empty counts as missing, since readString returns the stored
        // empty value rather than the fallback.
        return value.empty() ? fallback : value;
    };
    auto size = [&](const char* key, int fallback) {
        const int value = settings.readInt(section, key, fallback);
        return value >= 1 ? value : fallback;
    };
    TextFontName = name("TextFontName", defaults.TextFontName);
    TextFontSize = size("TextFontSize", defaults.TextFontSize);
    ScriptFontName = name("ScriptFontName", defaults.ScriptFontName);
    ScriptFontSize = size("ScriptFontSize", defaults.ScriptFontSize);
    UseDefaultFont = settings.readBool(section, "UseDefaultFont", defaults.UseDefaultFont);
}

StringList emptyScriptTemplate()
{
    return {"begin", "", "end"};
}

bool isEmptyScriptTemplate(const StringList& lines)
{
    const StringList shown = emptyScriptTemplate();
    if (lines.size() != shown.size())
        return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines are trimmed before comparing, so "  begin", "" and " end " still count as the
        // template.
        if (trimmed(lines[i]) != shown[i])
            return false;
    }
    return true;
}

std::string areaText(const StringList& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i];
    }
    return text;
}

StringList areaLines(std::string_view text)
{
    StringList lines;
    if (text.empty())
        return lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        // Example: "a\r\nb\n" gives "a", "b" and an empty last line; a trailing carriage return is
        // dropped from each line.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
    }
}

ScriptError placeScriptError(const std::string& message, const StringList& lines)
{
    ScriptError error;
    error.Message = message;
    // "Line n/m: ..."
    int line = 1;
    int column = 1;
    const size_t at = message.find(' ');
    if (at != std::string::npos) {
        const char* p = message.c_str() + at + 1;
        char* end = nullptr;
        line = int(std::strtol(p, &end, 10));
        if (end && *end == '/')
            column = int(std::strtol(end + 1, nullptr, 10));
    }
    if (lines.empty())
        return error;
    // A line past the end lands on the last line, and the byte count below then puts the caret at
    // that line's end.
    error.Line = std::clamp(line - 1, 0, int(lines.size()) - 1);
    const std::string& text = lines[size_t(error.Line)];
    // The compiler counts bytes; the area counts characters.
    const size_t bytes = line - 1 > error.Line
                             ? text.size()
                             : std::min(text.size(), size_t(std::max(column - 1, 0)));
    int characters = 0;
    // Stepping by each character's byte length counts a double-byte character once. Example:
    // column 4 after one single-byte and one double-byte character covers 3 bytes, which gives 2
    // characters.
    for (size_t i = 0; i < bytes; i += gbkCharLength(text, i))
        ++characters;
    error.Column = characters;
    return error;
}

std::optional<ScriptError> checkScript(const StringList& lines)
{
    StringList compiled;
    StringList errors;
    // The compiled lines are discarded, and only the first error is reported.
    exprGlobals().Interpreter.PrepareScript(lines, compiled, errors);
    if (errors.empty())
        return std::nullopt;
    return placeScriptError(errors.front(), lines);
}

int scriptHeightAfterResize(int available, int scriptHeight)
{
    // Example: available 300 with a script of 280 leaves 20, under 40, so the script gets 150.
    return available - scriptHeight < kMinTextAreaHeight ? available / 2 : scriptHeight;
}

namespace {

std::string shownScript(const StringList& script)
{
    return areaText(script.empty() ? emptyScriptTemplate() : script);
}

} // namespace

TextEditorState::TextEditorState(TnqView& view, const TextEditorFonts& fonts)
    : view_(&view),
      scriptOnly_(view.ObjectType == otBand || dynamic_cast<TnqControl*>(&view) != nullptr),
      textReadOnly_(!mayEditMemo(view)), scriptReadOnly_(!mayEditScript(view)),
      text_(areaText(view.Memo)), script_(shownScript(view.Script)),
      textFontName_(fonts.TextFontName), textFontSize_(fonts.TextFontSize)
{
    // With UseDefaultFont, a text object's area takes the object's own font name at size 10
    // instead of the configured text font.
    if (auto* memo = dynamic_cast<TnqMemoView*>(&view); memo && fonts.UseDefaultFont) {
        textFontName_ = memo->Font.Name;
        textFontSize_ = 10;
    }
}

TextEditorState::TextEditorState(TnqPage& page)
    : page_(&page), scriptOnly_(true), script_(shownScript(page.Script))
{
}

std::optional<ScriptError> TextEditorState::Accept(DesignerDocument* document,
                                                   const std::string& text,
                                                   const std::string& script, bool& changed)
{
    changed = false;
    // This is a reference into the object or the page, so the final assignment writes the stored
    // script in place.
    StringList& oldScript = view_ ? view_->Script : page_->Script;
    StringList newScript = oldScript;
    if (!scriptReadOnly_) {
        newScript = areaLines(script);
        if (std::optional<ScriptError> error = checkScript(newScript))
            return error;
        // The lines an empty script is shown as store no script.
        if (isEmptyScriptTemplate(newScript))
            newScript.clear();
    }
    // An untouched text keeps its lines exactly (an area cannot tell one empty line
    // from none).
    const bool writesMemo = view_ && !scriptOnly_ && !textReadOnly_ && text != text_;
    StringList newMemo = writesMemo ? areaLines(text) : StringList{};
    // Example: a page with no script, accepted showing the template, clears to no lines. That
    // equals the old script, so nothing is written and changed stays false.
    changed = newScript != oldScript || (writesMemo && newMemo != view_->Memo);
    if (!changed)
        return std::nullopt;
    // The undo record is taken before any field changes, and only for an object; a page's script
    // is written here without one.
    if (view_ && document)
        document->RecordChange({view_});
    if (writesMemo)
        view_->Memo = std::move(newMemo);
    oldScript = std::move(newScript);
    return std::nullopt;
}

void TextEditorState::RememberAfterAccept(TextEditorMemory& memory, bool scriptShown) const
{
    // Script-only windows force the script to be shown, so they leave the remembered state for
    // objects that have a text.
    if (!scriptOnly_)
        memory.ShowScript = scriptShown;
}

} // namespace nq
