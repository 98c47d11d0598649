// Numbers are written without printf, and must come out exactly as printf wrote them:
// the digits feed rounding to the places a display format asks for.

#include "engine/core/locale_data.h"
#include "engine/core/number_text.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace nq;

namespace {

// The C library's output is the reference; the precision goes in through the * in the format, and
// snprintf cuts at the buffer size rather than overrunning, though at these precisions every
// result fits in 128 bytes.
std::string printed(const char* format, int precision, double value)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, format, precision, value);
    return buf;
}

// Values where rounding is easy to get wrong: exact halves, decimals just below or
// above a half, the borders of notation changes and of the double range.
std::vector<double> trickyValues()
{
    // Literals such as 1.005 and 2.675 are stored just below their half and must round down, and
    // 4503599627370496.5 and 9007199254740993.0 already round when parsed, because doubles that
    // large are spaced 1 and 2 apart.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  1.5,
                                  2.5,
                                  0.125,
                                  0.375,
                                  1.005,
                                  2.675,
                                  0.1,
                                  0.2,
                                  0.3,
                                  0.1 + 0.2,
                                  1.0 / 3.0,
                                  2.0 / 3.0,
                                  9.5,
                                  99.5,
                                  999999999999999.5,
                                  9999999999999998.0,
                                  123456789012345678.0,
                                  1e15,
                                  1e16,
                                  1e17,
                                  1e18,
                                  1e21,
                                  1e22,
                                  1e23,
                                  0.00001,
                                  0.0001,
                                  0.000099999999999999991,
                                  1e-5,
                                  1e-7,
                                  5e-324,
                                  DBL_MIN,
                                  DBL_MAX,
                                  DBL_EPSILON,
                                  1234.5,
                                  1234567.891,
                                  -1234.5678,
                                  3.14159265358979,
                                  7.0000001,
                                  std::nextafter(0.5, 0.0),
                                  std::nextafter(0.5, 1.0),
                                  std::nextafter(1.0, 2.0),
                                  std::nextafter(10.0, 0.0),
                                  4503599627370496.5,
                                  9007199254740993.0};
    // The size is taken before the loop so the negated copies are not negated again; the list
    // doubles, and -0.0 turns into a second 0.0.
    const size_t base = values.size();
    for (size_t i = 0; i < base; ++i)
        values.push_back(-values[i]);
    return values;
}

} // namespace

TEST(NumberText, ScientificAndGeneralAsPrintfWritesThem)
{
    // The precisions the formatting uses (18 and 15 significant digits, %.15G) and
    // a few around them; 0 rounds everything to one digit.
    const int precisions[] = {0, 1, 2, 5, 14, 15, 16, 17, 20, 30};
    for (double value : trickyValues()) {
        for (int precision : precisions) {
            // Each result is copied into a std::string at once, before the same buffer is passed
            // to the next call.
            char buf[kNumberTextSize];
            EXPECT_EQ(std::string(scientificText(value, precision, buf)),
                      printed("%.*e", precision, value))
                << value << " at " << precision;
            // Standard %G takes precision 0 as 1, so the test asks for 1 itself and never passes 0
            // to generalText.
            const int significant = precision == 0 ? 1 : precision;
            EXPECT_EQ(std::string(generalText(value, significant, buf)),
                      printed("%.*G", significant, value))
                << value << " at " << significant;
        }
    }
}

TEST(NumberText, AgreesWithPrintfOverManyBitPatterns)
{
    // Every exponent and mantissa alike: bit patterns, not uniformly drawn values.
    std::mt19937_64 random(20240613);
    int compared = 0;
    for (int i = 0; i < 20000; ++i) {
        // Copying random 64-bit patterns into a double spreads the cases over every exponent; an
        // all-ones exponent, about 1 pattern in 2048, gives infinity or NaN and is skipped.
        const uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            continue;
        char buf[kNumberTextSize];
        // ASSERT_EQ ends the test at the first mismatch, so one faulty path cannot report
        // thousands of failures.
        ASSERT_EQ(std::string(scientificText(value, 17, buf)), printed("%.*e", 17, value));
        ASSERT_EQ(std::string(scientificText(value, 14, buf)), printed("%.*e", 14, value));
        ASSERT_EQ(std::string(generalText(value, 15, buf)), printed("%.*G", 15, value));
        ++compared;
    }
    // About 20000 × 2047/2048, roughly 19990 patterns, are finite, so more than 19000 comparisons
    // shows the skip did not take over the run.
    EXPECT_GT(compared, 19000);
}

TEST(NumberText, GeneralFloatOfTheLocale)
{
    const LocaleData dot = LocaleData::chinesePrc();
    LocaleData comma = dot;
    // The two locales differ only in the decimal separator, so each case checks that the separator
    // is the only thing that changes.
    comma.decimalSeparator = ',';
    struct Case {
        double value;
        const char* dot;
        const char* comma;
    } cases[] = {
        {1.5, "1.5", "1,5"},
        {-0.0, "0", "0"},
        {0.1 + 0.2, "0.3", "0,3"},
        {123456789012345678.0, "1.23456789012346E+17", "1,23456789012346E+17"},
        {1e-5, "1E-05", "1E-05"},
        {0.0001, "0.0001", "0,0001"},
        {std::numeric_limits<double>::infinity(), "INF", "INF"},
    };
    for (const Case& c : cases) {
        // -0.0 comes out unsigned as 0, 0.1 + 0.2 as 0.3 at 15 significant digits, and 1e-5
        // switches to exponent form while 0.0001 does not.
        EXPECT_EQ(formatGeneralFloat(c.value, dot), c.dot) << c.value;
        EXPECT_EQ(formatGeneralFloat(c.value, comma), c.comma) << c.value;
    }
}
