/*
 * Tests Variant's conversions between text, numbers, booleans, currency and dates, and the day
 * count from 1899-12-30 that dates are stored as. Each case builds a Variant directly and checks
 * one conversion. Conversions that cannot succeed must throw VariantError with a fixed message.
 */
#include "engine/core/date_time.h"
#include "engine/core/errors.h"
#include "engine/core/variant.h"

#include <gtest/gtest.h>

using namespace nq;

TEST(Variant, ConvertsToTextInTheUsersLocale)
{
    // Doubles print without trailing zeros and without the binary error of 0.1 + 0.2, and large
    // ones print in exponent form. True prints as -1. Currency counts ten-thousandths, so 125000
    // prints as 12.5 and -5 as -0.0005. A date without a time part prints no time, and a time
    // without a day part prints no date.
    struct Case {
        Variant value;
        const char* text;
    } cases[] = {
        {Variant(), ""},
        {Variant(42), "42"},
        {Variant(-7), "-7"},
        {Variant(3.5), "3.5"},
        {Variant(5.0), "5"},
        {Variant(0.1 + 0.2), "0.3"},
        {Variant(1e20), "1E+20"},
        {Variant(true), "-1"},
        {Variant(false), "0"},
        {Variant(Currency{125000}), "12.5"},
        {Variant(Currency{-5}), "-0.0005"},
        {Variant::dateTime(encodeDate(2026, 12, 3)), "2026-12-3"},
        {Variant::dateTime(encodeDate(2026, 1, 2) + encodeTime(9, 5, 7)), "2026-1-2 9:05:07"},
        {Variant::dateTime(encodeTime(13, 30, 0)), "13:30:00"},
        {Variant("abc"), "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.toText(), c.text);
}

TEST(Variant, ReadsNumbersBooleansAndDatesFromText)
{
    // Surrounding spaces are ignored and a thousands separator is accepted.
    EXPECT_DOUBLE_EQ(Variant(" 1,234.5 ").toFloat(), 1234.5);
    EXPECT_DOUBLE_EQ(Variant("-2.5e2").toFloat(), -250.0);
    EXPECT_EQ(Variant("2.5").toInteger(), 2); // halves to even
    EXPECT_EQ(Variant("3.5").toInteger(), 4);
    // Doubles round half to even as text does, so -2.5 goes to -2, not -3.
    EXPECT_EQ(Variant(2.5).toInteger(), 2);
    EXPECT_EQ(Variant(-2.5).toInteger(), -2);
    EXPECT_TRUE(Variant("True").toBoolean());
    EXPECT_FALSE(Variant("false").toBoolean());
    EXPECT_TRUE(Variant("2").toBoolean());
    EXPECT_EQ(Variant(true).toInteger(), -1);
    EXPECT_DOUBLE_EQ(Variant("2026-12-13").toDateTime(), encodeDate(2026, 12, 13));
    EXPECT_DOUBLE_EQ(Variant("2026/2/3 10:20").toDateTime(),
                     encodeDate(2026, 2, 3) + encodeTime(10, 20, 0));
    EXPECT_EQ(Variant(Currency{125000}).toCurrency(), (Currency{125000}));
    // Conversion to currency rounds to four places: 1.23456 becomes 12346 ten-thousandths.
    EXPECT_EQ(Variant(1.23456).toCurrency(), (Currency{12346}));
    EXPECT_EQ(Variant().toInteger(), 0);
}

TEST(Variant, RejectsWhatCannotBeConverted)
{
    for (const Variant& bad :
         {Variant("abc"), Variant("1.2.3"), Variant("12x"), Variant(""), Variant::null()})
        EXPECT_THROW(bad.toFloat(), VariantError) << bad.toText();
    // An empty Variant() converts to "" above, while a null Variant refuses even text.
    EXPECT_THROW(Variant::null().toText(), VariantError);
    EXPECT_THROW(Variant("2026-2-30").toDateTime(), VariantError);
    // The text is a valid number but too large for an integer.
    EXPECT_THROW(Variant(3e10).toInteger(), VariantError);
    try {
        Variant("x").toInteger();
        FAIL();
    } catch (const VariantError& e) {
        EXPECT_STREQ(e.what(), "Invalid variant type conversion");
    }
}

TEST(DateTime, DaysCountFrom1899_12_30)
{
    EXPECT_EQ(encodeDate(1899, 12, 30), 0);
    // 1899-12-31 is day 1, so 1900-01-01 is day 2.
    EXPECT_EQ(encodeDate(1900, 1, 1), 2);
    EXPECT_EQ(encodeDate(2000, 1, 1), 36526);
    // The fraction is the time of day: .75 of 24 hours is 18:00, and the whole part still decodes
    // to 2000-01-01.
    CivilDate d = decodeDate(36526.75);
    EXPECT_EQ(d.year, 2000);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 1);
    EXPECT_EQ(decodeTime(36526.75).hour, 18);
    EXPECT_EQ(dayOfWeek(36526), 7); // 2000-01-01 was a Saturday
    EXPECT_FALSE(isValidDate(2023, 2, 29));
    EXPECT_TRUE(isValidDate(2024, 2, 29));
}
