#pragma once
// Formatted text as a rich text object holds it: characters, each with its character
// format, in paragraphs, each with its paragraph format. Positions count characters
// from 0. A paragraph ends with the mark '\r'; the last paragraph has no mark. A line
// break inside a paragraph is '\v', a tab '\t'.
//
// Lengths and indents are twips (1/1440 inch); font sizes half points. Font names are
// the engine's GBK (GB18030 for what GBK cannot hold).

#include "platform/color.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

inline constexpr char32_t kParagraphMark = U'\r';
inline constexpr char32_t kLineBreak = U'\v';

enum class RichScript : uint8_t { Normal, Super, Sub };

struct RichCharFormat {
    std::string fontName = "Arial";
    int charset = 0; // the font's character set as the rich text format numbers it
    int size = 20;   // half points
    int style = 0;   // FontStyleBit set of platform/canvas.h
    Color color = 0; // explicit 0x00BBGGRR; black is also the "automatic" colour
    Color background = clNone;
    RichScript script = RichScript::Normal;
    bool protectedText = false;

    friend bool operator==(const RichCharFormat&, const RichCharFormat&) = default;
};

enum class RichAlign : uint8_t { Left, Center, Right, Justify };
enum class RichTabKind : uint8_t { Left, Center, Right, Decimal };
enum class RichNumbering : uint8_t {
    None,
    Bullet,
    Arabic,
    LowerLetter,
    UpperLetter,
    LowerRoman,
    UpperRoman
};

struct RichTabStop {
    int position = 0; // from the left edge of the text, twips
    RichTabKind kind = RichTabKind::Left;

    friend bool operator==(const RichTabStop&, const RichTabStop&) = default;
};

struct RichParaFormat {
    RichAlign align = RichAlign::Left;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0; // of the first line, from leftIndent (negative: hanging)
    int spaceBefore = 0;
    int spaceAfter = 0;
    // 0: single lines. Otherwise in twips: at least that high, or exactly its magnitude
    // when negative; with lineMultiple, lineSpacing / 240 lines.
    int lineSpacing = 0;
    bool lineMultiple = false;
    std::vector<RichTabStop> tabs; // ascending positions
    RichNumbering numbering = RichNumbering::None;
    int numberStart = 1;
    std::u32string numberBefore; // around the number, or the bullet itself
    std::u32string numberAfter;

    friend bool operator==(const RichParaFormat&, const RichParaFormat&) = default;
};

class RichDocument {
public:
    // The most distinct character formats one document keeps; a format beyond them
    // takes the first one (a damaged file cannot make the table grow without end).
    static constexpr size_t kMaxFormats = 16384;

    RichDocument();

    int length() const { return int(text_.size()); }
    bool empty() const { return text_.empty(); }
    const std::u32string& text() const { return text_; }

    // The format of the character at `pos`; past the end the last character's (or the
    // format the document started with when it is empty).
    const RichCharFormat& charFormat(int pos) const;
    void setDefaultCharFormat(const RichCharFormat& format);

    int paragraphCount() const { return int(paraFormats_.size()); }
    const RichParaFormat& paraFormat(int paragraph) const;
    void setParaFormat(int paragraph, const RichParaFormat& format);
    // The paragraph holding `pos` (the mark belongs to the paragraph it ends).
    int paragraphOf(int pos) const;
    // Where each paragraph starts.
    std::vector<int> paragraphStarts() const;

    // Appends text in one format; each '\r' in it opens a new paragraph with the format
    // of the paragraph it ends.
    void append(std::u32string_view text, const RichCharFormat& format);
    // Inserts text at pos in `format`; new paragraphs copy the format of the paragraph
    // they split.
    void insert(int pos, std::u32string_view text, const RichCharFormat& format);
    // Replaces [start, end) with text that takes the format of the character at start,
    // as typing over a selection does.
    void replace(int start, int end, std::u32string_view text);
    // Removes [start, end). Paragraphs joined by a removed mark take the format of the
    // last of them, whose mark now ends the joined paragraph; cut off to the end of the
    // text, the paragraph keeps its own.
    void remove(int start, int end);
    // Applies `change` to the format of every character in [start, end).
    template <class F> void changeCharFormat(int start, int end, F change);
    void clearProtection();

    // The text as the engine's byte strings: GB18030 (GBK wherever GBK holds it),
    // paragraphs separated by CR LF, line breaks as CR LF too.
    std::string plainText() const;
    // A document holding a plain text (GBK/GB18030; CR LF, LF or CR end paragraphs).
    static RichDocument fromPlainText(std::string_view text,
                                      const RichCharFormat& format = RichCharFormat());

    friend bool operator==(const RichDocument& a, const RichDocument& b);

private:
    uint16_t formatIndex(const RichCharFormat& format);
    void clampRange(int& start, int& end) const;

    std::u32string text_;
    std::vector<uint16_t> charFormat_; // one per character, into formats_
    std::vector<RichCharFormat> formats_;
    std::unordered_map<std::string, uint16_t> formatIndex_;
    uint16_t defaultFormat_ = 0;
    std::vector<RichParaFormat> paraFormats_; // one per paragraph
};

template <class F> void RichDocument::changeCharFormat(int start, int end, F change)
{
    clampRange(start, end);
    for (int i = start; i < end; ++i) {
        RichCharFormat f = formats_[charFormat_[size_t(i)]];
        change(f);
        charFormat_[size_t(i)] = formatIndex(f);
    }
    if (text_.empty()) {
        RichCharFormat f = formats_[defaultFormat_];
        change(f);
        defaultFormat_ = formatIndex(f);
    }
}

// Unicode and the engine's byte strings (GB18030, equal to GBK where GBK holds it).
std::u32string richFromGbk(std::string_view gbk);
std::string richToGbk(std::u32string_view text);

// The number (or bullet) a numbered paragraph shows for `value`, with its texts around.
std::u32string richNumberText(const RichParaFormat& para, int value);
// The number of every paragraph: a run of paragraphs with the same numbering counts on
// from the first one's start; 0 for paragraphs without numbers.
std::vector<int> richListNumbers(const RichDocument& doc);

// The code page of symbol fonts (character set 2): their bytes are their own glyphs.
constexpr int kSymbolCodePage = 42;

// Text in a Windows code page (1252, 936, 950, ...; kSymbolCodePage): bytes that
// are not valid there become '?'. Code page 0 reads as 1252.
std::u32string decodeCodePage(std::string_view bytes, int codePage);
// One character in a code page; false when the code page cannot hold it.
bool encodeCodePage(char32_t c, int codePage, std::string& out);

} // namespace platform
