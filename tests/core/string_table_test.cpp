/*
 * Checks that text() gives each message as GBK bytes converted from its UTF-8 source, and
 * textUtf8() that source itself.
 */
#include "engine/core/string_table.h"
#include "platform/gbk_codec.h"

#include <gtest/gtest.h>

using namespace nq;

TEST(StringTable, TextsAreGbkOfTheirSource)
{
    EXPECT_EQ(text(TextId::UnsupportedTemplate), platform::utf8ToGbk("不支持的NQF格式"));
    EXPECT_EQ(text(TextId::ErrorCaption), "\xB4\xED\xCE\xF3"); // 错误
    EXPECT_STREQ(textUtf8(TextId::VirtualPrinter), "虚拟打印机");
    EXPECT_STREQ(textUtf8(TextId::BandNone), "无");
}
