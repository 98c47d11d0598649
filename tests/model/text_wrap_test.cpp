/*
 * Tests breakLine, which cuts a line of GBK text into pieces no wider than a pixel width, using a
 * fixed measure so every expected cut can be worked out by hand. The last piece of each paragraph
 * ends with the "\x01" mark, and takeParagraphMark strips that mark again. A cut falls after the
 * last space that fits, or else before the first overflowing character, and never inside a
 * double-byte character. With WordBreak on, a cut may take a hyphen at a position from
 * wordBreakPositions, but only if the hyphen fits too.
 */
#include "engine/core/gbk_text.h"
#include "engine/model/text_wrap.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace nq;

namespace {

// 10 pixels a byte, 20 a double-byte character.
int fixedWidth(std::string_view text)
{
    int width = 0;
    // The loop steps by gbkCharLength, so each double-byte character is measured once, as 20; "A"
    // + zhong is 10 + 20 = 30.
    for (size_t i = 0; i < text.size(); i += gbkCharLength(text, i))
        width += int(gbkCharLength(text, i)) * 10;
    return width;
}

StringList wrap(std::string_view line, int width, bool wordBreak = false)
{
    StringList out;
    // Each call hands breakLine a fresh list, so no case sees the pieces of another.
    breakLine(line, width, wordBreak, fixedWidth, out);
    return out;
}

const std::string zhong = "\xD6\xD0"; // 中
const std::string wen = "\xCE\xC4";   // 文
const std::string zi = "\xD7\xD6";    // 字
const std::string computer =
    "\xCA\xCE\xCC\xCF\xDC\xDE\xD2\xC5\xD0"; // a Cyrillic word, code page 1251

} // namespace

TEST(TextWrap, BreaksLinesByTheRules)
{
    struct Case {
        const char* what;
        std::string line;
        int width;
        StringList expected;
    };
    // "ABCDEFGH" at 35: ABC is 30 and D would make 40, so the cut falls before D. In "mixed
    // bytes", AB is 20 and zhong would make 40, then zhong + C is 30. "two\n\nthree" shows that
    // the empty paragraph gives no piece at all.
    const Case cases[] = {
        {"fits", "abc", 35, {"abc\x01"}},
        {"empty", "", 35, {"\x01"}},
        {"one byte never breaks", "W", 5, {"W\x01"}},
        {"no spaces: before the overflowing byte", "ABCDEFGH", 35, {"ABC", "DEF", "GH\x01"}},
        {"after the last space that fits", "Hello world", 80, {"Hello", "world\x01"}},
        {"several spaces in turn", "Hi there you", 60, {"Hi", "there", "you\x01"}},
        {"double-byte overflow starts the next line",
         zhong + wen + zi,
         35,
         {zhong, wen, zi + "\x01"}},
        {"mixed bytes", "AB" + zhong + "CD", 35, {"AB", zhong + "C", "D\x01"}},
        {"a character wider than the object keeps its own line",
         zhong + zhong,
         15,
         {zhong, zhong + "\x01"}},
        {"line breaks end paragraphs",
         "one\r\ntwo\n\nthree",
         1000,
         {"one\x01", "two\x01", "three\x01"}},
        {"a trailing line break adds nothing", "a\r\n", 1000, {"a\x01"}},
        {"breaks and width together", "abcd efgh\r\nij", 60, {"abcd", "efgh\x01", "ij\x01"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrap(c.line, c.width), c.expected) << c.what;
}

TEST(TextWrap, NeverSplitsADoubleByteCharacterWhoseTrailByteOverflows)
{
    // The lead byte alone would fit (10 + 10 + 10 <= 35); the whole character does not.
    EXPECT_EQ(wrap("AB" + zi + "C", 35), (StringList{"AB", zi + "C\x01"}));
    // Whatever the width, the pieces put together give the line back, and every cut lies
    // between two characters.
    const std::string line = "x" + zhong + "yy" + wen + zi + "z" + zhong + wen;
    std::vector<size_t> boundaries;
    // Holds the offset of each character's first byte, so a cut at any other offset would split a
    // double-byte character.
    for (size_t i = 0; i < line.size(); i += gbkCharLength(line, i))
        boundaries.push_back(i);
    // The widths start below one double-byte character (20) and go up past several, so both the
    // lone-character rule and ordinary cuts are exercised.
    for (int width = 15; width <= 80; width += 5) {
        std::string joined;
        for (std::string piece : wrap(line, width)) {
            // The mark is stripped before joining because the source line has none, so the joined
            // text can be compared with it byte for byte.
            takeParagraphMark(piece);
            joined += piece;
            // Only inner cuts are checked; the end of the line is not in boundaries.
            if (joined.size() < line.size()) {
                EXPECT_NE(std::find(boundaries.begin(), boundaries.end(), joined.size()),
                          boundaries.end())
                    << "width " << width << " cuts at " << joined.size();
            }
        }
        EXPECT_EQ(joined, line) << "width " << width;
    }
}

TEST(TextWrap, WordBreakHyphenatesAtBreakPositions)
{
    EXPECT_EQ(wordBreakPositions(computer), (std::vector<int>{6}));
    EXPECT_TRUE(wordBreakPositions("ABCD").empty());
    EXPECT_TRUE(wordBreakPositions("XYZXYZ").empty());

    // 4 double-byte characters and one byte: 90 wide, overflowing at the fourth character.
    EXPECT_EQ(wrap(computer, 75, true),
              (StringList{computer.substr(0, 6) + "-", computer.substr(6) + "\x01"}));
    // The first three characters are 60 wide and the fourth would make 80 > 75, so the cut is at
    // byte 6. A hyphen makes 70, which fits 75 but not 65, so at 65 the cut stays at byte 6
    // without a hyphen.
    EXPECT_EQ(wrap(computer, 75, false),
              (StringList{computer.substr(0, 6), computer.substr(6) + "\x01"}));
    // The hyphen must fit as well; otherwise the line breaks as without WordBreak.
    EXPECT_EQ(wrap(computer, 65, true),
              (StringList{computer.substr(0, 6), computer.substr(6) + "\x01"}));
}

TEST(TextWrap, ParagraphMarkIsTakenOnlyAtTheEnd)
{
    std::string line = "abc\x01";
    EXPECT_TRUE(takeParagraphMark(line));
    EXPECT_EQ(line, "abc");
    // Only one mark is removed per call, so a second call finds none; an empty string also gives
    // false.
    EXPECT_FALSE(takeParagraphMark(line));
    std::string empty;
    EXPECT_FALSE(takeParagraphMark(empty));
}
