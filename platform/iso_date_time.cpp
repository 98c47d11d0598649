/*
 * Parses "yyyy-mm-dd", optionally followed by ' ' or 'T' and "hh:mm:ss[.fraction]", into nq's
 * day-number form. Any trailing text, such as a zone suffix, is rejected.
 */
#include "engine/core/date_time.h"
#include "platform/sql_database.h"

#include <cctype>

namespace platform {
namespace {

// Needs exactly count digits; on failure pos and out are left unchanged.
bool readDigits(std::string_view s, size_t& pos, size_t count, int& out)
{
    if (pos + count > s.size())
        return false;
    int v = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    pos += count;
    out = v;
    return true;
}

bool expect(std::string_view s, size_t& pos, char c)
{
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

} // namespace

std::optional<double> parseIsoDateTime(std::string_view s)
{
    size_t pos = 0;
    int year, month, day;
    if (!readDigits(s, pos, 4, year) || !expect(s, pos, '-') || !readDigits(s, pos, 2, month) ||
        !expect(s, pos, '-') || !readDigits(s, pos, 2, day))
        return std::nullopt;
    auto date = nq::tryEncodeDate(year, month, day);
    if (!date)
        return std::nullopt;
    if (pos == s.size())
        return double(*date);
    if (!expect(s, pos, ' ') && !expect(s, pos, 'T'))
        return std::nullopt;
    int hour, minute, second;
    if (!readDigits(s, pos, 2, hour) || !expect(s, pos, ':') || !readDigits(s, pos, 2, minute) ||
        !expect(s, pos, ':') || !readDigits(s, pos, 2, second))
        return std::nullopt;
    int millisecond = 0;
    // The digits weigh 100, 10 and 1 milliseconds and any later ones 0, so ".1239" gives 123:
    // extra precision is cut, not rounded.
    if (expect(s, pos, '.')) {
        int scale = 100;
        size_t start = pos;
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
            millisecond += (s[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start)
            return std::nullopt;
    }
    // The range checks come after parsing, so "24:00:00" is rejected.
    if (pos != s.size() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    double time = nq::encodeTime(hour, minute, second, millisecond);
    // For a negative day number the time is subtracted, so the time is carried by the size of the
    // fraction.
    return *date >= 0 ? *date + time : *date - time;
}

} // namespace platform
