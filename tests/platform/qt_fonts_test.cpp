/*
 * Checks that font names a document may ask for, given in GBK, resolve to the families installed
 * with the tests under the fontconfig setup named by FONTCONFIG_FILE, both through
 * resolvedFontFamily and through a measuring canvas's fontFamilyInUse.
 */
#include "platform/gbk_codec.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_fonts.h"
#include "tests/platform/gui_application.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform;

TEST(Fonts, TemplateFamiliesResolveToInstalledFonts)
{
    ensureGuiApplication();
    ASSERT_NE(std::getenv("FONTCONFIG_FILE"), nullptr); // the shipped configuration is found
    struct Case {
        const char* name; // UTF-8
        const char* family;
    };
    const Case cases[] = {
        {"宋体", "WenQuanYi Micro Hei"},        {"SimSun", "WenQuanYi Micro Hei"},
        {"黑体", "WenQuanYi Micro Hei"},        {"SimHei", "WenQuanYi Micro Hei"},
        {"楷体_GB2312", "WenQuanYi Micro Hei"}, {"仿宋_GB2312", "WenQuanYi Micro Hei"},
        {"Arial", "Liberation Sans"},           {"Times New Roman", "Liberation Serif"},
    };
    // Names are written in UTF-8 here and converted to GBK before lookup; the UTF-8 name labels
    // any failing case.
    for (const Case& c : cases)
        EXPECT_EQ(resolvedFontFamily(utf8ToGbk(c.name)), c.family) << c.name;
}

TEST(Fonts, CanvasReportsTheFamilyInUse)
{
    ensureGuiApplication();
    auto canvas = QtCanvas::createMeasuring();
    canvas->setFont({utf8ToGbk("黑体"), -16});
    EXPECT_EQ(canvas->fontFamilyInUse(), "WenQuanYi Micro Hei");
    // Switching to a Latin family with bold changes the reported family too, so the canvas follows
    // each setFont call.
    canvas->setFont({"Arial", -16, fsBold});
    EXPECT_EQ(canvas->fontFamilyInUse(), "Liberation Sans");
}
