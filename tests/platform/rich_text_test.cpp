#include "platform/canvas.h"
#include "platform/gbk_codec.h"
#include "platform/rich_text.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

RichCharFormat bold()
{
    RichCharFormat f;
    f.style = fsBold;
    f.color = rgb(255, 0, 0);
    return f;
}

// "ab[X]cd" with "[X]" bold and red, the rest plain.
RichDocument marked()
{
    RichDocument doc;
    doc.append(U"ab", RichCharFormat());
    doc.append(U"[X]", bold());
    doc.append(U"cd", RichCharFormat());
    return doc;
}

} // namespace

TEST(RichDocument, ReplacedTextTakesTheFormatOfTheSelectionStart)
{
    RichDocument doc = marked();
    doc.replace(2, 5, U"value");
    EXPECT_EQ(doc.text(), U"abvaluecd");
    for (int i = 2; i < 7; ++i)
        EXPECT_EQ(doc.charFormat(i), bold()) << i;
    EXPECT_EQ(doc.charFormat(1), RichCharFormat());
    EXPECT_EQ(doc.charFormat(7), RichCharFormat());

    // At the very end the text continues the last character's format.
    doc.replace(doc.length(), doc.length(), U"!");
    EXPECT_EQ(doc.charFormat(doc.length() - 1), RichCharFormat());
    // Replacing by nothing removes.
    doc.replace(0, 2, U"");
    EXPECT_EQ(doc.text(), U"valuecd!");
}

TEST(RichDocument, ParagraphsFollowTheirMarks)
{
    RichDocument doc;
    doc.append(U"one", RichCharFormat());
    RichParaFormat centred;
    centred.align = RichAlign::Center;
    doc.setParaFormat(0, centred);
    doc.append(U"\rtwo\rthree", RichCharFormat());
    ASSERT_EQ(doc.paragraphCount(), 3);
    // New paragraphs copy the format of the paragraph they came out of.
    EXPECT_EQ(doc.paraFormat(2).align, RichAlign::Center);
    EXPECT_EQ(doc.paragraphStarts(), (std::vector<int>{0, 4, 8}));
    EXPECT_EQ(doc.paragraphOf(3), 0); // the mark belongs to the paragraph it ends
    EXPECT_EQ(doc.paragraphOf(4), 1);

    RichParaFormat right;
    right.align = RichAlign::Right;
    doc.setParaFormat(1, right);
    // Removing a mark joins two paragraphs in the format of the one whose mark is left.
    doc.remove(2, 5);
    EXPECT_EQ(doc.text(), U"onwo\rthree");
    ASSERT_EQ(doc.paragraphCount(), 2);
    EXPECT_EQ(doc.paraFormat(0).align, RichAlign::Right);
    // Removing whole paragraphs from the front leaves the rest as it was.
    RichDocument front;
    front.append(U"title\rbody", RichCharFormat());
    front.setParaFormat(0, centred);
    front.remove(0, 6);
    EXPECT_EQ(front.paraFormat(0).align, RichAlign::Left);
    // Cut off to the end, the cut paragraph keeps its format.
    RichDocument tail;
    tail.append(U"title\rbody", RichCharFormat());
    tail.setParaFormat(0, centred);
    tail.remove(2, tail.length());
    EXPECT_EQ(tail.text(), U"ti");
    EXPECT_EQ(tail.paraFormat(0).align, RichAlign::Center);

    // Inserting a mark splits the paragraph it lands in.
    doc.setParaFormat(1, right);
    doc.insert(7, U"\r", RichCharFormat());
    ASSERT_EQ(doc.paragraphCount(), 3);
    EXPECT_EQ(doc.paraFormat(1).align, RichAlign::Right);
    EXPECT_EQ(doc.paraFormat(2).align, RichAlign::Right);
    EXPECT_EQ(doc.text(), U"onwo\rth\rree");
}

TEST(RichDocument, PlainTextInBothDirections)
{
    const std::string gbk = utf8ToGbk("第一行\r\n第二行\nthird");
    RichDocument doc = RichDocument::fromPlainText(gbk);
    EXPECT_EQ(doc.text(), U"第一行\r第二行\rthird");
    EXPECT_EQ(doc.paragraphCount(), 3);
    EXPECT_EQ(doc.plainText(), utf8ToGbk("第一行\r\n第二行\r\nthird"));

    // What GBK cannot hold is kept as GB18030, not lost.
    RichDocument wide;
    wide.append(U"€ \U0001F600", RichCharFormat());
    EXPECT_EQ(richFromGbk(wide.plainText()), U"€ \U0001F600");
    // GBK's own euro sign reads too.
    EXPECT_EQ(richFromGbk("\x80 \xA2\xE3"), U"€ €");
}

TEST(RichDocument, EqualityComparesFormatsNotTheirTable)
{
    RichDocument a = marked();
    RichDocument b;
    b.append(U"ab", RichCharFormat());
    b.append(U"[X]", RichCharFormat());
    b.changeCharFormat(2, 5, [](RichCharFormat& f) {
        f.style = fsBold;
        f.color = rgb(255, 0, 0);
    });
    b.append(U"cd", RichCharFormat());
    EXPECT_EQ(a, b);
    b.changeCharFormat(6, 7, [](RichCharFormat& f) { f.size = 30; });
    EXPECT_FALSE(a == b);
}

TEST(RichDocument, ClearingProtection)
{
    RichCharFormat locked;
    locked.protectedText = true;
    RichDocument doc;
    doc.append(U"fixed", locked);
    doc.clearProtection();
    EXPECT_FALSE(doc.charFormat(0).protectedText);
    EXPECT_FALSE(doc.charFormat(4).protectedText);
}

TEST(RichDocument, NumbersOfListParagraphs)
{
    RichDocument doc;
    doc.append(U"a\rb\rc\rplain\rx", RichCharFormat());
    RichParaFormat numbered;
    numbered.numbering = RichNumbering::Arabic;
    numbered.numberStart = 3;
    numbered.numberAfter = U".";
    for (int p : {0, 1, 2})
        doc.setParaFormat(p, numbered);
    RichParaFormat roman;
    roman.numbering = RichNumbering::UpperRoman;
    roman.numberStart = 4;
    doc.setParaFormat(4, roman);
    EXPECT_EQ(richListNumbers(doc), (std::vector<int>{3, 4, 5, 0, 4}));
    EXPECT_EQ(richNumberText(numbered, 5), U"5.");
    EXPECT_EQ(richNumberText(roman, 14), U"XIV");
    RichParaFormat letters;
    letters.numbering = RichNumbering::LowerLetter;
    EXPECT_EQ(richNumberText(letters, 28), U"ab");
    RichParaFormat bullet;
    bullet.numbering = RichNumbering::Bullet;
    EXPECT_EQ(richNumberText(bullet, 0), U"\u2022");
}
