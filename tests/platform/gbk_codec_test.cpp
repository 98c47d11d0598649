#include "platform/gbk_codec.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(GbkCodec, RoundTripsChineseText)
{
    EXPECT_EQ(utf8ToGbk("错误"), "\xB4\xED\xCE\xF3");
    EXPECT_EQ(gbkToUtf8("\xB4\xED\xCE\xF3"), "错误");
    EXPECT_EQ(gbkToUtf8(utf8ToGbk("第 3 页 共 12 页")), "第 3 页 共 12 页");
    EXPECT_EQ(utf8ToGbk("plain"), "plain");
}

TEST(GbkCodec, UnconvertibleInputBecomesQuestionMarks)
{
    EXPECT_EQ(utf8ToGbk("a\xF0\x9F\x98\x80"
                        "b"),
              "a?b"); // an emoji has no GBK form
    EXPECT_EQ(utf8ToGbk("a\xFF"
                        "b"),
              "a?b");                    // not UTF-8 at all
    EXPECT_EQ(gbkToUtf8("a\x81"), "a?"); // lead byte without its trail byte
}
