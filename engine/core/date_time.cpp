/*
 * Converts between calendar dates and the engine's day numbers, which count from 1899-12-30, with
 * the time of day as the fraction. Both directions go through day counts from 1970-01-01 using a
 * March-based year, and kEpochOffset moves between the two origins. Decoding splits a value into
 * its whole days and the absolute value of its fraction.
 */
#include "engine/core/date_time.h"

#include <cmath>

namespace nq {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // The year is counted from March, so that the leap day falls at the end of the year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

CivilDate civilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return CivilDate{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Equals -25569, so 1970-01-01 encodes as 25569 and 1899-12-30 encodes as 0.
constexpr int64_t kEpochOffset = daysFromCivil(1899, 12, 30); // 1899-12-30 relative to 1970-01-01

bool isLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

} // namespace

int daysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

bool isValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

int32_t encodeDate(int year, int month, int day)
{
    // Does no check of its own: an invalid day such as February 30 simply rolls over into the next
    // month.
    return static_cast<int32_t>(daysFromCivil(year, unsigned(month), unsigned(day)) - kEpochOffset);
}

std::optional<int32_t> tryEncodeDate(int year, int month, int day)
{
    if (!isValidDate(year, month, day))
        return std::nullopt;
    return encodeDate(year, month, day);
}

double encodeTime(int hour, int minute, int second, int millisecond)
{
    // 12:00 gives 0.5, and 06:00:00.500 gives (21600000 + 500) / 86400000.
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
}

bool isValidDateTime(double dateTime)
{
    // 0001-01-01 is day -693593, 9999-12-31 is day 2958465.
    return dateTime > -693594.0 && dateTime < 2958466.0;
}

CivilDate decodeDate(double dateTime)
{
    return civilFromDays(static_cast<int64_t>(std::trunc(dateTime)) + kEpochOffset);
}

TimeOfDay decodeTime(double dateTime)
{
    double fraction = std::fabs(dateTime - std::trunc(dateTime));
    int64_t ms = std::llround(fraction * 86400000.0);
    // A fraction that rounds up to a full day is held at 23:59:59.999 instead of turning into hour
    // 24. For example, 0.75 gives 64800000 ms, which is 18:00:00.000.
    if (ms >= 86400000)
        ms = 86400000 - 1;
    TimeOfDay t;
    t.millisecond = int(ms % 1000);
    ms /= 1000;
    t.second = int(ms % 60);
    ms /= 60;
    t.minute = int(ms % 60);
    t.hour = int(ms / 60);
    return t;
}

int dayOfWeek(double dateTime)
{
    // 1899-12-30 was a Saturday (7).
    int64_t days = static_cast<int64_t>(std::trunc(dateTime));
    // Adding 7 keeps the C++ remainder non-negative for negative days. Day 0 gives 13 % 7 = 6, so
    // 7 (Saturday); day 1 gives 1 (Sunday); day -1 gives 6 (Friday).
    int64_t w = ((days % 7) + 7 + 6) % 7; // 0 = Sunday
    return int(w) + 1;
}

} // namespace nq
