/*
 * Converts between Unicode and GB18030 or Windows code page bytes through iconv, and holds the
 * RichDocument model. A document keeps its characters in text_ with a parallel vector of indices
 * into a deduplicated table of character formats, plus one paragraph format per paragraph. Insert
 * and remove keep these three in step, so paragraphCount() always equals the number of paragraph
 * marks plus one. List numbering is computed from the paragraph formats on demand.
 */
#include "platform/rich_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform {
namespace {

// One iconv direction between UTF-32LE and GB18030 (the superset of GBK).
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        // iconv_open reports failure as (iconv_t)-1, not a null handle.
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Bytes that cannot be converted become `unit` (one input unit of `step` bytes).
    std::string run(std::string_view in, size_t step, std::string_view unit)
    {
        std::string out;
        // Resets the conversion state, so text left from an earlier call on this thread-local
        // converter cannot carry into this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t left = in.size();
        char buffer[1024];
        while (left > 0) {
            char* dst = buffer;
            size_t room = sizeof buffer;
            const size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.append(buffer, size_t(dst - buffer));
            // E2BIG only means the 1024-byte buffer filled; the loop simply runs again. Any other
            // failure is an invalid or incomplete input unit: it is replaced by `unit`, skipped
            // and the state reset.
            if (r == size_t(-1) && errno != E2BIG) {
                out += unit;
                const size_t skip = std::min(step, left);
                src += skip;
                left -= skip;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

std::string formatKey(const RichCharFormat& f)
{
    std::string key = f.fontName;
    key += '\0';
    // Equal formats give equal keys: the name, a NUL so no name can run into the numbers, then the
    // raw bytes of the numeric fields.
    const int numbers[] = {f.charset,
                           f.size,
                           f.style,
                           int(f.color),
                           int(f.background),
                           int(f.script),
                           f.protectedText ? 1 : 0};
    key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    return key;
}

} // namespace

std::u32string richFromGbk(std::string_view gbk)
{
    bool ascii = true;
    // Pure ASCII maps one byte to one code point, so iconv is skipped.
    for (char c : gbk)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return std::u32string(gbk.begin(), gbk.end());
    // GBK's euro sign (the single byte 0x80) is no GB18030; it is given GB18030's form.
    std::string input;
    input.reserve(gbk.size());
    for (size_t i = 0; i < gbk.size();) {
        const auto b = static_cast<unsigned char>(gbk[i]);
        if (b < 0x80) {
            input += char(b);
            ++i;
        } else if (b == 0x80) {
            input += "\xA2\xE3";
            ++i;
        } else {
            // A lead byte followed by a digit starts a four-byte GB18030 sequence; otherwise two
            // bytes. Near the end of the input n is cut to what is left, and iconv then replaces
            // the truncated unit.
            const bool four = i + 3 < gbk.size() && gbk[i + 1] >= '0' && gbk[i + 1] <= '9';
            const size_t n = std::min(gbk.size() - i, size_t(four ? 4 : 2));
            input.append(gbk.substr(i, n));
            i += n;
        }
    }
    thread_local Iconv decoder("UTF-32LE", "GB18030");
    const char32_t question = U'?';
    const std::string bytes =
        decoder.run(input, 1, std::string_view(reinterpret_cast<const char*>(&question), 4));
    std::u32string out(bytes.size() / 4, U'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

std::string richToGbk(std::u32string_view text)
{
    bool ascii = true;
    for (char32_t c : text)
        ascii = ascii && c < 0x80;
    if (ascii)
        return std::string(text.begin(), text.end());
    thread_local Iconv encoder("GB18030", "UTF-32LE");
    return encoder.run(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * 4), 4, "?");
}

namespace {

const char* iconvName(int codePage)
{
    // Any code page not listed, including 0, falls back to CP1252.
    switch (codePage) {
    case 437:
        return "CP437";
    case 850:
        return "CP850";
    case 874:
        return "CP874";
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    case 1250:
        return "CP1250";
    case 1251:
        return "CP1251";
    case 1253:
        return "CP1253";
    case 1254:
        return "CP1254";
    case 1255:
        return "CP1255";
    case 1256:
        return "CP1256";
    case 1257:
        return "CP1257";
    case 1258:
        return "CP1258";
    case 1361:
        return "CP1361";
    case 10000:
        return "MACINTOSH";
    default:
        return "CP1252";
    }
}

Iconv& decoderFor(int codePage)
{
    // One converter per code page and thread, made on first use. If iconv_open throws, the entry
    // stays empty and the next call tries again.
    thread_local std::unordered_map<int, std::unique_ptr<Iconv>> decoders;
    std::unique_ptr<Iconv>& d = decoders[codePage];
    if (!d)
        d = std::make_unique<Iconv>("UTF-32LE", iconvName(codePage));
    return *d;
}

Iconv& encoderFor(int codePage)
{
    thread_local std::unordered_map<int, std::unique_ptr<Iconv>> encoders;
    std::unique_ptr<Iconv>& e = encoders[codePage];
    if (!e)
        e = std::make_unique<Iconv>(iconvName(codePage), "UTF-32LE");
    return *e;
}

} // namespace

std::u32string decodeCodePage(std::string_view bytes, int codePage)
{
    std::u32string out;
    if (codePage == kSymbolCodePage) {
        // The symbol fonts' own characters: their bullet is the one everyone knows.
        for (char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            // Example: byte 0x41 becomes U+F041, byte 0xB7 U+2022, byte 0x09 stays U+0009.
            out += b == 0xB7 ? U'\u2022' : b < 0x20 ? char32_t(b) : char32_t(0xF000 + b);
        }
        return out;
    }
    const char32_t question = U'?';
    const std::string utf32 = decoderFor(codePage).run(
        bytes, 1, std::string_view(reinterpret_cast<const char*>(&question), 4));
    out.resize(utf32.size() / 4);
    std::memcpy(out.data(), utf32.data(), out.size() * 4);
    return out;
}

bool encodeCodePage(char32_t c, int codePage, std::string& out)
{
    if (codePage == kSymbolCodePage) {
        if (c == U'\u2022') {
            out += char(0xB7);
            return true;
        }
        // The inverse of decodeCodePage for the symbol code page; characters from 0xF000 to 0xF01F
        // are not accepted.
        if (c >= 0xF020 && c <= 0xF0FF) {
            out += char(c - 0xF000);
            return true;
        }
        return false;
    }
    const std::string bytes = encoderFor(codePage).run(
        std::string_view(reinterpret_cast<const char*>(&c), 4), 4, std::string_view());
    // With an empty replacement unit a character the code page cannot hold yields no bytes; a lone
    // "?" for anything other than '?' is treated the same way.
    if (bytes.empty() || (bytes == "?" && c != U'?'))
        return false;
    out += bytes;
    return true;
}

RichDocument::RichDocument()
{
    // Format 0 is the default and the target of formatIndex once the table is full; an empty
    // document still has its one paragraph.
    formats_.push_back(RichCharFormat());
    formatIndex_.emplace(formatKey(formats_[0]), 0);
    paraFormats_.push_back(RichParaFormat());
}

uint16_t RichDocument::formatIndex(const RichCharFormat& format)
{
    const std::string key = formatKey(format);
    auto it = formatIndex_.find(key);
    if (it != formatIndex_.end())
        return it->second;
    // Beyond kMaxFormats distinct formats, new ones fall back to format 0 and are not stored.
    if (formats_.size() >= kMaxFormats)
        return 0;
    formats_.push_back(format);
    const auto index = uint16_t(formats_.size() - 1);
    formatIndex_.emplace(key, index);
    return index;
}

void RichDocument::clampRange(int& start, int& end) const
{
    start = std::clamp(start, 0, length());
    // A reversed range becomes empty: start 5, end 2 gives [5, 5).
    end = std::clamp(end, start, length());
}

const RichCharFormat& RichDocument::charFormat(int pos) const
{
    if (text_.empty())
        return formats_[defaultFormat_];
    // Past the end, the last character's format is returned.
    pos = std::clamp(pos, 0, length() - 1);
    return formats_[charFormat_[size_t(pos)]];
}

void RichDocument::setDefaultCharFormat(const RichCharFormat& format)
{
    defaultFormat_ = formatIndex(format);
}

const RichParaFormat& RichDocument::paraFormat(int paragraph) const
{
    paragraph = std::clamp(paragraph, 0, paragraphCount() - 1);
    return paraFormats_[size_t(paragraph)];
}

void RichDocument::setParaFormat(int paragraph, const RichParaFormat& format)
{
    if (paragraph >= 0 && paragraph < paragraphCount())
        paraFormats_[size_t(paragraph)] = format;
}

int RichDocument::paragraphOf(int pos) const
{
    pos = std::clamp(pos, 0, length());
    // Only marks before pos are counted. In "ab\rcd" pos 2 (the mark) is paragraph 0 and pos 3 is
    // paragraph 1.
    return int(std::count(text_.begin(), text_.begin() + pos, kParagraphMark));
}

std::vector<int> RichDocument::paragraphStarts() const
{
    std::vector<int> starts{0};
    for (size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == kParagraphMark)
            starts.push_back(int(i + 1));
    }
    return starts;
}

void RichDocument::append(std::u32string_view text, const RichCharFormat& format)
{
    insert(length(), text, format);
}

void RichDocument::insert(int pos, std::u32string_view text, const RichCharFormat& format)
{
    if (text.empty())
        return;
    pos = std::clamp(pos, 0, length());
    const uint16_t index = formatIndex(format);
    const int paragraph = paragraphOf(pos);
    const auto marks = std::count(text.begin(), text.end(), kParagraphMark);
    // Each mark inserted splits the paragraph at pos; the new paragraphs follow it and copy its
    // format.
    paraFormats_.insert(paraFormats_.begin() + paragraph + 1, size_t(marks),
                        paraFormats_[size_t(paragraph)]);
    text_.insert(size_t(pos), text);
    charFormat_.insert(charFormat_.begin() + pos, text.size(), index);
}

void RichDocument::replace(int start, int end, std::u32string_view text)
{
    clampRange(start, end);
    // The text typed over a selection takes the format of its first character; at the
    // end of the text the format of the last one.
    const RichCharFormat format = charFormat(start);
    remove(start, end);
    insert(start, text, format);
}

void RichDocument::remove(int start, int end)
{
    clampRange(start, end);
    if (start == end)
        return;
    if (start == 0 && end == length())
        defaultFormat_ = charFormat_[0];
    const int paragraph = paragraphOf(start);
    const auto marks = std::count(text_.begin() + start, text_.begin() + end, kParagraphMark);
    // The joined paragraph ends with the mark of the last paragraph involved and takes
    // its format, unless nothing of that paragraph is left: a cut to the end keeps the
    // format of the paragraph it cut.
    const bool atParagraphStart = start == 0 || text_[size_t(start - 1)] == kParagraphMark;
    // In "ab\rcd\ref", remove(1, 4) erases format 0 and the joined "ad" keeps paragraph 1's; in
    // "ab\rcd", remove(1, 5) reaches the end and erases format 1, so "a" keeps paragraph 0's.
    const int first = !atParagraphStart && end == length() ? paragraph + 1 : paragraph;
    paraFormats_.erase(paraFormats_.begin() + first, paraFormats_.begin() + first + marks);
    text_.erase(size_t(start), size_t(end - start));
    charFormat_.erase(charFormat_.begin() + start, charFormat_.begin() + end);
}

void RichDocument::clearProtection()
{
    changeCharFormat(0, length(), [](RichCharFormat& f) { f.protectedText = false; });
}

std::string RichDocument::plainText() const
{
    std::u32string text;
    text.reserve(text_.size() + 16);
    for (char32_t c : text_) {
        if (c == kParagraphMark || c == kLineBreak)
            text += U"\r\n";
        else
            text += c;
    }
    return richToGbk(text);
}

RichDocument RichDocument::fromPlainText(std::string_view text, const RichCharFormat& format)
{
    std::u32string chars = richFromGbk(text);
    std::u32string normal;
    normal.reserve(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) {
        // CR LF counts once: the CR is skipped and the LF becomes the mark. A lone CR is the mark
        // itself.
        if (chars[i] == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n')
            ++i;
        const char32_t c = chars[i] == U'\n' ? kParagraphMark : chars[i];
        // Control characters other than tabs and breaks are nothing to show.
        if (c >= 0x20 || c == U'\t' || c == kLineBreak || c == kParagraphMark)
            normal += c;
    }
    RichDocument doc;
    // Set so that the format holds even when the text is empty.
    doc.setDefaultCharFormat(format);
    doc.append(normal, format);
    return doc;
}

bool operator==(const RichDocument& a, const RichDocument& b)
{
    if (a.text_ != b.text_ || a.paraFormats_ != b.paraFormats_)
        return false;
    for (size_t i = 0; i < a.text_.size(); ++i) {
        // Format indices differ between documents, so the formats themselves are compared.
        if (a.formats_[a.charFormat_[i]] != b.formats_[b.charFormat_[i]])
            return false;
    }
    return true;
}

namespace {

std::string romanOf(int value)
{
    static const std::pair<int, const char*> parts[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    std::string s;
    // Example: 1994 takes m, cm, xc, iv, giving "mcmxciv"; values outside 1 to 3999 are clamped
    // first.
    value = std::clamp(value, 1, 3999);
    for (const auto& [n, text] : parts) {
        while (value >= n) {
            s += text;
            value -= n;
        }
    }
    return s;
}

} // namespace

std::u32string richNumberText(const RichParaFormat& p, int value)
{
    std::string n;
    switch (p.numbering) {
    case RichNumbering::None:
        return {};
    case RichNumbering::Bullet:
        // A bullet shows numberBefore alone, without numberAfter.
        return p.numberBefore.empty() ? std::u32string(U"\u2022") : p.numberBefore;
    case RichNumbering::Arabic:
        n = std::to_string(value);
        break;
    case RichNumbering::LowerLetter:
    case RichNumbering::UpperLetter: {
        value = std::max(value, 1);
        // Counts without a zero digit: 1 is "a", 26 "z", and 27 goes 26 → 'a', then 0 → 'a',
        // giving "aa".
        while (value > 0) {
            --value;
            n.insert(n.begin(), char('a' + value % 26));
            value /= 26;
        }
        break;
    }
    case RichNumbering::LowerRoman:
    case RichNumbering::UpperRoman:
        n = romanOf(value);
        break;
    }
    if (p.numbering == RichNumbering::UpperLetter || p.numbering == RichNumbering::UpperRoman)
        std::transform(n.begin(), n.end(), n.begin(), [](char c) { return char(c - 32); });
    return p.numberBefore + std::u32string(n.begin(), n.end()) + p.numberAfter;
}

std::vector<int> richListNumbers(const RichDocument& doc)
{
    std::vector<int> numbers(size_t(doc.paragraphCount()), 0);
    for (int i = 0; i < doc.paragraphCount(); ++i) {
        const RichParaFormat& p = doc.paraFormat(i);
        if (p.numbering == RichNumbering::None || p.numbering == RichNumbering::Bullet)
            continue;
        // Only the previous paragraph's numbering kind decides; a bullet or plain paragraph
        // between ends the run. Arabic with start 3 on three paragraphs gives 3, 4, 5.
        const bool continues = i > 0 && doc.paraFormat(i - 1).numbering == p.numbering;
        numbers[size_t(i)] = continues ? numbers[size_t(i - 1)] + 1 : p.numberStart;
    }
    return numbers;
}

} // namespace platform
