/*
 * Checks the GBK text helpers: case changes and case-insensitive compares touch ASCII letters only
 * and leave both bytes of a double-byte character alone, while splitting and joining follow the
 * rules of a text list.
 */
#include "engine/core/gbk_text.h"
#include "platform/gbk_codec.h"

#include <gtest/gtest.h>

using namespace nq;

TEST(GbkText, UpperCaseLeavesDoubleByteCharactersAlone)
{
    // Double-byte characters whose trail bytes are the letters 'a' and 'z'.
    std::string text = "ab\xB0\x61z\x81\x7A";
    EXPECT_EQ(upperCase(text), "AB\xB0\x61Z\x81\x7A");
    EXPECT_EQ(lowerCase("AB\xB0\x41"), "ab\xB0\x41");
    std::string chinese = platform::utf8ToGbk("单价price");
    EXPECT_EQ(upperCase(chinese), platform::utf8ToGbk("单价PRICE"));
}

TEST(GbkText, CompareTextIgnoresAsciiCaseOnly)
{
    EXPECT_TRUE(sameText("Memo1", "MEMO1"));
    EXPECT_FALSE(sameText("\xB0\x61", "\xB0\x41")); // trail bytes differ: different characters
    EXPECT_LT(compareText("abc", "ABD"), 0);
    EXPECT_GT(compareText("abcd", "ABC"), 0);
    EXPECT_EQ(compareText("", ""), 0);
}

TEST(GbkText, LinesSplitAndJoinLikeATextList)
{
    EXPECT_EQ(splitLines("a\r\nb\nc\rd"), (StringList{"a", "b", "c", "d"}));
    // A trailing line break adds no empty last line, but an empty line between two breaks is kept.
    EXPECT_EQ(splitLines("a\r\n"), (StringList{"a"}));
    EXPECT_EQ(splitLines("a\r\n\r\nb"), (StringList{"a", "", "b"}));
    EXPECT_TRUE(splitLines("").empty());
    // joinLines ends every line with CRLF, the last one included.
    EXPECT_EQ(joinLines({"a", "b"}), "a\r\nb\r\n");
    EXPECT_EQ(trimmed("  x y \t"), "x y");
}
