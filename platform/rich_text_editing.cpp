/*
 * Edits a RichDocument the way a rich edit control does, keeping caret and anchor, an optional
 * pending typing format and a bounded undo stack. Each change that alters the document first calls
 * remember(), which snapshots the whole document, then edits through RichDocument. Format changes
 * with no selection only change the pending typing format, which the next typeText uses, while any
 * caret move clears it. Reading and writing choose plain GBK text for .txt names and rich text
 * otherwise.
 */
#include "platform/rich_text_editing.h"

#include "platform/canvas.h"
#include "platform/rich_text_rtf.h"

#include <algorithm>

namespace platform {
namespace {

bool endsWithTxt(std::string_view name)
{
    if (name.size() < 4)
        return false;
    std::string tail(name.substr(name.size() - 4));
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return tail == ".txt";
}

} // namespace

RichTextEditor::RichTextEditor(RichDocument doc) : doc_(std::move(doc)) {}

void RichTextEditor::setDocument(RichDocument doc)
{
    doc_ = std::move(doc);
    // A new document invalidates positions and snapshots, so all are reset.
    caret_ = anchor_ = 0;
    hasTypingFormat_ = false;
    undo_.clear();
    modified_ = false;
}

void RichTextEditor::clampCaret()
{
    caret_ = std::clamp(caret_, 0, doc_.length());
    anchor_ = std::clamp(anchor_, 0, doc_.length());
}

void RichTextEditor::setCaret(int pos, bool extend)
{
    caret_ = std::clamp(pos, 0, doc_.length());
    if (!extend)
        anchor_ = caret_;
    hasTypingFormat_ = false;
}

void RichTextEditor::selectAll()
{
    anchor_ = 0;
    caret_ = doc_.length();
    hasTypingFormat_ = false;
}

void RichTextEditor::remember()
{
    undo_.push_back({doc_, caret_, anchor_});
    // Past kUndoDepth the oldest snapshot is dropped.
    if (undo_.size() > kUndoDepth)
        undo_.erase(undo_.begin());
    modified_ = true;
}

void RichTextEditor::undo()
{
    if (undo_.empty())
        return;
    Snapshot s = std::move(undo_.back());
    undo_.pop_back();
    doc_ = std::move(s.doc);
    caret_ = s.caret;
    anchor_ = s.anchor;
    hasTypingFormat_ = false;
    // Keeps caret and anchor within the restored document's length.
    clampCaret();
}

RichCharFormat RichTextEditor::typingFormat() const
{
    if (hasTypingFormat_)
        return typingFormat_;
    const int start = selectionStart();
    // At the start or over a selection the first affected character's format is used; otherwise
    // the character before the caret's, so typing continues the preceding text.
    if (hasSelection() || start == 0)
        return doc_.charFormat(start);
    return doc_.charFormat(start - 1);
}

void RichTextEditor::typeText(std::u32string_view text)
{
    remember();
    const RichCharFormat format = typingFormat();
    const int start = selectionStart();
    doc_.remove(start, selectionEnd());
    doc_.insert(start, text, format);
    caret_ = anchor_ = start + int(text.size());
    // Typing on continues in the same format.
    typingFormat_ = format;
    hasTypingFormat_ = true;
}

void RichTextEditor::backspace()
{
    if (!hasSelection() && caret_ == 0)
        return;
    remember();
    // Without a selection selectionEnd() is the caret, so one character before it is removed.
    const int start = hasSelection() ? selectionStart() : caret_ - 1;
    doc_.remove(start, selectionEnd());
    caret_ = anchor_ = start;
    hasTypingFormat_ = false;
}

void RichTextEditor::deleteForward()
{
    if (!hasSelection() && caret_ >= doc_.length())
        return;
    remember();
    const int start = selectionStart();
    doc_.remove(start, hasSelection() ? selectionEnd() : start + 1);
    caret_ = anchor_ = start;
    hasTypingFormat_ = false;
}

RichToolbarState RichTextEditor::toolbarState() const
{
    const RichCharFormat f = typingFormat();
    const RichParaFormat& p = doc_.paraFormat(doc_.paragraphOf(caret_));
    RichToolbarState s;
    s.bold = f.style & fsBold;
    s.italic = f.style & fsItalic;
    s.underline = f.style & fsUnderline;
    s.align = p.align;
    s.bullets = p.numbering == RichNumbering::Bullet;
    s.fontName = f.fontName;
    // Half points to whole points, rounded down: 21 becomes 10.
    s.fontSize = f.size / 2;
    return s;
}

void RichTextEditor::toggleStyle(int styleBit)
{
    // On when any selected character lacks it, as the toolbar shows the first one.
    const bool on = !(typingFormat().style & styleBit);
    // No selection: only the pending typing format changes and no undo entry is made.
    if (!hasSelection()) {
        typingFormat_ = typingFormat();
        typingFormat_.style =
            on ? (typingFormat_.style | styleBit) : (typingFormat_.style & ~styleBit);
        hasTypingFormat_ = true;
        return;
    }
    remember();
    doc_.changeCharFormat(selectionStart(), selectionEnd(), [&](RichCharFormat& f) {
        f.style = on ? (f.style | styleBit) : (f.style & ~styleBit);
    });
}

void RichTextEditor::setFontName(const std::string& name, int charset)
{
    if (!hasSelection()) {
        typingFormat_ = typingFormat();
        typingFormat_.fontName = name;
        typingFormat_.charset = charset;
        hasTypingFormat_ = true;
        return;
    }
    remember();
    doc_.changeCharFormat(selectionStart(), selectionEnd(), [&](RichCharFormat& f) {
        f.fontName = name;
        f.charset = charset;
    });
}

void RichTextEditor::setFontSize(int points)
{
    // Clamped to 1 through 1638 points, so sizes stay between 2 and 3276 half points.
    const int halfPoints = std::clamp(points, 1, 1638) * 2;
    if (!hasSelection()) {
        typingFormat_ = typingFormat();
        typingFormat_.size = halfPoints;
        hasTypingFormat_ = true;
        return;
    }
    remember();
    doc_.changeCharFormat(selectionStart(), selectionEnd(),
                          [&](RichCharFormat& f) { f.size = halfPoints; });
}

std::vector<int> RichTextEditor::selectedParagraphs() const
{
    std::vector<int> paragraphs;
    const int first = doc_.paragraphOf(selectionStart());
    // The last selected character decides, so a selection ending just after a mark leaves the
    // following paragraph out: selecting "ab\r" in "ab\rcd" gives paragraph 0 only.
    const int last = doc_.paragraphOf(hasSelection() ? selectionEnd() - 1 : selectionEnd());
    for (int p = first; p <= std::max(first, last); ++p)
        paragraphs.push_back(p);
    return paragraphs;
}

template <class F> void RichTextEditor::changeParagraphs(F change)
{
    // One snapshot covers every changed paragraph, so a single undo restores them all.
    remember();
    for (int p : selectedParagraphs()) {
        RichParaFormat format = doc_.paraFormat(p);
        change(format);
        doc_.setParaFormat(p, format);
    }
}

void RichTextEditor::setAlignment(RichAlign align)
{
    changeParagraphs([&](RichParaFormat& p) { p.align = align; });
}

void RichTextEditor::toggleBullets()
{
    // The caret's paragraph decides for the whole selection.
    const bool on = doc_.paraFormat(doc_.paragraphOf(caret_)).numbering != RichNumbering::Bullet;
    changeParagraphs([&](RichParaFormat& p) {
        if (on) {
            p.numbering = RichNumbering::Bullet;
            p.numberBefore = U"\u2022";
            // A hanging bullet a quarter inch before the text.
            if (p.leftIndent < 360)
                p.leftIndent = 360;
            p.firstIndent = -360;
        } else {
            p.numbering = RichNumbering::None;
            p.numberBefore.clear();
            p.firstIndent = 0;
        }
    });
}

int RichTextEditor::markerPosition(RulerMarker marker, int width) const
{
    const RichParaFormat& p = doc_.paraFormat(doc_.paragraphOf(caret_));
    switch (marker) {
    case RulerMarker::FirstIndent:
        return p.leftIndent + p.firstIndent;
    case RulerMarker::LeftIndent:
        return p.leftIndent;
    case RulerMarker::RightIndent:
        // The right indent is stored from the right edge, so its marker is width minus it.
        return width - p.rightIndent;
    }
    return 0;
}

void RichTextEditor::dragMarker(RulerMarker marker, int position, int width)
{
    position = std::clamp(position, 0, std::max(width, 0));
    changeParagraphs([&](RichParaFormat& p) {
        switch (marker) {
        case RulerMarker::FirstIndent:
            p.firstIndent = position - p.leftIndent;
            break;
        case RulerMarker::LeftIndent: {
            // The first line stays where it is.
            const int first = p.leftIndent + p.firstIndent;
            p.leftIndent = position;
            p.firstIndent = first - position;
            break;
        }
        case RulerMarker::RightIndent:
            p.rightIndent = width - position;
            break;
        }
    });
}

const std::vector<int>& RichTextEditor::fontSizes()
{
    static const std::vector<int> sizes{5,  6,  7,  8,  9,  10, 11, 12, 14, 16,
                                        18, 20, 22, 24, 26, 28, 36, 48, 72};
    return sizes;
}

RichDocument RichTextEditor::readFile(std::string_view bytes, std::string_view fileName)
{
    if (endsWithTxt(fileName))
        return RichDocument::fromPlainText(bytes);
    // Any name other than *.txt is read as rich text.
    return loadRichText(bytes);
}

std::string RichTextEditor::fileContent(const RichDocument& doc, std::string_view fileName)
{
    if (endsWithTxt(fileName))
        return doc.plainText();
    return writeRtf(doc);
}

} // namespace platform
