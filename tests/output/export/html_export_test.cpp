// The web page: self-contained UTF-8, pages laid out as printed or one table of the
// report's grid, every text escaped, fonts as CSS families.

#include "engine/output/export/html_export.h"
#include "export_fixture.h"

using namespace nq;
using namespace exporttest;

namespace {

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

using HtmlExportTest = ExportTest;

TEST_F(HtmlExportTest, PagesLaidOutAsPrintedWithTextEscaped)
{
    report.Title = platform::utf8ToGbk("调拨 <单>");
    addListPage({{"001", "<b>&amp;</b>", "1,234.50"}});
    addListPage({{"002", "螺丝", "-56.00"}});
    addObjects(
        {{40, 40, 200, 18, "marked", nqtaLeft, nqftNone, fsItalic, 0x0000FFFF},
         {40, 80, 200, 30, "underlined twice", nqtaCenter, nqftBottom, 0, clNone, psDouble}});
    ASSERT_TRUE(exportTo("list.html"));
    const std::string html = readFile(place / "list.html");
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>")) << html.substr(0, 200);
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("<title>调拨 &lt;单&gt;</title>"), std::string::npos);
    EXPECT_EQ(count(html, "<div class=\"page\""), 3u);
    EXPECT_NE(html.find("&lt;b&gt;&amp;amp;&lt;/b&gt;</div>"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_NE(html.find(">螺丝</div>"), std::string::npos);
    // The amount keeps its right alignment inside its box; frames are borders.
    EXPECT_NE(html.find("text-align:right;"), std::string::npos);
    EXPECT_NE(html.find("border-left:"), std::string::npos);
    // A double frame line is drawn three lines of its width thick (one width is a unit).
    EXPECT_NE(html.find("border-bottom:3.1px double #000000"), std::string::npos);
    // A fill is a box of its own behind the text; the font's style goes with the text.
    EXPECT_NE(html.find(";background:#ffff00\"></div>"), std::string::npos) << html;
    const size_t marked = html.find(">marked</div>");
    ASSERT_NE(marked, std::string::npos);
    EXPECT_NE(html.substr(html.rfind("<div", marked), marked).find("font-style:italic"),
              std::string::npos);
    EXPECT_TRUE(html.ends_with("</body>\n</html>\n"));
}

TEST_F(HtmlExportTest, TableModeIsOneGridWithSpans)
{
    addListPage({{"001", "a", "1.00"}});
    addListPage({{"002", "b", "2.00"}}, "3.00");
    ASSERT_TRUE(exportTo("list.htm", {.HtmlTable = true}));
    const std::string html = readFile(place / "list.htm");
    EXPECT_EQ(count(html, "<table"), 1u);
    EXPECT_EQ(count(html, "<col "), 3u);
    EXPECT_EQ(count(html, "<tr class=\"break\">"), 1u);
    EXPECT_EQ(count(html, "colspan=\"3\" style"), 2u); // the titles
    EXPECT_EQ(count(html, "colspan=\"2\" style"), 1u); // the total's caption
    EXPECT_NE(html.find(">002</td>"), std::string::npos);
    EXPECT_TRUE(html.ends_with("</table>\n</body>\n</html>\n"));
}

TEST(HtmlFonts, FamiliesWithFallbacks)
{
    EXPECT_EQ(cssFontFamily("Arial"), "'Arial','Liberation Sans',Arial,sans-serif");
    EXPECT_EQ(cssFontFamily(platform::utf8ToGbk("宋体")),
              "'宋体',SimSun,'WenQuanYi Micro Hei',serif");
    EXPECT_EQ(cssFontFamily("Odd'<Font>"), "'OddFont','WenQuanYi Micro Hei',sans-serif");
}

TEST(HtmlFonts, SvgFontFamiliesTakeTheSameFallbacks)
{
    struct Case {
        const char* svg;
        const char* expected;
    };
    const Case cases[] = {
        {"<g font-family=\"宋体\" font-size=\"12\"><text font-family=\"Arial\">1</text></g>",
         "<g font-family=\"'宋体',SimSun,'WenQuanYi Micro Hei',serif\" font-size=\"12\"><text "
         "font-family=\"'Arial','Liberation Sans',Arial,sans-serif\">1</text></g>"},
        // Entities of the name are read, and only & written back as one.
        {"<text font-family=\"A&amp;B&apos;s\"/>",
         "<text font-family=\"'A&amp;Bs','WenQuanYi Micro Hei',sans-serif\"/>"},
        {"<text x=\"1\">font-family=</text>", "<text x=\"1\">font-family=</text>"},
        {"<text font-family=\"cut", "<text font-family=\"cut"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(svgWithFontFallbacks(c.svg), c.expected) << c.svg;
}
