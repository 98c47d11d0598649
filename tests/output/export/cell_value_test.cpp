// Reading printed texts back as the values they show: numbers with their display
// format, dates, and the texts that must stay text.

#include "engine/output/export/cell_value.h"
#include "platform/gbk_codec.h"

#include <gtest/gtest.h>

using namespace nq;

// readDisplayedNumber returns the value together with a spreadsheet format rebuilt from the text.
// Grouped digits give "#,##0", each decimal digit adds a 0, and "%" divides by 100: "12.5%" gives
// 0.125 with "0.0%". Outer spaces and a leading plus are accepted.
TEST(CellValue, NumbersAsPrintedWithTheirFormat)
{
    struct Case {
        const char* text;
        double value;
        const char* format;
    };
    const Case cases[] = {
        {"1,234.50", 1234.5, "#,##0.00"},
        {"-1,234,567.891", -1234567.891, "#,##0.000"},
        {"42", 42, "0"},
        {"0.05", 0.05, "0.00"},
        {" 17 ", 17, "0"},
        {"12.5%", 0.125, "0.0%"},
        {"999,999", 999999, "#,##0"},
        {"+3", 3, "0"},
        {"0", 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto number = readDisplayedNumber(c.text);
        ASSERT_TRUE(number.has_value());
        EXPECT_DOUBLE_EQ(number->Value, c.value);
        EXPECT_EQ(number->SpreadsheetFormat(), c.format);
    }
}

TEST(CellValue, TextsThatOnlyLookNumericStayText)
{
    // These are refused: a leading zero, commas that are not in groups of three, a bare or second
    // decimal point, a lone sign, inner spaces and letters. Runs of 16 and 18 digits are refused
    // as well.
    for (const char* text : {"007", "1,23", "12,3456", ",123", "1.", "1.2.3", "-", "", "12a",
                             "1234567890123456", "110101199001011234", "1 234", "Bolt, M8"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(readDisplayedNumber(text).has_value());
    }
}

TEST(CellValue, DatesAndTimes)
{
    struct Case {
        std::string text;
        double serial;
        const char* format;
    };
    // The serial counts days, so 2024-01-15 is 45306 and the time is a fraction of a day: 12:00
    // adds 0.5 and 06:00 adds 0.25. "2024/1/5" still gets the padded format yyyy/mm/dd.
    const Case cases[] = {
        {"2024-01-15", 45306, "yyyy-mm-dd"},
        {"2024/1/5", 45296, "yyyy/mm/dd"},
        {"2024-01-15 12:00", 45306.5, "yyyy-mm-dd hh:mm"},
        {"2024-01-15 06:00:00", 45306.25, "yyyy-mm-dd hh:mm:ss"},
        {platform::utf8ToGbk("2024年1月15日"), 45306, "yyyy\"年\"m\"月\"d\"日\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto date = readDisplayedDate(c.text);
        ASSERT_TRUE(date.has_value());
        EXPECT_DOUBLE_EQ(date->Serial, c.serial);
        EXPECT_EQ(date->SpreadsheetFormat, c.format);
    }
    // These are refused: an impossible day, a missing day, hour 25, mixed separators, a two-digit
    // year, trailing text and an unpadded time.
    for (const char* text : {"2024-02-30", "2024-01", "2024-01-15 25:00", "2024-01/15", "24-01-15",
                             "2024-01-15x", "2024-01-15 8:5"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(readDisplayedDate(text).has_value());
    }
}

TEST(CellValue, FormulaLikeTextsAreKnownButSignedNumbersAreNot)
{
    // A leading =, +, - or @ marks a formula, but not when the whole text reads as a signed
    // number, as "-56.00" and "+3" do; "-2+3" does not.
    for (const char* text : {"=1+2", "+A1", "-2+3", "@SUM(A1)", "=HYPERLINK(\"x\")"})
        EXPECT_TRUE(looksLikeFormula(text)) << text;
    for (const char* text : {"-56.00", "+3", "1=1", "", "a=b"})
        EXPECT_FALSE(looksLikeFormula(text)) << text;
}
