/*
 * Pins the text produced by FormatFloat and by formatFixed and formatGeneral. FormatFloat writes a
 * value through a pattern that can hold digit placeholders, up to three sections for positive,
 * negative and zero values, quoted and plain literal text, and an exponent. formatFixed gives a
 * fixed number of decimals and formatGeneral the shortest general form. Every call passes its
 * separators explicitly, so none of these tests depends on the user locale.
 */
#include "engine/core/errors.h"
#include "engine/expr/number_format.h"

#include <gtest/gtest.h>
#include <string>

using namespace nq;

namespace {

// The first character is the decimal separator and the second the thousands separator, as
// UsesTheGivenSeparators shows with ',' and ' '.
const NumberSeparators kDot{'.', ','};

} // namespace

TEST(NumberPattern, WritesPlaceholdersSectionsAndText)
{
    // Each row gives a pattern, a value and the exact text expected; the rounding rows use doubles
    // stored just below or exactly at a half, so they show that the stored binary value decides,
    // not the decimal as written.
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    } cases[] = {
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0", 1234567, "1,234,567"},
        {"0.00", -1.5, "-1.50"},
        {"0.00;(0.00)", -1.5, "(1.50)"},
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"0.00;(0.00);'zero'", 0.001, "zero"}, // rounds to zero: the zero section
        {"0.00;;'zero'", -0.001, "zero"},
        {"0.00", -0.001, "0.00"}, // no sign on a value shown as zero
        {"#", 0, ""},
        {"0", 1234.5, "1235"}, // halves away from zero
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.0", 0.25, "0.3"},
        {"0.00", 1.005, "1.00"}, // 1.005 is 1.00499999999999989...
        {"0.00", 2.675, "2.67"}, // 2.67499999999999982...
        {"0.00", 0.125, "0.13"}, // an exact half
        {"#,##0.00", 999999999999999.5, "999,999,999,999,999.50"},
        {"000", 5, "005"},
        {"#.##", 0.5, ".5"},
        {"0.##", 1, "1"}, // no decimal point without a digit after it
        {"0.0#", 1.25, "1.25"},
        {"0", 0.4, "0"},
        {"0.00E+00", 1234.5, "1.23E+03"},
        {"0.00E-00", 0.00012, "1.20E-04"},
        {"0.0e-0", 1234, "1.2e3"},
        {"00.00E+00", 1234.5, "12.35E+02"},
        {"'$'0.00", 3, "$3.00"},
        {"\"a;b\"0", 5, "a;b5"},
        {"0 kg", 5, "5 kg"},
        {"0\xB0\x64", 5, "5\xB0\x64"},     // a double-byte character is copied whole
        {"0 \xB0\x45+", 5, "5 \xB0\x45+"}, // its trail byte "E" starts no exponent
        {"", 1.5, "1.5"},
        {";0", 1.5, "1.5"},
        {"0", 1e17, "100000000000000000"},
        {"0", 1e18, "1E+18"}, // more than 18 integer digits: general form
        {"0.00E+0", 1e25, "1.00E+25"},
    };
    // The pattern and value go into the failure message so a broken row can be told apart from its
    // neighbours.
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.pattern, c.value, kDot), c.expected) << c.pattern << " " << c.value;
}

TEST(NumberPattern, UsesTheGivenSeparators)
{
    NumberSeparators comma{',', ','};
    // The '.' in the pattern marks the decimal place and is written as the decimal separator ',';
    // three placeholders after it round 1234.5678 to 568.
    EXPECT_EQ(FormatFloat("#.##0", 1234.5678, comma), "1234,568");
    // With both separators set to ',', grouping and the decimal point print alike.
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, comma), "1,234,50");
    NumberSeparators blank{',', ' '};
    // 1234567.25 to one decimal rounds half away from zero to .3, and the groups are split by
    // blanks.
    EXPECT_EQ(FormatFloat("#,##0.0", 1234567.25, blank), "1 234 567,3");
}

TEST(NumberPattern, RefusesPatternsOfTwoHundredTwentyFiveBytes)
{
    // 224 bytes is the longest pattern accepted; one more byte throws the Error whose message is
    // checked below.
    EXPECT_NO_THROW(FormatFloat(std::string(224, '0'), 1, kDot));
    try {
        FormatFloat(std::string(225, '0'), 1, kDot);
        // Reached only if no Error was thrown.
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Format string too long");
    }
}

TEST(NumberPattern, FixedAndGeneralForms)
{
    EXPECT_EQ(formatFixed(1234.5, 2, false, kDot), "1234.50");
    EXPECT_EQ(formatFixed(1234.5, 0, false, kDot), "1235");
    EXPECT_EQ(formatFixed(1234567.891, 2, true, kDot), "1,234,567.89");
    EXPECT_EQ(formatFixed(-0.5, 0, false, kDot), "-1");
    EXPECT_EQ(formatFixed(1.005, 2, false, kDot), "1.01"); // at precision 15
    // Eighteen decimals of 0.1 print as zeros, not as the binary tail of the double.
    EXPECT_EQ(formatFixed(0.1, 18, false, kDot), "0.100000000000000000");
    // Digits past the fifteenth significant one come out as zeros: 123456789.123457 is padded to
    // nine decimals.
    EXPECT_EQ(formatFixed(123456789.123456789, 9, false, kDot), "123456789.123457000");
    // At 1e16 the fixed form gives way to the general exponent form.
    EXPECT_EQ(formatFixed(1e16, 2, false, kDot), "1E+16");
    EXPECT_EQ(formatFixed(0.25, 1, false, NumberSeparators{',', '.'}), "0,3");

    EXPECT_EQ(formatGeneral(1.5, kDot), "1.5");
    EXPECT_EQ(formatGeneral(0.00001, kDot), "0.00001");
    // 0.00001 stays plain while 0.000001 switches to exponent form with a two-digit exponent.
    EXPECT_EQ(formatGeneral(0.000001, kDot), "1E-06");
    EXPECT_EQ(formatGeneral(123456789012345, kDot), "123456789012345");
    // Fifteen integer digits stay plain; 1e15, with sixteen, goes to exponent form.
    EXPECT_EQ(formatGeneral(1e15, kDot), "1E+15");
    EXPECT_EQ(formatGeneral(-2.5e20, kDot), "-2.5E+20");
    // 0.1 + 0.2 is 0.30000000000000004 as a double; at fifteen significant digits it prints as
    // 0.3.
    EXPECT_EQ(formatGeneral(0.1 + 0.2, kDot), "0.3");
    // Negative zero prints without a sign.
    EXPECT_EQ(formatGeneral(-0.0, kDot), "0");
}
