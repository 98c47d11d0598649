/*
 * Tests the RTF writer and reader, and the choice between rich and plain text for object content.
 * documents() builds RichDocuments directly, so round trips through writeRtf and readRtf compare
 * against formats set by hand. Sample files from the fuzz seed directory check what the reader
 * makes of files in several word processors' styles. The reader is also fed broken, unusual and
 * deeply nested input, where it must still return the text it could read. Documents hold UTF-32
 * characters, while font names and plain text files use GBK bytes.
 */
#include "platform/canvas.h"
#include "platform/gbk_codec.h"
#include "platform/rich_text_rtf.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace platform;

namespace {

// The small files in the styles word processors write also seed the reader's fuzzing.
std::string sample(const std::string& name)
{
    // Opened in binary so the samples reach the reader exactly as stored; a missing file reads as
    // empty and fails the check below.
    std::ifstream in(std::string(NQ_SOURCE_DIR) + "/fuzz/seeds/fuzz_rtf/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    EXPECT_FALSE(s.str().empty()) << name;
    return s.str();
}

std::u32string paragraphText(const RichDocument& doc, int paragraph)
{
    const std::vector<int> starts = doc.paragraphStarts();
    const int start = starts[size_t(paragraph)];
    // A paragraph ends one before the next one's start, which leaves out its mark; the last
    // paragraph runs to the document's length.
    const int end =
        size_t(paragraph) + 1 < starts.size() ? starts[size_t(paragraph) + 1] - 1 : doc.length();
    return doc.text().substr(size_t(start), size_t(end - start));
}

int find(const RichDocument& doc, std::u32string_view what)
{
    const size_t at = doc.text().find(what);
    EXPECT_NE(at, std::u32string::npos) << richToGbk(what);
    // A miss records a failure and returns 0, so the caller's charFormat lookup still gets a valid
    // position.
    return at == std::u32string::npos ? 0 : int(at);
}

// The font name as GBK bytes, the form fontName holds.
const std::string kSong = utf8ToGbk("宋体");

// Documents covering what templates hold, built without the reader.
std::vector<std::pair<std::string, RichDocument>> documents()
{
    std::vector<std::pair<std::string, RichDocument>> docs;
    // The empty document must survive a round trip too.
    docs.emplace_back("empty", RichDocument());

    RichDocument mixed;
    RichCharFormat song;
    song.fontName = kSong;
    song.charset = 134;
    song.size = 24;
    mixed.append(U"调拨单 No.", song);
    RichCharFormat red = song;
    red.color = rgb(255, 0, 0);
    // Every style flag at once, in red, over text shaped like a field reference with quotes and
    // brackets.
    red.style = fsBold | fsItalic | fsUnderline | fsStrikeOut;
    mixed.append(U"[Table1.\"QTY\"]", red);
    RichCharFormat marked;
    marked.background = rgb(255, 255, 0);
    marked.script = RichScript::Super;
    // One character carries a background, superscript and protection together.
    marked.protectedText = true;
    mixed.append(U"2", marked);
    RichCharFormat sub;
    sub.script = RichScript::Sub;
    sub.background = clBlack;
    sub.size = 15;
    // Tab, vertical tab, braces and backslash all have a meaning in RTF syntax, so the writer must
    // escape them; the size 15 is odd.
    mixed.append(U"x\ty\vz {a}\\b", sub);
    mixed.append(U"\r", song);
    // Characters outside ASCII, one of them beyond 16 bits, in the default format.
    mixed.append(U"€ ü \U0001F600 ① 中", RichCharFormat());
    docs.emplace_back("formats and characters", mixed);

    RichDocument paras;
    paras.append(U"centred\rright\rjustified\r\rlast", RichCharFormat());
    RichParaFormat p;
    p.align = RichAlign::Center;
    p.spaceBefore = 120;
    p.spaceAfter = 60;
    paras.setParaFormat(0, p);
    p = RichParaFormat();
    p.align = RichAlign::Right;
    p.leftIndent = 720;
    p.rightIndent = 360;
    p.firstIndent = -360;
    p.lineSpacing = 360;
    p.lineMultiple = true;
    paras.setParaFormat(1, p);
    p = RichParaFormat();
    p.align = RichAlign::Justify;
    // A negative line spacing together with one tab stop of each kind.
    p.lineSpacing = -300;
    p.tabs = {{720, RichTabKind::Left},
              {2000, RichTabKind::Center},
              {4000, RichTabKind::Right},
              {5000, RichTabKind::Decimal}};
    paras.setParaFormat(2, p);
    docs.emplace_back("paragraphs", paras);

    RichDocument lists;
    // Two bullet paragraphs, two numbered from 7 in parentheses, one upper roman, one lower letter
    // from 3, a plain paragraph and an empty last one.
    lists.append(U"dot\rdot\rone\rtwo\rroman\rletter\rplain\r", RichCharFormat());
    RichParaFormat bullet;
    bullet.numbering = RichNumbering::Bullet;
    bullet.numberBefore = U"\u2022";
    bullet.leftIndent = 720;
    bullet.firstIndent = -360;
    lists.setParaFormat(0, bullet);
    lists.setParaFormat(1, bullet);
    RichParaFormat numbered;
    numbered.numbering = RichNumbering::Arabic;
    numbered.numberStart = 7;
    numbered.numberBefore = U"(";
    numbered.numberAfter = U")";
    lists.setParaFormat(2, numbered);
    lists.setParaFormat(3, numbered);
    RichParaFormat roman;
    roman.numbering = RichNumbering::UpperRoman;
    roman.numberAfter = U".";
    lists.setParaFormat(4, roman);
    RichParaFormat letter;
    letter.numbering = RichNumbering::LowerLetter;
    letter.numberStart = 3;
    lists.setParaFormat(5, letter);
    docs.emplace_back("lists", lists);

    // A symbol font holds both its own glyphs (U+F0xx) and plain characters typed in it.
    RichDocument symbols;
    RichCharFormat symbol;
    // The name mixes Latin, Chinese and a U+F0xx character, passed through richToGbk like the
    // other names.
    symbol.fontName = richToGbk(U"Symbol 符号\uF061");
    symbol.charset = 2;
    symbols.append(U"a\{}!\uF061\uF05C\u2022", symbol);
    docs.emplace_back("symbol font", symbols);
    return docs;
}

} // namespace

TEST(RtfRoundTrip, WrittenDocumentsReadBackTheSame)
{
    // Each document is written, checked for the RTF opening, read back and compared as text and as
    // a whole; the RTF is printed when they differ.
    for (const auto& [name, doc] : documents()) {
        const std::string rtf = writeRtf(doc);
        EXPECT_TRUE(looksLikeRtf(rtf)) << name;
        const RichDocument back = readRtf(rtf);
        EXPECT_EQ(back.text(), doc.text()) << name;
        EXPECT_TRUE(back == doc) << name << "\n" << rtf;
        // Written again, the same bytes: nothing drifts from one save to the next.
        EXPECT_EQ(writeRtf(back), rtf) << name;
    }
}

TEST(RtfRoundTrip, EachRunKeepsItsFormatInsideItsOwnGroup)
{
    // Some word processors let a format given after \plain reach back over earlier runs:
    // read without \plain at all, the written documents still come back whole.
    for (const auto& [name, doc] : documents()) {
        std::string rtf = writeRtf(doc);
        // find restarts from the beginning after each erase, so every \plain goes until none is
        // left.
        for (size_t at = rtf.find("\\plain"); at != std::string::npos; at = rtf.find("\\plain"))
            rtf.erase(at, 6);
        EXPECT_TRUE(readRtf(rtf) == doc) << name << "\n" << rtf;
    }
}

TEST(RtfRoundTrip, WrittenTextIsSevenBitWithFallbacksForOlderReaders)
{
    RichDocument doc;
    RichCharFormat song;
    song.fontName = kSong;
    song.charset = 134;
    doc.append(U"中€", song);
    const std::string rtf = writeRtf(doc);
    // Every byte must be below 0x80, so non-ASCII text and names appear only as escapes.
    for (char c : rtf)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    // The font name in its own code page; the text by number with its GBK bytes after.
    EXPECT_NE(rtf.find("\\fcharset134 \\'cb\\'ce\\'cc\\'e5;"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\uc2\\u20013\\'d6\\'d0"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\u8364\\'80"), std::string::npos) << rtf; // the euro sign in GBK
}

TEST(RtfReader, WordPadFile)
{
    const RichDocument doc = readRtf(sample("wordpad.rtf"));
    // On a wrong count the whole text is printed in GBK to show where the paragraphs split.
    ASSERT_EQ(doc.paragraphCount(), 8) << richToGbk(doc.text());
    EXPECT_EQ(paragraphText(doc, 0), U"调拨单");
    EXPECT_EQ(paragraphText(doc, 1), U"红色 blue italic");
    EXPECT_EQ(paragraphText(doc, 2), U"第一项");
    EXPECT_EQ(paragraphText(doc, 3), U"第二项");
    EXPECT_EQ(paragraphText(doc, 4), U"underlined x2 H2O");
    EXPECT_EQ(paragraphText(doc, 5), U"one");
    EXPECT_EQ(paragraphText(doc, 6), U"two\vstill two");
    EXPECT_EQ(paragraphText(doc, 7), U"fixed gone");

    const RichCharFormat& title = doc.charFormat(0);
    EXPECT_EQ(title.fontName, kSong);
    EXPECT_EQ(title.charset, 134);
    EXPECT_EQ(title.size, 32);
    EXPECT_EQ(title.style, fsBold);
    EXPECT_EQ(doc.paraFormat(0).align, RichAlign::Center);

    EXPECT_EQ(doc.charFormat(find(doc, U"红色")).color, rgb(255, 0, 0));
    const RichCharFormat& blue = doc.charFormat(find(doc, U"blue"));
    EXPECT_EQ(blue.color, rgb(0, 0, 255));
    EXPECT_EQ(blue.style, fsItalic);
    EXPECT_EQ(blue.fontName, "Arial");

    for (int p : {2, 3}) {
        EXPECT_EQ(doc.paraFormat(p).numbering, RichNumbering::Bullet) << p;
        EXPECT_EQ(doc.paraFormat(p).numberBefore, U"\u2022") << p;
        EXPECT_EQ(doc.paraFormat(p).leftIndent, 720) << p;
        // The bullet items hang: the first indent is the left indent negated, -720 against 720.
        EXPECT_EQ(doc.paraFormat(p).firstIndent, -720) << p;
    }
    const RichParaFormat& spaced = doc.paraFormat(4);
    EXPECT_EQ(spaced.spaceAfter, 200);
    EXPECT_EQ(spaced.lineSpacing, 276);
    EXPECT_TRUE(spaced.lineMultiple);
    EXPECT_EQ(spaced.numbering, RichNumbering::None);
    EXPECT_EQ(doc.charFormat(find(doc, U"underlined")).style, fsUnderline);
    // find gives the start of "x2", so +1 is the superscript "2"; in "H2O", +1 is the subscript
    // "2" and +2 is the "O", back at normal.
    EXPECT_EQ(doc.charFormat(find(doc, U"x2") + 1).script, RichScript::Super);
    EXPECT_EQ(doc.charFormat(find(doc, U"H2O") + 1).script, RichScript::Sub);
    EXPECT_EQ(doc.charFormat(find(doc, U"H2O") + 2).script, RichScript::Normal);

    for (int p : {5, 6}) {
        EXPECT_EQ(doc.paraFormat(p).numbering, RichNumbering::Arabic) << p;
        EXPECT_EQ(doc.paraFormat(p).numberAfter, U".") << p;
        ASSERT_EQ(doc.paraFormat(p).tabs.size(), 1u);
        EXPECT_EQ(doc.paraFormat(p).tabs[0].position, 720);
    }
    // richListNumbers gives each paragraph's list number; paragraph 6 is the second Arabic item,
    // so 2.
    EXPECT_EQ(richListNumbers(doc)[6], 2);
    EXPECT_TRUE(doc.charFormat(find(doc, U"fixed")).protectedText);
    // Protection ends between "fixed" and "gone", and "gone" carries strike-out instead.
    EXPECT_FALSE(doc.charFormat(find(doc, U"gone")).protectedText);
    EXPECT_EQ(doc.charFormat(find(doc, U"gone")).style, fsStrikeOut);
}

TEST(RtfReader, WordFile)
{
    const RichDocument doc = readRtf(sample("word.rtf"));
    ASSERT_EQ(doc.paragraphCount(), 4) << richToGbk(doc.text());
    // Style sheet, lists, theme data and the field's instruction are not text.
    EXPECT_EQ(paragraphText(doc, 0), U"调拨单");
    EXPECT_EQ(paragraphText(doc, 1), U"Item 一");
    EXPECT_EQ(paragraphText(doc, 2), U"First");
    EXPECT_EQ(paragraphText(doc, 3), U"Total\t12.50 € 1");

    const RichCharFormat& title = doc.charFormat(0);
    EXPECT_EQ(title.fontName, kSong);
    EXPECT_EQ(title.size, 32);
    EXPECT_EQ(title.style, fsBold);
    EXPECT_EQ(title.color, rgb(255, 0, 0));
    EXPECT_EQ(doc.paraFormat(0).align, RichAlign::Center);

    // Double-byte text written under the Latin font is shown in the double-byte font.
    EXPECT_EQ(doc.charFormat(find(doc, U"Item")).fontName, "Calibri");
    EXPECT_EQ(doc.charFormat(find(doc, U"一")).fontName, kSong);

    // List paragraphs: what a reader without lists shows gives the numbering.
    EXPECT_EQ(doc.paraFormat(1).numbering, RichNumbering::Bullet);
    EXPECT_EQ(doc.paraFormat(1).leftIndent, 420);
    // Word's bullet paragraph has a left indent of 420 and a first indent of -420.
    EXPECT_EQ(doc.paraFormat(1).firstIndent, -420);
    EXPECT_EQ(doc.paraFormat(1).align, RichAlign::Justify);
    EXPECT_EQ(doc.paraFormat(2).numbering, RichNumbering::Arabic);
    EXPECT_EQ(doc.paraFormat(2).numberStart, 1);
    EXPECT_EQ(doc.paraFormat(2).numberAfter, U".");
    EXPECT_EQ(doc.charFormat(find(doc, U"First")).style, fsItalic);
    EXPECT_EQ(doc.charFormat(find(doc, U"First")).color, rgb(0, 0, 255));

    const RichParaFormat& total = doc.paraFormat(3);
    EXPECT_EQ(total.numbering, RichNumbering::None);
    EXPECT_EQ(total.spaceBefore, 120);
    EXPECT_EQ(total.spaceAfter, 60);
    ASSERT_EQ(total.tabs.size(), 1u);
    // One right tab stop at 4200.
    EXPECT_EQ(total.tabs[0].position, 4200);
    EXPECT_EQ(total.tabs[0].kind, RichTabKind::Right);
    EXPECT_EQ(doc.charFormat(find(doc, U"Total")).size, 24);
}

TEST(RtfReader, LibreOfficeFile)
{
    const RichDocument doc = readRtf(sample("libreoffice.rtf"));
    ASSERT_EQ(doc.paragraphCount(), 4) << richToGbk(doc.text());
    EXPECT_EQ(paragraphText(doc, 0), U"Right blue");
    EXPECT_EQ(paragraphText(doc, 1), U"Name\t12.50");
    EXPECT_EQ(paragraphText(doc, 2), U"Hanging green");
    EXPECT_EQ(paragraphText(doc, 3), U"中文 end");

    EXPECT_EQ(doc.paraFormat(0).align, RichAlign::Right);
    const RichCharFormat& right = doc.charFormat(0);
    EXPECT_EQ(right.fontName, "Liberation Serif");
    EXPECT_EQ(right.size, 24);
    EXPECT_EQ(right.style, fsBold);
    EXPECT_EQ(right.color, rgb(0, 0, 255));
    EXPECT_EQ(doc.paraFormat(1).spaceAfter, 120);
    ASSERT_EQ(doc.paraFormat(1).tabs.size(), 1u);
    EXPECT_EQ(doc.paraFormat(1).tabs[0].kind, RichTabKind::Right);
    EXPECT_EQ(doc.paraFormat(2).leftIndent, 567);
    // LibreOffice's indents of 567 and -283 come through as written.
    EXPECT_EQ(doc.paraFormat(2).firstIndent, -283);
    const RichCharFormat& green = doc.charFormat(find(doc, U"green"));
    EXPECT_EQ(green.color, rgb(0, 128, 0));
    EXPECT_EQ(green.style, fsUnderline); // \ulc0 is the underline's colour, not its end
    const RichCharFormat& chinese = doc.charFormat(find(doc, U"中文"));
    EXPECT_EQ(chinese.fontName, "WenQuanYi Micro Hei");
    EXPECT_EQ(chinese.size, 20);
}

TEST(RtfReader, HandWrittenMinimalFile)
{
    const RichDocument doc = readRtf(sample("plain_min.rtf"));
    EXPECT_EQ(doc.text(),
              U"Hello, [Table1.\"NAME\"] and {braces} \\ back\rSecond [SUM([X])] line.");
    EXPECT_EQ(doc.charFormat(0).fontName, "Courier New");
    EXPECT_EQ(doc.charFormat(find(doc, U"[SUM")).style, fsBold);
    EXPECT_EQ(doc.charFormat(find(doc, U" line")).style, 0);
}

TEST(RtfReader, DamagedInputGivesWhatCouldBeRead)
{
    struct Case {
        const char* name;
        std::string rtf;
        std::u32string text;
    };
    const std::vector<Case> cases = {
        {"unclosed groups", "{\\rtf1 abc{\\b def", U"abcdef"},
        {"extra closing braces", "{\\rtf1 abc}}}def", U"abc"},
        {"unknown words and destinations",
         "{\\rtf1\\foo12 a{\\*\\bar b{c}}\\zzz d{\\info{\\title t}}e}", U"ade"},
        {"binary data skipped", "{\\rtf1 a\\bin3 {}}c}", U"ac"},
        {"binary data past the end", "{\\rtf1 a\\bin999999 xyz}", U"a"},
        {"unicode with fallbacks", "{\\rtf1\\uc2 \\u20013\\'d6\\'d0x\\uc0\\u8364 y}", U"中x€y"},
        {"negative unicode and surrogates", "{\\rtf1 \\u-3913?\\u-10179?\\u-8704?}",
         U"\uF0B7\U0001F600"},
        {"a lone low surrogate is dropped", "{\\rtf1 a\\u-8704?b}", U"ab"},
        {"fallback skip ends with the group", "{\\rtf1\\uc3{\\u8364 }x}", U"€x"},
        {"hex cut short, control characters dropped", "{\\rtf1 a\\'4\\'07b\\'09", U"ab\t"},
        {"huge numbers", "{\\rtf1\\fs99999999999999999 a\\li-99999999999 b}", U"ab"},
        {"not rich text at all", "plain", U""},
        {"text before the group", "junk{\\rtf1 x}", U"x"},
        {"symbols", "{\\rtf1 a\\~b\\-c\\_d\\emdash\\bullet\\lquote\\rdblquote}",
         U"a\u00A0bc\u2011d\u2014\u2022\u2018\u201D"},
        {"tables read as tabs and paragraphs",
         "{\\rtf1\\trowd\\cellx100\\cellx200 a\\cell b\\cell\\row c}", U"a\tb\t\rc"},
        {"hidden text is not shown", "{\\rtf1 a{\\v hidden}b}", U"ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readRtf(c.rtf).text(), c.text) << c.name;

    const RichDocument damaged = readRtf(sample("damaged.rtf"));
    // In the damaged sample only the text after the damage is checked: "tail" must still be found.
    EXPECT_NE(damaged.text().find(U"tail"), std::u32string::npos);
}

TEST(RtfReader, DeepNestingIsBounded)
{
    std::string deep = "{\\rtf1 a";
    // 100000 nested bold groups open before "x" and as many close after it; "x" must stay bold and
    // "y" must come back plain.
    for (int i = 0; i < 100000; ++i)
        deep += "{\\b ";
    deep += "x";
    for (int i = 0; i < 100000; ++i)
        deep += "}";
    deep += "y}";
    const RichDocument doc = readRtf(deep);
    EXPECT_EQ(doc.text(), U"axy");
    EXPECT_EQ(doc.charFormat(1).style, fsBold);
    EXPECT_EQ(doc.charFormat(2).style, 0); // every group closed again
}

TEST(RtfReader, ObjectContentIsRichTextOrPlainText)
{
    // loadRichText reads RTF when the content opens with it; otherwise it takes the content as GBK
    // plain text with \r\n turned into the paragraph mark, even when an RTF opening appears later
    // on.
    EXPECT_EQ(loadRichText("{\\rtf1 \\b x}").charFormat(0).style, fsBold);
    const RichDocument plain = loadRichText(utf8ToGbk("第一\r\n{\\rtf1 not rich}"));
    EXPECT_EQ(plain.text(), U"第一\r{\\rtf1 not rich}");
}
