#pragma once
// The decisions of the rich text editor window, without the window: the document with
// its caret and selection, typing and deleting, the formatting the toolbar applies and
// shows, the ruler's indent markers, undo, and reading and writing .rtf and .txt files.

#include "platform/rich_text.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What the toolbar shows for the caret.
struct RichToolbarState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    RichAlign align = RichAlign::Left;
    bool bullets = false;
    std::string fontName; // GBK
    int fontSize = 10;    // points

    friend bool operator==(const RichToolbarState&, const RichToolbarState&) = default;
};

enum class RulerMarker : uint8_t { FirstIndent, LeftIndent, RightIndent };

class RichTextEditor {
public:
    static constexpr size_t kUndoDepth = 100;

    explicit RichTextEditor(RichDocument doc = RichDocument());

    const RichDocument& document() const { return doc_; }
    // A new document: the caret at its start, nothing to undo.
    void setDocument(RichDocument doc);

    int caret() const { return caret_; }
    int anchor() const { return anchor_; }
    int selectionStart() const { return std::min(caret_, anchor_); }
    int selectionEnd() const { return std::max(caret_, anchor_); }
    bool hasSelection() const { return caret_ != anchor_; }
    // Moves the caret; with `extend` the selection grows from the anchor.
    void setCaret(int pos, bool extend = false);
    void selectAll();

    // Typing replaces the selection; the text takes the typing format.
    void typeText(std::u32string_view text);
    void newParagraph() { typeText(std::u32string(1, kParagraphMark)); }
    void backspace();
    void deleteForward();

    // The format typed text takes: the one chosen on the toolbar since the caret last
    // moved, else the character before the caret's (the selection's first).
    RichCharFormat typingFormat() const;
    RichToolbarState toolbarState() const;

    // Formatting of the selection, or of what is typed next when nothing is selected.
    void toggleStyle(int styleBit);
    void setFontName(const std::string& name, int charset);
    void setFontSize(int points);
    // Formatting of the paragraphs the selection touches.
    void setAlignment(RichAlign align);
    void toggleBullets();

    // The ruler: where the markers of the caret's paragraph stand, in twips from the left
    // edge of a text `width` twips wide, and dragging one of them there.
    int markerPosition(RulerMarker marker, int width) const;
    void dragMarker(RulerMarker marker, int position, int width);

    bool canUndo() const { return !undo_.empty(); }
    void undo();
    bool modified() const { return modified_; }

    // The sizes the size list offers, in points.
    static const std::vector<int>& fontSizes();
    // A file's content as the editor opens it: plain text for a name ending in ".txt"
    // (any case), else rich text (or plain text, when it is none).
    static RichDocument readFile(std::string_view bytes, std::string_view fileName);
    // What saving writes for that name: plain text for ".txt", else rich text.
    static std::string fileContent(const RichDocument& doc, std::string_view fileName);

private:
    struct Snapshot {
        RichDocument doc;
        int caret;
        int anchor;
    };
    void remember();
    void clampCaret();
    std::vector<int> selectedParagraphs() const;
    template <class F> void changeParagraphs(F change);

    RichDocument doc_;
    int caret_ = 0;
    int anchor_ = 0;
    bool hasTypingFormat_ = false;
    RichCharFormat typingFormat_;
    std::vector<Snapshot> undo_;
    bool modified_ = false;
};

} // namespace platform
