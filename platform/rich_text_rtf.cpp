/*
 * Reads RTF into a RichDocument and writes a RichDocument as RTF. The reader scans the bytes once
 * and keeps a stack of group states: each '{' copies the current state and each '}' pops it, so
 * formats and destinations end with their group. Text bytes gather in pending_ and are decoded in
 * the current font's code page when flush runs; every control word, symbol and group boundary
 * calls it first. The writer collects all fonts and colours, writes the body into a side buffer,
 * then puts the header and tables in front of it. loadRichText chooses between RTF and plain text
 * by the leading bytes.
 */
#include "platform/rich_text_rtf.h"

#include "platform/canvas.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

namespace platform {

// Maps an RTF character set number to a Windows code page. Charset 2 gives kSymbolCodePage, and
// unlisted charsets give 0, which callers replace with a default.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        return kSymbolCodePage;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0; // the document's code page
    }
}

// A plain prefix test: input shorter than five bytes compares unequal and counts as plain text.
bool looksLikeRtf(std::string_view bytes)
{
    return bytes.substr(0, 5) == "{\\rtf";
}

namespace {

// Deeper groups than this are read as part of the deepest one: no writer nests so far,
// and a damaged file cannot make the reader's stack grow without end.
constexpr int kMaxDepth = 200;

// What the text of the current group is for: shown text, skipped, font or colour table entries,
// list text, or the parts of a numbering definition.
enum class Dest : uint8_t {
    Text,
    Skip,
    FontTable,
    ColorTable,
    ListText, // the number or bullet as a reader without lists would show it
    Numbering,
    NumberBefore,
    NumberAfter,
};

// Copied into every inner group and dropped when the group closes, so a group's formatting never
// leaks out.
struct GroupState {
    Dest dest = Dest::Text;
    RichCharFormat format;
    // -1 means no font has been named, and resolvedFormat then uses the default font.
    int font = -1;
    int slot = 0;            // \loch 0, \hich 1, \dbch 2, \rtlch 3: which font \af and \f name
    int doubleByteFont = -1; // the font of double-byte text, when one is named
    int skipAfterUnicode = 1;
    bool hidden = false;
    RichParaFormat para;
    RichTabKind nextTab = RichTabKind::Left;
    bool inList = false;
};

// The default charset 1 is unlisted in codePageOfCharset, so a font without \fcharset decodes in
// the document's code page.
struct FontEntry {
    std::u32string name;
    int charset = 1;
    int codePage = 0; // \cpg, over the character set's
};

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

class RtfReader {
public:
    explicit RtfReader(std::string_view in) : in_(in)
    {
        states_.emplace_back();
        // \fs counts half points, so 24 is the 12-point default that \plain also restores.
        states_.back().format.size = 24; // the format's own default: 12 points
    }

    RichDocument read();

private:
    GroupState& state() { return states_.back(); }

    void openGroup();
    void closeGroup();
    void controlWord(std::string_view word, std::optional<int> param);
    void controlSymbol(char c);
    void textByte(char c);
    void emit(std::u32string_view text, int font = -1);
    void flush();
    int codePageOf(int font);
    RichCharFormat resolvedFormat(int font = -1);
    void endParagraph();
    void applyListText(RichParaFormat& para);
    bool destinationWord(std::string_view word, bool ignorable);
    bool charWord(std::string_view word, std::optional<int> param);
    bool paraWord(std::string_view word, std::optional<int> param);
    void finishFont();
    void finishColor();
    void countSkipped();

    std::string_view in_;
    size_t pos_ = 0;
    std::vector<GroupState> states_;
    // Groups opened past kMaxDepth are only counted here; their closing braces are counted off
    // again before any state is popped.
    int overflowDepth_ = 0;
    // Set by \*, and read and cleared by the next control word.
    bool ignorableNext_ = false;
    int skipCount_ = 0;
    // The high half of a surrogate pair, kept until its low half arrives.
    char16_t highSurrogate_ = 0;

    std::string pending_;
    int ansiCodePage_ = 1252;
    int defaultFont_ = -1;
    std::map<int, FontEntry> fonts_;
    // The font whose name is being read, or -1 between entries.
    int fontInTable_ = -1;
    std::vector<Color> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorGiven_ = false;
    // The text of the last \pntext or \listtext group, used when its paragraph ends.
    std::u32string listText_;
    // The paragraph format at the time text was last emitted, so that the last paragraph can keep
    // it even if the format changes after its text.
    RichParaFormat lastTextPara_;
    bool paragraphHasText_ = false;

    RichDocument doc_;
};

// The first '{' opens the document's own group, which uses states_[0] instead of pushing a copy.
// Its matching '}' ends reading, and anything after it is ignored.
RichDocument RtfReader::read()
{
    // Everything before the first group is not rich text.
    while (pos_ < in_.size() && in_[pos_] != '{')
        ++pos_;
    bool started = false;
    while (pos_ < in_.size()) {
        const char c = in_[pos_];
        if (c == '{') {
            ++pos_;
            if (started)
                openGroup();
            started = true;
            continue;
        }
        if (c == '}') {
            ++pos_;
            if (states_.size() == 1 && overflowDepth_ == 0)
                break; // the end of the document
            closeGroup();
            continue;
        }
        if (c == '\\') {
            ++pos_;
            if (pos_ >= in_.size())
                break;
            const char next = in_[pos_];
            if (!isLetter(next)) {
                ++pos_;
                controlSymbol(next);
                continue;
            }
            const size_t start = pos_;
            // A control word is at most 32 letters long.
            while (pos_ < in_.size() && isLetter(in_[pos_]) && pos_ - start < 32)
                ++pos_;
            const std::string_view word = in_.substr(start, pos_ - start);
            std::optional<int> param;
            bool negative = false;
            // A minus is a sign only when a digit follows it; otherwise the word has no parameter.
            if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() &&
                in_[pos_ + 1] >= '0' && in_[pos_ + 1] <= '9') {
                negative = true;
                ++pos_;
            }
            if (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') {
                int64_t value = 0;
                int digits = 0;
                // Digits past the tenth are consumed but ignored, and the value is capped at
                // 2147483647, so an over-long parameter cannot overflow the int.
                while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') {
                    if (digits++ < 10)
                        value = value * 10 + (in_[pos_] - '0');
                    ++pos_;
                }
                value = std::min<int64_t>(value, 0x7FFFFFFF);
                param = int(negative ? -value : value);
            }
            if (pos_ < in_.size() && in_[pos_] == ' ')
                ++pos_; // the delimiter belongs to the word
            controlWord(word, param);
            continue;
        }
        ++pos_;
        // Raw line breaks and NUL bytes in RTF are not text.
        if (c == '\r' || c == '\n' || c == '\0')
            continue;
        textByte(c);
    }
    flush();
    // The last paragraph takes the format it had when its text was read.
    const int last = doc_.paragraphCount() - 1;
    // If the last paragraph has text, it takes the format it had when that text was read, so a
    // \pard after its text does not change it.
    RichParaFormat para = paragraphHasText_ ? lastTextPara_ : state().para;
    applyListText(para);
    if (paragraphHasText_ || last == 0)
        doc_.setParaFormat(last, para);
    // The mark of the last paragraph is the document's end, not an empty paragraph.
    if (!doc_.empty() && doc_.text().back() == kParagraphMark && !paragraphHasText_) {
        // When the document ends in a mark with no text after it, the mark is removed. The
        // paragraph before it keeps its format, which is moved onto what is now the last
        // paragraph.
        const RichParaFormat ended = doc_.paraFormat(doc_.paragraphCount() - 2);
        doc_.remove(doc_.length() - 1, doc_.length());
        doc_.setParaFormat(doc_.paragraphCount() - 1, ended);
    }
    return std::move(doc_);
}

void RtfReader::openGroup()
{
    flush();
    skipCount_ = 0;
    if (int(states_.size()) >= kMaxDepth) {
        ++overflowDepth_;
        return;
    }
    states_.push_back(states_.back());
}

// Closing mirrors opening: pending text is flushed, and overflowed groups are counted off before
// any state is popped. The document's own state is never popped.
void RtfReader::closeGroup()
{
    flush();
    skipCount_ = 0;
    ignorableNext_ = false;
    if (overflowDepth_ > 0) {
        --overflowDepth_;
        return;
    }
    if (states_.size() <= 1)
        return;
    GroupState closed = std::move(states_.back());
    states_.pop_back();
    GroupState& outer = states_.back();
    // A font entry written as its own group inside the table ends when that group closes, even
    // without a ';'.
    if (closed.dest == Dest::FontTable && outer.dest == Dest::FontTable)
        finishFont();
    // A numbering group sets the numbering of the paragraph it lies in.
    const bool numberingGroup = closed.dest == Dest::Numbering ||
                                closed.dest == Dest::NumberBefore ||
                                closed.dest == Dest::NumberAfter;
    // The numbering fields are copied out, because otherwise the closing group would discard what
    // the numbering destination read.
    if (numberingGroup && outer.dest != Dest::Skip) {
        outer.para.numbering = closed.para.numbering;
        outer.para.numberStart = closed.para.numberStart;
        outer.para.numberBefore = closed.para.numberBefore;
        outer.para.numberAfter = closed.para.numberAfter;
    }
}

void RtfReader::countSkipped()
{
    if (skipCount_ > 0)
        --skipCount_;
}

void RtfReader::controlSymbol(char c)
{
    switch (c) {
    case '\'': {
        // Reads at most two hex digits, so "\'4" with a single digit gives byte 4, and "\'" with
        // none adds no byte.
        auto hex = [&](char h) -> int {
            if (h >= '0' && h <= '9')
                return h - '0';
            if (h >= 'a' && h <= 'f')
                return h - 'a' + 10;
            if (h >= 'A' && h <= 'F')
                return h - 'A' + 10;
            return -1;
        };
        int value = 0;
        int digits = 0;
        while (digits < 2 && pos_ < in_.size() && hex(in_[pos_]) >= 0) {
            value = value * 16 + hex(in_[pos_]);
            ++pos_;
            ++digits;
        }
        if (digits > 0)
            textByte(char(value));
        return;
    }
    // Escaped backslashes and braces are literal text bytes.
    case '\\':
    case '{':
    case '}':
        textByte(c);
        return;
    case '*':
        ignorableNext_ = true;
        return;
    // These two symbols emit a no-break space and a non-breaking hyphen.
    case '~':
        flush();
        emit(U"\u00A0");
        return;
    case '_':
        flush();
        emit(U"\u2011");
        return;
    // A backslash followed by a raw line break counts as a paragraph end.
    case '\r':
    case '\n':
        controlWord("par", std::nullopt);
        return;
    default: // \- optional hyphens, \| \: index marks
        flush();
        countSkipped();
        return;
    }
}

// Bytes are dropped in skipped and numbering groups, and while fallback characters are still owed.
// A ';' ends the current font or colour entry; any other byte in a colour table is ignored.
void RtfReader::textByte(char c)
{
    const Dest dest = state().dest;
    if (dest == Dest::Skip || dest == Dest::Numbering)
        return;
    if (skipCount_ > 0) {
        --skipCount_;
        return;
    }
    if (c == ';' && dest == Dest::FontTable) {
        flush();
        finishFont();
        return;
    }
    if (c == ';' && dest == Dest::ColorTable) {
        finishColor();
        return;
    }
    if (dest == Dest::ColorTable)
        return;
    pending_ += c;
}

// The font's \cpg comes first, then its character set's code page, then the document's code page
// when the font is unknown or its charset is unlisted.
int RtfReader::codePageOf(int font)
{
    if (font < 0)
        font = defaultFont_;
    auto it = fonts_.find(font);
    if (it == fonts_.end())
        return ansiCodePage_;
    if (it->second.codePage > 0)
        return it->second.codePage;
    const int cp = codePageOfCharset(it->second.charset);
    return cp == 0 ? ansiCodePage_ : cp;
}

void RtfReader::flush()
{
    if (pending_.empty())
        return;
    // The moved-from string is cleared because a move leaves its contents unspecified.
    const std::string bytes = std::move(pending_);
    pending_.clear();
    const GroupState& st = state();
    if (st.dest == Dest::FontTable) {
        // A symbol font's name is plain text, not its glyphs.
        const int cp = codePageOf(fontInTable_);
        emit(decodeCodePage(bytes, cp == kSymbolCodePage ? ansiCodePage_ : cp));
        return;
    }
    // Word names the font of double-byte text apart (\dbch\af) and writes such text
    // under its Latin font: bytes above ASCII go to that font when it is a double-byte one.
    const bool high = std::any_of(bytes.begin(), bytes.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // Bytes above ASCII go to the double-byte font only outside \hich text, and only when that
    // font's charset maps to one of the double-byte code pages 932, 949, 936 or 950.
    if (high && st.doubleByteFont >= 0 && st.slot != 1) {
        auto it = fonts_.find(st.doubleByteFont);
        const int charset = it == fonts_.end() ? -1 : it->second.charset;
        if (charset == 128 || charset == 129 || charset == 134 || charset == 136) {
            emit(decodeCodePage(bytes, codePageOf(st.doubleByteFont)), st.doubleByteFont);
            return;
        }
    }
    emit(decodeCodePage(bytes, codePageOf(st.font)));
}

// Takes the group's format and sets the name and charset of the given font, or else the group's
// font, or else the document default. An empty name in the table keeps the format's existing name.
RichCharFormat RtfReader::resolvedFormat(int font)
{
    RichCharFormat f = state().format;
    if (font < 0)
        font = state().font >= 0 ? state().font : defaultFont_;
    auto it = fonts_.find(font);
    if (it != fonts_.end()) {
        if (!it->second.name.empty())
            f.fontName = richToGbk(it->second.name);
        f.charset = it->second.charset;
    }
    return f;
}

// What decoded text does depends on the destination: shown text goes into the document, font table
// text builds the font's name, and list text or the numbering texts are collected for their
// paragraph.
void RtfReader::emit(std::u32string_view text, int font)
{
    GroupState& s = state();
    switch (s.dest) {
    case Dest::Text: {
        if (s.hidden || text.empty())
            return;
        // Control characters other than tabs and breaks are no text to show.
        std::u32string shown;
        for (char32_t c : text) {
            // Tabs, line breaks and marks are kept among the control characters, because the
            // editor treats them as text.
            if (c >= 0x20 || c == U'\t' || c == kLineBreak || c == kParagraphMark)
                shown += c;
        }
        if (shown.empty())
            return;
        doc_.append(shown, resolvedFormat(font));
        paragraphHasText_ = true;
        lastTextPara_ = s.para;
        return;
    }
    case Dest::FontTable:
        if (fontInTable_ >= 0)
            fonts_[fontInTable_].name.append(text);
        return;
    case Dest::ListText:
        listText_.append(text);
        return;
    case Dest::NumberBefore:
        s.para.numberBefore.append(text);
        return;
    case Dest::NumberAfter:
        s.para.numberAfter.append(text);
        return;
    default:
        return;
    }
}

// Trims trailing spaces and semicolons and leading spaces, so "Name ;" becomes "Name", then closes
// the entry.
void RtfReader::finishFont()
{
    if (fontInTable_ >= 0) {
        std::u32string& name = fonts_[fontInTable_].name;
        while (!name.empty() && (name.back() == U' ' || name.back() == U';'))
            name.pop_back();
        while (!name.empty() && name.front() == U' ')
            name.erase(0, 1);
    }
    fontInTable_ = -1;
}

// An entry without components, such as the leading ";" of a colour table, becomes black. This
// fills index 0, which \cf0 and \highlight0 treat as automatic.
void RtfReader::finishColor()
{
    colors_.push_back(colorGiven_ ? rgb(red_, green_, blue_) : clBlack);
    red_ = green_ = blue_ = 0;
    colorGiven_ = false;
}

// Always uses up the collected list text. It only sets numbering when the paragraph has none from
// a \pn group, because \pn carries more than the shown text.
void RtfReader::applyListText(RichParaFormat& para)
{
    std::u32string text = listText_;
    listText_.clear();
    if (para.numbering != RichNumbering::None || text.empty())
        return;
    while (!text.empty() && (text.back() == U'\t' || text.back() == U' '))
        text.pop_back();
    if (text.empty())
        return;
    // The number as a word processor without lists shows it: "1.", "(a)", "iv)", "·".
    size_t first = 0;
    // OR-ing 0x20 folds ASCII capitals to lower case, so letters of either case and digits form
    // the number part.
    while (first < text.size() && !isDigit(text[first]) &&
           !((text[first] | 0x20) >= U'a' && (text[first] | 0x20) <= U'z'))
        ++first;
    size_t last = first;
    while (last < text.size() &&
           (isDigit(text[last]) || ((text[last] | 0x20) >= U'a' && (text[last] | 0x20) <= U'z')))
        ++last;
    // If there is no letter or digit, or more than six of them, the whole text becomes a bullet.
    if (first == last || last - first > 6) {
        para.numbering = RichNumbering::Bullet;
        para.numberBefore = text;
        return;
    }
    const std::u32string number = text.substr(first, last - first);
    if (std::all_of(number.begin(), number.end(), isDigit)) {
        para.numbering = RichNumbering::Arabic;
        int value = 0;
        for (char32_t c : number)
            value = value * 10 + int(c - U'0');
        // At most six digits, so no overflow; "0." starts at 1.
        para.numberStart = std::max(value, 1);
    } else if (number.find_first_not_of(U"ivxlcdm") == std::u32string::npos) {
        para.numbering = RichNumbering::LowerRoman;
    } else if (number.find_first_not_of(U"IVXLCDM") == std::u32string::npos) {
        para.numbering = RichNumbering::UpperRoman;
    } else if (number.size() == 1 && number[0] >= U'a') {
        para.numbering = RichNumbering::LowerLetter;
        para.numberStart = int(number[0] - U'a') + 1;
    } else if (number.size() == 1) {
        para.numbering = RichNumbering::UpperLetter;
        para.numberStart = int(number[0] - U'A') + 1;
    } else {
        para.numbering = RichNumbering::Bullet;
        para.numberBefore = text;
        return;
    }
    // What comes before and after the number is kept, so "1." is written back with its "." after.
    para.numberBefore = text.substr(0, first);
    para.numberAfter = text.substr(last);
}

// The mark is appended in the current character format. The mark starts a new, empty paragraph, so
// the one just ended is at paragraphCount() - 2.
void RtfReader::endParagraph()
{
    flush();
    RichParaFormat para = state().para;
    applyListText(para);
    doc_.append(std::u32string(1, kParagraphMark), resolvedFormat());
    doc_.setParaFormat(doc_.paragraphCount() - 2, para);
    paragraphHasText_ = false;
}

bool RtfReader::destinationWord(std::string_view word, bool ignorable)
{
    Dest dest;
    if (word == "fonttbl")
        dest = Dest::FontTable;
    else if (word == "colortbl")
        dest = Dest::ColorTable;
    else if (word == "pntext" || word == "listtext")
        dest = Dest::ListText;
    else if (word == "pn")
        dest = Dest::Numbering;
    else if (word == "pntxtb")
        dest = Dest::NumberBefore;
    else if (word == "pntxta")
        dest = Dest::NumberAfter;
    else if (ignorable || word == "stylesheet" || word == "info" || word == "pict" ||
             word == "object" || word == "header" || word == "headerl" || word == "headerr" ||
             word == "headerf" || word == "footer" || word == "footerl" || word == "footerr" ||
             word == "footerf" || word == "footnote" || word == "annotation" || word == "ftnsep" ||
             word == "ftnsepc" || word == "ftncn" || word == "aftnsep" || word == "aftnsepc" ||
             word == "aftncn" || word == "filetbl" || word == "revtbl" || word == "listtable" ||
             word == "listoverridetable" || word == "nonshppict" || word == "xe" || word == "tc" ||
             word == "txe" || word == "fldinst" || word == "pnseclvl" || word == "userprops" ||
             word == "docvar" || word == "bkmkstart" || word == "bkmkend" || word == "template" ||
             word == "themedata" || word == "colorschememapping" || word == "latentstyles" ||
             word == "datastore" || word == "generator" || word == "rsidtbl" ||
             word == "xmlnstbl" || word == "mmathPr" || word == "pgdsctbl")
        dest = Dest::Skip;
    else
        return false;
    GroupState& s = state();
    // A destination word inside a skipped group is consumed and leaves the group skipped.
    if (s.dest == Dest::Skip)
        return true; // everything inside a skipped group is skipped
    // \pn only counts inside shown text, where it starts as Arabic until its level and style words
    // refine it.
    if (dest == Dest::Numbering) {
        if (s.dest != Dest::Text)
            dest = Dest::Skip;
        else
            s.para.numbering = RichNumbering::Arabic;
    }
    // Texts before and after the number only count inside a \pn group, and each replaces any
    // earlier one.
    if ((dest == Dest::NumberBefore || dest == Dest::NumberAfter) && s.dest != Dest::Numbering)
        dest = Dest::Skip;
    if (dest == Dest::NumberBefore)
        s.para.numberBefore.clear();
    if (dest == Dest::NumberAfter)
        s.para.numberAfter.clear();
    // Once fonts are known, a later font table inside text is skipped.
    if (dest == Dest::FontTable && s.dest == Dest::Text && !fonts_.empty())
        dest = Dest::Skip; // a second font table would rename the fonts in use
    if (dest == Dest::ListText)
        listText_.clear();
    s.dest = dest;
    return true;
}

bool RtfReader::charWord(std::string_view word, std::optional<int> param)
{
    GroupState& s = state();
    RichCharFormat& f = s.format;
    // A word without a parameter or with a nonzero one switches on: \b sets bold and \b0 clears
    // it.
    const bool on = !param || *param != 0;
    auto style = [&](int bit) { f.style = on ? (f.style | bit) : (f.style & ~bit); };
    auto colorAt = [&](int index) -> Color {
        return index >= 0 && size_t(index) < colors_.size() ? colors_[size_t(index)] : clBlack;
    };
    // Clears the character format to its defaults, with the 24 half-point size the reader uses,
    // and forgets the fonts and hidden state.
    if (word == "plain") {
        f = RichCharFormat();
        f.size = 24;
        s.font = -1;
        s.doubleByteFont = -1;
        s.hidden = false;
    } else if (word == "b") {
        style(fsBold);
    } else if (word == "i") {
        style(fsItalic);
    } else if (word == "strike" || word == "striked") {
        style(fsStrikeOut);
    } else if (word == "ulnone") {
        f.style &= ~fsUnderline;
    } else if (word.substr(0, 2) == "ul" && word != "ulc") {
        style(fsUnderline);
    } else if (word == "fs") {
        // Keeps sizes to 2..3276 half points; a missing, zero or negative \fs falls back to 24.
        f.size = param && *param > 0 ? std::clamp(*param, 2, 3276) : 24;
    } else if (word == "f") {
        // Inside the font table \f starts a new entry and finishes the one before; a negative
        // index becomes 0.
        if (s.dest == Dest::FontTable) {
            finishFont();
            fontInTable_ = std::max(param.value_or(0), 0);
            fonts_[fontInTable_].name.clear();
        } else {
            s.font = param.value_or(0);
            // A font named after \dbch is also the double-byte text's font.
            if (s.slot == 2)
                s.doubleByteFont = s.font;
        }
    } else if (word == "af") {
        if (s.slot == 2)
            s.doubleByteFont = param.value_or(-1);
    } else if (word == "dbch") {
        s.slot = 2;
    } else if (word == "loch" || word == "ltrch") {
        s.slot = 0;
    } else if (word == "rtlch") {
        s.slot = 3; // right-to-left runs name their own associated font
    } else if (word == "hich") {
        s.slot = 1;
    } else if (word == "cf") {
        // Index 0, or an index outside the colour table, gives black for the text colour. For the
        // background, index 0 gives no background, and an index outside the table gives black.
        f.color = param.value_or(0) == 0 ? clBlack : colorAt(*param);
    } else if (word == "highlight" || word == "cb" || word == "chcbpat") {
        f.background = param.value_or(0) == 0 ? clNone : colorAt(*param);
    } else if (word == "super" || word == "up") {
        f.script = on ? RichScript::Super : RichScript::Normal;
    } else if (word == "sub" || word == "dn") {
        f.script = on ? RichScript::Sub : RichScript::Normal;
    } else if (word == "nosupersub") {
        f.script = RichScript::Normal;
    } else if (word == "protect") {
        f.protectedText = on;
    } else if (word == "v") {
        s.hidden = on;
    } else {
        return false;
    }
    return true;
}

bool RtfReader::paraWord(std::string_view word, std::optional<int> param)
{
    GroupState& s = state();
    RichParaFormat& p = s.para;
    // Parameters are clamped to ±0x7FFFFF so twip values stay well within int.
    const int value = std::clamp(param.value_or(0), -0x7FFFFF, 0x7FFFFF);
    // \pard resets the paragraph format, the pending tab kind and the list flag.
    if (word == "pard") {
        p = RichParaFormat();
        s.nextTab = RichTabKind::Left;
        s.inList = false;
    } else if (word == "ql") {
        p.align = RichAlign::Left;
    } else if (word == "qc") {
        p.align = RichAlign::Center;
    } else if (word == "qr") {
        p.align = RichAlign::Right;
    } else if (word == "qj" || word == "qd") {
        p.align = RichAlign::Justify;
    } else if (word == "li" || word == "lin") {
        p.leftIndent = value;
    } else if (word == "ri" || word == "rin") {
        p.rightIndent = value;
    } else if (word == "fi") {
        p.firstIndent = value;
    } else if (word == "sb") {
        // Negative spacing before or after becomes 0.
        p.spaceBefore = std::max(value, 0);
    } else if (word == "sa") {
        p.spaceAfter = std::max(value, 0);
    } else if (word == "sl") {
        p.lineSpacing = value;
    } else if (word == "slmult") {
        p.lineMultiple = value != 0;
    } else if (word == "tqr") {
        s.nextTab = RichTabKind::Right;
    } else if (word == "tqc") {
        s.nextTab = RichTabKind::Center;
    } else if (word == "tqdec") {
        s.nextTab = RichTabKind::Decimal;
    } else if (word == "tx") {
        // Tab stops stay sorted by position, at most 64, and a repeated position keeps its first
        // stop. The kind set by a preceding \tqr, \tqc or \tqdec applies to one \tx only.
        if (p.tabs.size() < 64 && value > 0) {
            RichTabStop tab{value, s.nextTab};
            auto at = std::lower_bound(
                p.tabs.begin(), p.tabs.end(), tab,
                [](const RichTabStop& a, const RichTabStop& b) { return a.position < b.position; });
            if (at == p.tabs.end() || at->position != value)
                p.tabs.insert(at, tab);
        }
        s.nextTab = RichTabKind::Left;
    } else if (word == "ls") {
        s.inList = true;
    } else if (word == "pnlvlblt") {
        p.numbering = RichNumbering::Bullet;
    } else if (word == "pnlvlbody" || word == "pnlvl") {
        // A level word turns a missing or bullet numbering into Arabic, but keeps a style that was
        // already chosen.
        if (p.numbering == RichNumbering::None || p.numbering == RichNumbering::Bullet)
            p.numbering = RichNumbering::Arabic;
    } else if (word == "pnlvlcont") {
        p.numbering = RichNumbering::None;
    } else if (word == "pndec" || word == "pnlcltr" || word == "pnucltr" || word == "pnlcrm" ||
               word == "pnucrm") {
        // Style words do not turn a bullet into a number.
        if (p.numbering != RichNumbering::Bullet) {
            p.numbering = word == "pndec"     ? RichNumbering::Arabic
                          : word == "pnlcltr" ? RichNumbering::LowerLetter
                          : word == "pnucltr" ? RichNumbering::UpperLetter
                          : word == "pnlcrm"  ? RichNumbering::LowerRoman
                                              : RichNumbering::UpperRoman;
        }
    } else if (word == "pnstart") {
        p.numberStart = std::clamp(value, 0, 32767);
    } else {
        return false;
    }
    return true;
}

void RtfReader::controlWord(std::string_view word, std::optional<int> param)
{
    // Text read so far belongs to the format before this word, so it is flushed first. The \* flag
    // applies to this word only.
    flush();
    const bool ignorable = ignorableNext_;
    ignorableNext_ = false;
    if (word == "bin") {
        // Binary data of the given length follows; it is never text.
        const size_t n = size_t(std::max(param.value_or(0), 0));
        // \bin skips that many raw bytes, but never past the input's end.
        pos_ += std::min(n, in_.size() - pos_);
        return;
    }
    if (destinationWord(word, false))
        return;
    // An unknown word after \* turns its whole group into skipped text.
    if (ignorable) {
        state().dest = Dest::Skip; // a destination readers may skip when they know it not
        return;
    }
    GroupState& s = state();
    if (s.dest == Dest::Skip)
        return;
    if (word == "u") {
        int code = param.value_or(0);
        if (code < 0)
            code += 65536;
        // The fallback count is set before the surrogate check, so the fallback after a high half
        // is dropped as well.
        skipCount_ = s.skipAfterUnicode;
        const auto unit = char16_t(code & 0xFFFF);
        if (unit >= 0xD800 && unit < 0xDC00) {
            highSurrogate_ = unit;
            return;
        }
        char32_t c = unit;
        // A low half without a high half is dropped. A pair is joined: 0xD83D then 0xDE00 give
        // 0x1F600.
        if (unit >= 0xDC00 && unit < 0xE000) {
            if (!highSurrogate_)
                return;
            c = 0x10000 + ((char32_t(highSurrogate_) - 0xD800) << 10) + (unit - 0xDC00);
        }
        highSurrogate_ = 0;
        emit(std::u32string_view(&c, 1));
        return;
    }
    // Any other word uses up one fallback character.
    countSkipped();
    if (word == "uc") {
        s.skipAfterUnicode = std::clamp(param.value_or(1), 0, 16);
        return;
    }
    // In the colour table only the component words count, and they mark the entry as given; values
    // are kept to 0..255.
    if (s.dest == Dest::ColorTable) {
        const int v = std::clamp(param.value_or(0), 0, 255);
        if (word == "red")
            red_ = v;
        else if (word == "green")
            green_ = v;
        else if (word == "blue")
            blue_ = v;
        else
            return;
        colorGiven_ = true;
        return;
    }
    // In the font table only the charset, the code page and \f (which starts an entry) count.
    if (s.dest == Dest::FontTable) {
        if (word == "fcharset" && fontInTable_ >= 0)
            fonts_[fontInTable_].charset = std::clamp(param.value_or(0), 0, 255);
        else if (word == "cpg" && fontInTable_ >= 0)
            fonts_[fontInTable_].codePage = std::clamp(param.value_or(0), 0, 65535);
        else if (word == "f")
            charWord(word, param);
        return;
    }
    if (word == "ansi") {
        ansiCodePage_ = 1252;
    } else if (word == "ansicpg") {
        // Kept to 0..65535 so the value is a possible code page number; a missing parameter means
        // 1252.
        ansiCodePage_ = std::clamp(param.value_or(1252), 0, 65535);
    } else if (word == "mac") {
        ansiCodePage_ = 10000;
    } else if (word == "pc") {
        ansiCodePage_ = 437;
    } else if (word == "pca") {
        ansiCodePage_ = 850;
    } else if (word == "deff") {
        defaultFont_ = param.value_or(0);
    } else if (charWord(word, param) || paraWord(word, param)) {
    } else if (s.dest == Dest::Numbering && word == "pnf") {
        s.font = param.value_or(0); // the font of the texts around the number
    } else if (s.dest != Dest::Text) {
        // tabs and breaks inside list texts and font names are not theirs
    } else if (word == "par" || word == "sect" || word == "page" || word == "row") {
        // Sections, pages and table rows each end a paragraph, since the document has nothing else
        // to end.
        endParagraph();
    } else if (word == "line") {
        // A \line becomes the vertical tab character.
        emit(U"\v");
    } else if (word == "tab" || word == "cell") {
        // A table cell becomes a tab, so its cells stay apart on one line.
        emit(U"\t");
    } else if (word == "emdash") {
        emit(U"\u2014");
    } else if (word == "endash") {
        emit(U"\u2013");
    } else if (word == "bullet") {
        emit(U"\u2022");
    } else if (word == "lquote") {
        emit(U"\u2018");
    } else if (word == "rquote") {
        emit(U"\u2019");
    } else if (word == "ldblquote") {
        emit(U"\u201C");
    } else if (word == "rdblquote") {
        emit(U"\u201D");
    } else if (word == "emspace") {
        emit(U"\u2003");
    } else if (word == "enspace") {
        emit(U"\u2002");
    }
}

// ---- writing ----

std::string number(const char* word, int value)
{
    // Gives the word with its parameter: number("fs", 24) is "\fs24".
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "\\%s%d", word, value);
    return buffer;
}

class RtfWriter {
public:
    explicit RtfWriter(const RichDocument& doc) : doc_(doc) {}
    std::string write();

private:
    int fontIndex(const RichCharFormat& f);
    int colorIndex(Color c);
    void collectTables();
    void writeText(std::u32string_view text, int codePage);
    void writeParagraph(int paragraph, int start, int end, int listNumber);
    std::string charFormatWords(const RichCharFormat& f);

    const RichDocument& doc_;
    // An entry's index is its \f number.
    std::vector<std::pair<std::string, int>> fonts_; // name (GBK), charset
    // Entry i is written as \cf index i + 1, because index 0 is the automatic colour.
    std::vector<Color> colors_;                      // after the automatic colour
    std::string out_;
    int unicodeSkip_ = 1;
};

// Fonts match by both name and charset, so one name in two charsets makes two entries.
int RtfWriter::fontIndex(const RichCharFormat& f)
{
    for (size_t i = 0; i < fonts_.size(); ++i) {
        if (fonts_[i].first == f.fontName && fonts_[i].second == f.charset)
            return int(i);
    }
    fonts_.emplace_back(f.fontName, f.charset);
    return int(fonts_.size() - 1);
}

int RtfWriter::colorIndex(Color c)
{
    for (size_t i = 0; i < colors_.size(); ++i) {
        if (colors_[i] == c)
            return int(i + 1);
    }
    colors_.push_back(c);
    // Indices start at 1, after the automatic colour.
    return int(colors_.size());
}

// Position 0's font is collected first so that it becomes \f0, the \deff0 of the header. Black
// text and missing backgrounds need no colour entries.
void RtfWriter::collectTables()
{
    fontIndex(doc_.charFormat(0));
    for (int i = 0; i < doc_.length(); ++i) {
        const RichCharFormat& f = doc_.charFormat(i);
        fontIndex(f);
        if (f.color != clBlack)
            colorIndex(f.color);
        if (f.background != clNone)
            colorIndex(f.background);
    }
}

void RtfWriter::writeText(std::u32string_view text, int codePage)
{
    // A symbol font's bytes are its own glyphs (read back at U+F0xx), so plain ASCII
    // in such a run goes by its number.
    const bool symbolFont = codePage == kSymbolCodePage;
    for (char32_t c : text) {
        if (symbolFont && c >= 0x20 && c < 0x80) {
            if (unicodeSkip_ != 1) {
                unicodeSkip_ = 1;
                out_ += number("uc", 1);
            }
            out_ += number("u", int(c)) + '?';
        } else if (c == U'\\' || c == U'{' || c == U'}') {
            out_ += '\\';
            out_ += char(c);
        } else if (c == U'\t') {
            out_ += "\\tab ";
        } else if (c == kLineBreak) {
            out_ += "\\line ";
        } else if (c >= 0x20 && c < 0x80) {
            out_ += char(c);
        } else if (c < 0x20) {
            // control characters have no place in the text
        } else {
            // The character by its number, then as readers without Unicode see it.
            std::string fallback;
            // The fallback is the character's bytes in the run's code page, or "?" when the code
            // page cannot encode it in at most two bytes.
            if (!encodeCodePage(c, codePage, fallback) || fallback.size() > 2)
                fallback = "?";
            if (int(fallback.size()) != unicodeSkip_ && c <= 0xFFFF) {
                unicodeSkip_ = int(fallback.size());
                out_ += number("uc", unicodeSkip_);
            }
            if (c > 0xFFFF) {
                // Each half has its own fallback.
                const char32_t v = c - 0x10000;
                if (unicodeSkip_ != 1) {
                    unicodeSkip_ = 1;
                    out_ += number("uc", 1);
                }
                out_ += number("u", int16_t(char16_t(0xD800 + (v >> 10)))) + "?";
                out_ += number("u", int16_t(char16_t(0xDC00 + (v & 0x3FF)))) + "?";
                continue;
            }
            out_ += number("u", int16_t(char16_t(c)));
            for (char b : fallback) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\'%02x", static_cast<unsigned char>(b));
                out_ += hex;
            }
        }
    }
}

std::string RtfWriter::charFormatWords(const RichCharFormat& f)
{
    // \plain comes first, so each run lists its whole format and none is inherited. The trailing
    // space ends the last word.
    std::string w = "\\plain" + number("f", fontIndex(f)) + number("fs", f.size);
    if (f.color != clBlack)
        w += number("cf", colorIndex(f.color));
    if (f.background != clNone)
        w += number("highlight", colorIndex(f.background));
    if (f.style & fsBold)
        w += "\\b";
    if (f.style & fsItalic)
        w += "\\i";
    if (f.style & fsUnderline)
        w += "\\ul";
    if (f.style & fsStrikeOut)
        w += "\\strike";
    if (f.script == RichScript::Super)
        w += "\\super";
    else if (f.script == RichScript::Sub)
        w += "\\sub";
    if (f.protectedText)
        w += "\\protect";
    return w + ' ';
}

} // namespace

namespace {

void RtfWriter::writeParagraph(int paragraph, int start, int end, int listNumber)
{
    const RichParaFormat& p = doc_.paraFormat(paragraph);
    const RichCharFormat& first = doc_.charFormat(start);
    // A charset without a mapped code page is written in 936, the header's \ansicpg.
    const int firstCodePage = [&] {
        const int cp = codePageOfCharset(first.charset);
        return cp == 0 ? 936 : cp;
    }();
    // \pard resets the paragraph, so only values that differ from the default are written: left
    // alignment and zero values are left out.
    out_ += "\\pard";
    switch (p.align) {
    case RichAlign::Left:
        break;
    case RichAlign::Center:
        out_ += "\\qc";
        break;
    case RichAlign::Right:
        out_ += "\\qr";
        break;
    case RichAlign::Justify:
        out_ += "\\qj";
        break;
    }
    if (p.firstIndent)
        out_ += number("fi", p.firstIndent);
    if (p.leftIndent)
        out_ += number("li", p.leftIndent);
    if (p.rightIndent)
        out_ += number("ri", p.rightIndent);
    if (p.spaceBefore)
        out_ += number("sb", p.spaceBefore);
    if (p.spaceAfter)
        out_ += number("sa", p.spaceAfter);
    // \sl is always followed by \slmult, so the reader knows whether the value is a multiple.
    if (p.lineSpacing)
        out_ += number("sl", p.lineSpacing) + number("slmult", p.lineMultiple ? 1 : 0);
    for (const RichTabStop& tab : p.tabs) {
        switch (tab.kind) {
        case RichTabKind::Left:
            break;
        case RichTabKind::Center:
            out_ += "\\tqc";
            break;
        case RichTabKind::Right:
            out_ += "\\tqr";
            break;
        case RichTabKind::Decimal:
            out_ += "\\tqdec";
            break;
        }
        // The kind word goes before \tx, since the reader applies it to the next \tx only.
        out_ += number("tx", tab.position);
    }
    if (p.numbering != RichNumbering::None) {
        // The number as readers without numbering show it, then the numbering itself.
        const int skip = unicodeSkip_; // what the groups change ends with them
        out_ += "{\\pntext" + charFormatWords(first);
        writeText(richNumberText(p, listNumber), firstCodePage);
        out_ += "\\tab}{\\*\\pn";
        unicodeSkip_ = skip;
        switch (p.numbering) {
        case RichNumbering::Bullet:
            out_ += "\\pnlvlblt";
            break;
        case RichNumbering::Arabic:
            out_ += "\\pnlvlbody\\pndec";
            break;
        case RichNumbering::LowerLetter:
            out_ += "\\pnlvlbody\\pnlcltr";
            break;
        case RichNumbering::UpperLetter:
            out_ += "\\pnlvlbody\\pnucltr";
            break;
        case RichNumbering::LowerRoman:
            out_ += "\\pnlvlbody\\pnlcrm";
            break;
        case RichNumbering::UpperRoman:
            out_ += "\\pnlvlbody\\pnucrm";
            break;
        case RichNumbering::None:
            break;
        }
        // \pnf names the first character's font, collected in the font table like any other.
        out_ += number("pnf", fontIndex(first)) + "\\pnindent0" + number("pnstart", p.numberStart);
        if (!p.numberBefore.empty()) {
            out_ += "{\\pntxtb ";
            writeText(p.numberBefore, firstCodePage);
            out_ += '}';
            unicodeSkip_ = skip;
        }
        if (!p.numberAfter.empty()) {
            out_ += "{\\pntxta ";
            writeText(p.numberAfter, firstCodePage);
            out_ += '}';
            unicodeSkip_ = skip;
        }
        out_ += '}';
        unicodeSkip_ = skip;
    }
    // Each run in a group of its own: its format ends with the group in every reader
    // (some word processors carry a format set after \plain back over earlier runs).
    const std::u32string& text = doc_.text();
    const int skip = unicodeSkip_;
    bool inRun = false;
    auto openRun = [&](const RichCharFormat& f) {
        if (inRun) {
            out_ += '}';
            unicodeSkip_ = skip;
        }
        out_ += '{' + charFormatWords(f);
        inRun = true;
    };
    int i = start;
    // Each run is a maximal stretch of one format, written in that format's code page.
    while (i < end) {
        const RichCharFormat& f = doc_.charFormat(i);
        int j = i + 1;
        while (j < end && doc_.charFormat(j) == f)
            ++j;
        openRun(f);
        const int cp = codePageOfCharset(f.charset);
        writeText(std::u32string_view(text).substr(size_t(i), size_t(j - i)), cp == 0 ? 936 : cp);
        i = j;
    }
    // The mark of the paragraph in its own format, as it was read; the last paragraph
    // (which has no mark) ends in the format of its last run.
    if (end < doc_.length()) {
        // The mark shares the last run's group when their formats are equal; otherwise it gets a
        // group in its own format.
        if (!inRun || !(doc_.charFormat(end) == doc_.charFormat(end - 1)))
            openRun(doc_.charFormat(end));
    } else if (!inRun) {
        // Even an empty last paragraph is written inside a run group.
        openRun(first);
    }
    // The last paragraph ends in \par too; readRtf removes a final mark that has no text after it.
    out_ += "\\par}\r\n";
    unicodeSkip_ = skip;
}

std::string RtfWriter::write()
{
    // The body goes into a side buffer before the header and tables are written, so any font or
    // colour added while writing it still appears in the tables.
    collectTables();
    std::string body;
    std::swap(out_, body);
    const std::vector<int> starts = doc_.paragraphStarts();
    const std::vector<int> numbers = richListNumbers(doc_);
    for (size_t p = 0; p < starts.size(); ++p) {
        const int start = starts[p];
        // A paragraph ends at its mark, one before the next paragraph's start; the last one ends
        // at the text's length.
        const int end = p + 1 < starts.size() ? starts[p + 1] - 1 : doc_.length();
        writeParagraph(int(p), start, end, numbers[p]);
    }
    std::swap(out_, body);

    // The header names code page 936 and font 0 as the default, matching the collection order and
    // the writer's fallback code page.
    out_ = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl";
    for (size_t i = 0; i < fonts_.size(); ++i) {
        out_ += "{" + number("f", int(i)) + "\\fnil" + number("fcharset", fonts_[i].second) + ' ';
        // The name in its own code page, as word processors write it (a symbol font's
        // name in the document's).
        const int cp = codePageOfCharset(fonts_[i].second) == kSymbolCodePage
                           ? 936
                           : codePageOfCharset(fonts_[i].second);
        for (char32_t c : richFromGbk(fonts_[i].first)) {
            std::string bytes;
            // Printable ASCII goes as it is, except ';' and the RTF specials, which would end the
            // name or the group.
            if (c >= 0x20 && c < 0x80 && c != U';' && c != U'\\' && c != U'{' && c != U'}') {
                out_ += char(c);
            } else if (c >= 0x80 && encodeCodePage(c, cp == 0 ? 936 : cp, bytes) &&
                       bytes.size() <= 2) {
                for (char b : bytes) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\'%02x", static_cast<unsigned char>(b));
                    out_ += hex;
                }
            } else if (c >= 0x20) {
                out_ += number("u", int16_t(char16_t(c > 0xFFFF ? U'?' : c))) + "?";
            }
        }
        out_ += ";}";
    }
    // The empty first entry is the automatic colour, index 0.
    out_ += "}\r\n{\\colortbl ;";
    for (Color c : colors_)
        out_ +=
            number("red", redOf(c)) + number("green", greenOf(c)) + number("blue", blueOf(c)) + ';';
    out_ += "}\r\n\\viewkind4\\uc1 ";
    out_ += body;
    out_ += "}\r\n";
    return out_;
}

} // namespace

RichDocument readRtf(std::string_view rtf)
{
    return RtfReader(rtf).read();
}

std::string writeRtf(const RichDocument& doc)
{
    return RtfWriter(doc).write();
}

// Anything not starting with "{\rtf" is read as plain text.
RichDocument loadRichText(std::string_view bytes)
{
    if (looksLikeRtf(bytes))
        return readRtf(bytes);
    return RichDocument::fromPlainText(bytes);
}

} // namespace platform
