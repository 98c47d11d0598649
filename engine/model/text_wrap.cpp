/*
 * Breaks one GBK line into pieces that fit a width measured by a caller's function and appends
 * them to a StringList. breakLine takes a shortcut for lines that already fit. Otherwise
 * LineBreaker walks the line by characters, using 1-based byte positions, with start_ as the first
 * byte of the current piece and brk_ as the last space or hyphenation cut. breakAt emits a piece
 * whenever a character overflows, and with wordBreak it tries the cuts from wordBreakPositions.
 * Each paragraph's last piece ends with kParagraphMark, which takeParagraphMark strips again.
 */
#include "engine/model/text_wrap.h"

#include <algorithm>

namespace nq {
namespace {

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

bool isVowel(unsigned char c)
{
    static constexpr unsigned char kVowels[] = {0xA8, 0xC0, 0xC5, 0xC8, 0xCE,
                                                0xD3, 0xDB, 0xDD, 0xDE, 0xDF};
    // The table is tested byte by byte, so a byte of a two-byte character is tested like any
    // other.
    return std::find(std::begin(kVowels), std::end(kVowels), c) != std::end(kVowels);
}

bool isSign(unsigned char c)
{
    return c == 0xDA || c == 0xDC;
}

bool endsWord(char c)
{
    // A word searched for hyphenation ends at the first of these bytes.
    return c == ' ' || c == ',' || c == '-' || c == '.';
}

// One line being broken, with 1-based byte positions as the rules count them.
class LineBreaker {
public:
    LineBreaker(std::string_view line, int width, bool wordBreak,
                const TextWidthFunction& textWidth, StringList& out)
        : line_(line), width_(width), wordBreak_(wordBreak), textWidth_(textWidth), out_(out),
          charStart_(line.size() + 2, true)
    {
        // A two-byte character at 0-based i has its trail byte at 1-based i + 2, which is marked
        // as no character start. The size + 2 slots cover every 1-based position.
        for (size_t i = 0; i < line.size();) {
            const size_t n = gbkCharLength(line, i);
            if (n == 2)
                charStart_[i + 2] = false; // the trail byte, 1-based i + 2
            i += n;
        }
    }

    void run();

private:
    int length() const { return int(line_.size()); }
    char at(int p) const { return line_[size_t(p - 1)]; }
    std::string bytes(int from, int to) const
    {
        if (to < from)
            return {};
        return std::string(line_.substr(size_t(from - 1), size_t(to - from + 1)));
    }
    int charLength(int p) const { return int(gbkCharLength(line_, size_t(p - 1))); }
    // A cut after byte p leaves whole characters on both sides.
    bool cutsBetweenCharacters(int p) const { return p >= length() || charStart_[size_t(p + 1)]; }

    // The line overflows at the character starting at byte a.
    void breakAt(int a);

    std::string_view line_;
    int width_;
    bool wordBreak_;
    const TextWidthFunction& textWidth_;
    StringList& out_;
    std::vector<bool> charStart_; // by 1-based position
    int start_ = 1;
    int brk_ = 1;
};

void LineBreaker::run()
{
    // The starting size tells, at the end, whether this line produced any piece.
    const size_t before = out_.size();
    int a = 1;
    while (a <= length()) {
        // A run of line breaks closes the piece with one mark, so "a\n\nb" gives "a¶" then "b¶"
        // and no empty piece.
        if (isLineBreak(at(a))) {
            out_.push_back(bytes(start_, a - 1) + kParagraphMark);
            while (a < length() && isLineBreak(at(a)))
                ++a;
            start_ = brk_ = a;
            // When the run reaches the last byte, the line ends there. "ab\n" gives only "ab¶".
            if (isLineBreak(at(a)))
                return; // the line ended with line breaks
            continue;
        }
        const int n = charLength(a);
        // Spaces never cause a break; the width is measured from start_ through the whole current
        // character.
        if (at(a) != ' ' && textWidth_(bytes(start_, a + n - 1)) > width_)
            breakAt(a);
        if (at(a) == ' ')
            brk_ = a;
        a += n;
    }
    // When nothing is left after the last break, the final piece is closed with a mark instead.
    if (a != start_)
        out_.push_back(bytes(start_, a - 1) + kParagraphMark);
    else if (out_.size() > before && !out_.back().ends_with(kParagraphMark))
        out_.back() += kParagraphMark; // the last piece was broken off and ends the paragraph
}

void LineBreaker::breakAt(int a)
{
    // With wordBreak, the scan runs to the end of the current word. Cuts that would split a
    // two-byte character are skipped, and the last cut whose piece plus "-" still fits is kept;
    // the loop stops at the first that overflows.
    bool hyphen = false;
    if (wordBreak_) {
        int j = a;
        while (j <= length() && !endsWord(at(j)))
            ++j;
        const std::string upper = upperCase(line_);
        for (int p : wordBreakPositions(
                 std::string_view(upper).substr(size_t(brk_), size_t(j - 1 - brk_)))) {
            const int cut = brk_ + p;
            if (!cutsBetweenCharacters(cut))
                continue;
            if (textWidth_(bytes(start_, cut) + "-") > width_)
                break;
            hyphen = true;
            brk_ = cut;
        }
    }
    // The branches are tried in order: a hyphen cut, the last space (which is dropped), the
    // overflowing character starting the next line, and a lone character wider than the width.
    if (hyphen) {
        out_.push_back(bytes(start_, brk_) + "-");
        start_ = brk_ + 1;
    } else if (brk_ != start_ && at(brk_) == ' ') {
        out_.push_back(bytes(start_, brk_ - 1));
        start_ = brk_ + 1;
    } else if (a > start_) {
        // No space to break at: the overflowing character starts the next line.
        out_.push_back(bytes(start_, a - 1));
        start_ = a;
    } else {
        // A character wider than the object keeps a line to itself.
        const int end = a + charLength(a) - 1;
        out_.push_back(bytes(start_, end));
        start_ = end + 1;
    }
    // The next break search starts inside the new piece.
    brk_ = start_;
}

} // namespace

void breakLine(std::string_view line, int width, bool wordBreak, const TextWidthFunction& textWidth,
               StringList& out)
{
    const bool hasLineBreak = std::any_of(line.begin(), line.end(), isLineBreak);
    // The shortcut applies to a line with no breaks that is a single byte or fits; an empty line
    // gives just the mark.
    if (!hasLineBreak && (line.size() <= 1 || textWidth(line) <= width)) {
        out.push_back(std::string(line) + kParagraphMark);
        return;
    }
    LineBreaker(line, width, wordBreak, textWidth, out).run();
}

std::vector<int> wordBreakPositions(std::string_view word)
{
    std::vector<int> positions;
    const std::string upper = upperCase(word);
    const int length = int(upper.size());
    // Words of 4 bytes or fewer get no cuts. Otherwise i runs from 2 to length - 2, for example 2
    // and 3 for a 5-byte word, and each rule reads bytes i, i + 1 and i + 2.
    if (length <= 4)
        return positions;
    auto byteAt = [&](int p) { return static_cast<unsigned char>(upper[size_t(p - 1)]); };
    for (int i = 2; i <= length - 2; ++i) {
        const unsigned char c = byteAt(i);
        const unsigned char next = byteAt(i + 1);
        const unsigned char afterNext = byteAt(i + 2);
        if ((isVowel(c) && (isVowel(next) || isVowel(afterNext))) ||
            (!isVowel(c) && !isVowel(next) && !isSign(next) && isVowel(afterNext)))
            positions.push_back(i);
    }
    return positions;
}

bool takeParagraphMark(std::string& line)
{
    // Gives false and leaves the line unchanged when it is empty or has no trailing mark.
    if (line.empty() || line.back() != kParagraphMark)
        return false;
    line.pop_back();
    return true;
}

} // namespace nq
