/*
 * Checks display formatting by a packed format word and an optional pattern. word() builds the
 * 32-bit code from FormatWord's category, kind, decimals and separator. Each test passes that code
 * with a value to FormatDisplayValue and compares the text it returns. The cases cover numbers
 * under each kind, dates, times and booleans, and empty values in every category. They also cover
 * the inline "#" formats that ApplyInlineFormat cuts off the end of a bracket's text, giving an
 * expression, a format code and a pattern. gbk() and utf8() convert between the tests' UTF-8
 * literals and the GBK text the formatter works in.
 */
#include "describe.h"
#include "engine/core/date_time.h"
#include "engine/core/errors.h"
#include "engine/expr/display_format.h"
#include "platform/gbk_codec.h"

#include <gtest/gtest.h>

using namespace nq;

namespace {

// Decimals and separator default to zero, so date, time and boolean words need only a category and
// a kind.
int32_t word(int category, int kind, int decimals = 0, char separator = 0)
{
    return FormatWord{category, kind, decimals, separator}.code();
}

std::string utf8(const std::string& gbk)
{
    return platform::gbkToUtf8(gbk);
}
std::string gbk(const char* utf8)
{
    return platform::utf8ToGbk(utf8);
}

} // namespace

TEST(DisplayFormat, FormatWordPacksItsFields)
{
    int32_t code = word(dcNumber, 3, 2, ',');
    // One byte per field from the top: category 1 shifted 24, kind 3 shifted 16, decimals 2
    // shifted 8, and the separator ',' (44) in the low byte, giving 16777216 + 196608 + 512 + 44.
    EXPECT_EQ(code, (1 << 24) + (3 << 16) + (2 << 8) + ',');
    FormatWord w = FormatWord::fromCode(code);
    EXPECT_EQ(w.category, 1);
    EXPECT_EQ(w.kind, 3);
    EXPECT_EQ(w.decimals, 2);
    EXPECT_EQ(w.separator, ',');
    // 512 + '.' is 558: separator '.', decimals 2, kind 0 and a zero category byte, which is
    // expected to read back as dcText.
    EXPECT_EQ(FormatWord::fromCode(512 + '.').category, dcText); // a new text object
}

TEST(DisplayFormat, NumbersUnderEachKind)
{
    // Kind 0 drops trailing zeros, 1 pads to the decimals, 2 groups thousands without padding, 3
    // groups and pads, and 5 is expected to print nothing. The grouping mark stays ',' even when
    // the decimal separator is ',', so kind 3 gives "1,234,50". Currency 12345 prints 1.23, so it
    // is read as 1.2345 and rounded. true prints as -1.
    struct Case {
        Variant value;
        int32_t code;
        const char* expected;
    } cases[] = {
        {Variant(1234.5), word(dcNumber, 0, 2, '.'), "1234.5"},
        {Variant(1234), word(dcNumber, 0, 2, '.'), "1234"},
        {Variant(1234.5), word(dcNumber, 1, 2, '.'), "1234.50"},
        {Variant(1234), word(dcNumber, 1, 2, '.'), "1234.00"},
        {Variant(1234.5), word(dcNumber, 2, 2, '.'), "1,234.5"},
        {Variant(1234.5), word(dcNumber, 3, 2, '.'), "1,234.50"},
        {Variant(1234.5), word(dcNumber, 3, 2, ','), "1,234,50"},
        {Variant(1234.5), word(dcNumber, 1, 2, ','), "1234,50"},
        {Variant(1234.5), word(dcNumber, 5, 2, '.'), ""},
        {Variant("1234,5"), word(dcNumber, 1, 2, ','),
         "1234,50"}, // read with the format's separator
        {Variant("abc"), word(dcNumber, 1, 2, '.'), "abc"},
        {Variant(Currency{12345}), word(dcNumber, 1, 2, '.'), "1.23"},
        {Variant(true), word(dcNumber, 1, 0, '.'), "-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDisplayValue(c.value, c.code, ""), c.expected) << describe(c.value);
    // Kind 4 takes the pattern argument in place of the decimals byte. 1234.5678 under "#,##0.00"
    // rounds to 1,234.57.
    EXPECT_EQ(FormatDisplayValue(Variant(1234.5678), word(dcNumber, 4), "#,##0.00"), "1,234.57");
    // A pattern that cannot be used prints the plain value.
    EXPECT_EQ(FormatDisplayValue(Variant(2.5), word(dcNumber, 4), std::string(300, '0')), "2.5");
}

TEST(DisplayFormat, DatesTimesAndBooleans)
{
    // Date kinds 0 to 3 and time kinds 0 to 3 are fixed forms. Date kind 4 uses the pattern, where
    // "/" becomes the locale's "-". Text under a date word is printed as it stands.
    Variant when = Variant::dateTime(encodeDate(1998, 11, 15) + encodeTime(2, 43, 35));
    EXPECT_EQ(FormatDisplayValue(when, word(dcDate, 0), ""), "98.11.15");
    EXPECT_EQ(FormatDisplayValue(when, word(dcDate, 1), ""), "1998.11.15");
    EXPECT_EQ(utf8(FormatDisplayValue(when, word(dcDate, 2), "")), "1998年11月15日");
    EXPECT_EQ(utf8(FormatDisplayValue(when, word(dcDate, 3), "")), "1998年11月15日");
    EXPECT_EQ(FormatDisplayValue(when, word(dcDate, 4), "dd/mm"), "15-11");
    EXPECT_EQ(FormatDisplayValue(when, word(dcTime, 0), ""), "02:43:35");
    EXPECT_EQ(FormatDisplayValue(when, word(dcTime, 1), ""), "2:43:35");
    EXPECT_EQ(FormatDisplayValue(when, word(dcTime, 2), ""), "02:43");
    EXPECT_EQ(FormatDisplayValue(when, word(dcTime, 3), ""), "2:43");
    EXPECT_EQ(FormatDisplayValue(Variant("2024-1-1"), word(dcDate, 0), ""), "2024-1-1");

    // Boolean kind 1 prints one of two words. A fraction such as 0.4 is expected to count as
    // false, like zero, while -1 counts as true.
    struct Case {
        Variant value;
        const char* expected;
    } booleans[] = {
        {Variant(0), "否"}, {Variant(false), "否"}, {Variant(0.4), "否"},
        {Variant(1), "是"}, {Variant(-1), "是"},    {Variant(true), "是"},
    };
    for (const auto& c : booleans)
        EXPECT_EQ(utf8(FormatDisplayValue(c.value, word(dcBoolean, 1), "")), c.expected)
            << describe(c.value);
    // Kind 4 splits the pattern at ';' into the false and true texts. A pattern without ';' serves
    // only as the true text, so 0 prints empty.
    EXPECT_EQ(FormatDisplayValue(Variant(1), word(dcBoolean, 4), "no;yes"), "yes");
    EXPECT_EQ(FormatDisplayValue(Variant(1), word(dcBoolean, 4), "only"), "only");
    EXPECT_EQ(FormatDisplayValue(Variant(0), word(dcBoolean, 4), "only"), "");
    EXPECT_EQ(FormatDisplayValue(Variant(0), word(dcBoolean, 0), ""), "0");
}

TEST(DisplayFormat, EmptyValuesPrintEmptyInEveryCategory)
{
    // Categories 0 to 6 all print nothing for no value, for null, and for text that is only
    // whitespace.
    for (int category = 0; category <= 6; ++category) {
        int32_t code = word(category, 0, 2, '.');
        EXPECT_EQ(FormatDisplayValue(Variant(), code, ""), "");
        EXPECT_EQ(FormatDisplayValue(Variant::null(), code, ""), "");
        EXPECT_EQ(FormatDisplayValue(Variant(" \t\r\n "), code, ""), "");
    }
    EXPECT_EQ(FormatDisplayValue(Variant(true), word(dcText, 0), ""), "-1");
    EXPECT_EQ(FormatDisplayValue(Variant(false), word(dcText, 0), ""), "0");
    // Category 5 is expected to print nothing even for the number 7.
    EXPECT_EQ(FormatDisplayValue(Variant(7), word(5, 0), ""), "");
    // A date-time beyond the calendar prints its number.
    EXPECT_EQ(FormatDisplayValue(Variant::dateTime(1e300), word(dcDate, 0), ""), "1E+300");
}

TEST(DisplayFormat, InlineFormatsOfTheBracket)
{
    struct Case {
        const char* bracket;
        Variant value;
        const char* expression;
        const char* expectedUtf8;
    } cases[] = {
        {"X #N9.2", Variant(1234.5), "X", "1234.50"},
        {"X #9.2", Variant(1234.5), "X", "1234.50"},
        {"X #N9,2", Variant(1234.5), "X", "1234,50"},
        {"X #N#,##0.00", Variant(1234.5), "X", "1,234.50"},
        {"X #N0", Variant(1234.5), "X", "1235"},
        {"X #N#,##0", Variant(1234.5678), "X", "1234,568"},
        {"X #n9.3", Variant(2.0), "X", "2.000"},
        {"X #N0.00", Variant(2.5), "X", "3"}, // the digits after the separator count: 00 is 0
        {"D #Dyyyy-mm-dd", Variant::dateTime(encodeDate(2003, 1, 5)), "D", "2003-01-05"},
        {"D #tyyyy", Variant::dateTime(encodeDate(2003, 1, 5)), "D", "2003"},
        {"F #B否;是", Variant(0), "F", "否"},
        {"F #B否;是", Variant(1), "F", "是"},
        {"IF(A, ' #', 'b') #N0.0", Variant(2), "IF(A, '", "2"}, // " #" in quotes still starts it
    };
    for (const auto& c : cases) {
        // Every case starts from a text word with two decimals and '.', so the numeric results
        // come from the inline format alone. The bracket goes in as GBK because of the Chinese
        // boolean texts.
        BracketFormat f = ApplyInlineFormat(gbk(c.bracket), word(dcText, 0, 2, '.'), "");
        EXPECT_EQ(f.expression, c.expression) << c.bracket;
        EXPECT_EQ(utf8(FormatDisplayValue(c.value, f.formatCode, f.pattern)), c.expectedUtf8)
            << c.bracket;
    }

    BracketFormat zeroSeparator = ApplyInlineFormat("X #N0", 0, "");
    // With a zero object word, "#N0" yields kind 1 with no decimals and separator 0.
    EXPECT_EQ(zeroSeparator.formatCode, word(dcNumber, 1, 0, 0));

    // Another first character keeps the object's format word and sets only the pattern.
    int32_t custom = word(dcNumber, 4);
    BracketFormat other = ApplyInlineFormat("X #0000", custom, "#");
    // A digit after '#' reads as a number format, as "#9.2" does above, and replaces the custom
    // word.
    EXPECT_EQ(other.formatCode, word(dcNumber, 1, 0, 0));
    other = ApplyInlineFormat("X #Q0.0", custom, "#");
    // 'Q' is no format letter, so the object's word stays and the text after '#' becomes the
    // pattern.
    EXPECT_EQ(other.formatCode, custom);
    EXPECT_EQ(other.pattern, "Q0.0");
    // A bare '#' is cut from the expression and leaves the pattern as it was passed in.
    other = ApplyInlineFormat("X #", custom, "#");
    EXPECT_EQ(other.expression, "X");
    EXPECT_EQ(other.pattern, "#");

    try {
        // The text after the separator is read as an integer, so an empty one fails with the
        // conversion message.
        ApplyInlineFormat("X #N9.", 0, "");
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'' is not a valid integer value");
    }
}
