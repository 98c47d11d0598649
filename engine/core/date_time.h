#pragma once
// Date-times as the engine keeps them: days since 1899-12-30, the fraction being the
// time of day. Negative values count back from that day; the time part is always
// the absolute fraction.

#include <cstdint>
#include <optional>

namespace nq {

struct CivilDate {
    int year = 1899;
    int month = 12;
    int day = 30;
};

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

bool isValidDate(int year, int month, int day);
int daysInMonth(int year, int month);
// Whole days since 1899-12-30 of a valid date.
int32_t encodeDate(int year, int month, int day);
std::optional<int32_t> tryEncodeDate(int year, int month, int day);
double encodeTime(int hour, int minute, int second, int millisecond = 0);

// Within the years 1 to 9999 (and not a NaN); only such values can be decoded.
bool isValidDateTime(double dateTime);
CivilDate decodeDate(double dateTime);
TimeOfDay decodeTime(double dateTime);
// 1 = Sunday ... 7 = Saturday.
int dayOfWeek(double dateTime);

} // namespace nq
