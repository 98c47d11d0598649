/*
 * Checks that FormatDateTime turns a date-time number into text by a pattern under the user
 * locale. Patterns and expected results are written in UTF-8, converted to GBK for the formatter
 * and back to UTF-8 for the comparison, so the double-byte literals in the cases reach the
 * formatter as it sees them in use. The second test covers midnight, the twelve-hour clock at zero
 * hours, GBK characters whose trail bytes equal specifier letters, and a value beyond the
 * calendar.
 */
#include "engine/core/date_time.h"
#include "engine/core/errors.h"
#include "engine/core/locale_data.h"
#include "engine/expr/date_format.h"
#include "platform/gbk_codec.h"

#include <gtest/gtest.h>

using namespace nq;

TEST(DateTimePattern, WritesEverySpecifier)
{
    // Sunday 15 November 1998, 14:43:35.007
    double when = encodeDate(1998, 11, 15) + encodeTime(14, 43, 35, 7);
    // Every case formats the same moment, so the cases differ only by pattern, and a failing case
    // is reported by that pattern.
    struct Case {
        const char* pattern;
        const char* expectedUtf8;
    } cases[] = {
        {"yyyy''年''mm''月''dd''日''", "1998年11月15日"},
        {"yy.mm.dd", "98.11.15"},
        {"YYYY.M.D", "1998.11.15"},
        {"y", "98"},
        {"hh:nn:ss", "14:43:35"},
        {"hh:mm", "14:43"}, // m right after an hour is the minute
        {"h 'x' m", "14 x 43"},
        {"m/d/yyyy", "11-15-1998"}, // "/" is the locale's date separator
        {"d", "15"},
        {"ddd", "周日"},
        {"dddd", "星期日"},
        {"aaa aaaa", "周日 星期日"},
        {"mmm", "11月"},
        {"mmmm", "十一月"},
        {"ddddd", "1998-11-15"},
        {"dddddd", "1998年11月15日"},
        {"c", "1998-11-15 14:43:35"},
        {"", "1998-11-15 14:43:35"},
        {"t", "14:43"},
        {"tt", "14:43:35"},
        {"z", "7"},
        {"zzz", "007"},
        {"gg e", "公元 1998"},
        {"h:nn am/pm", "2:43 pm"},
        {"h:nn AM/PM", "2:43 PM"},
        {"hh A/P", "02 P"},
        {"ampm h", "下午 2"},
        {"h:nn", "14:43"},
        {"\"d\"d", "d15"},
        {"yyyy年", "1998年"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            platform::gbkToUtf8(FormatDateTime(platform::utf8ToGbk(c.pattern), when, userLocale())),
            c.expectedUtf8)
            << c.pattern;
}

TEST(DateTimePattern, HandlesMidnightNoonAndDoubleByteLiterals)
{
    double midnight = encodeDate(2003, 1, 5);
    // At midnight the "c" form leaves out the time part, and "h am/pm" shows zero hours as 12.
    EXPECT_EQ(FormatDateTime("c", midnight, userLocale()), "2003-1-5");
    EXPECT_EQ(FormatDateTime("h am/pm", midnight, userLocale()), "12 am");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", midnight, userLocale()), "2003-01-05");
    // The trail bytes "d" and "h" of these characters are no specifiers.
    EXPECT_EQ(FormatDateTime("yyyy\xB0\x64\xB0\x68", midnight, userLocale()),
              "2003\xB0\x64\xB0\x68");
    // 1e300 days cannot be encoded as a calendar date, so formatting throws Error instead of
    // printing.
    EXPECT_THROW(FormatDateTime("yyyy", 1e300, userLocale()), Error);
}
