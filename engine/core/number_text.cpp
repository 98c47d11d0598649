/*
 * Parses numbers, dates and times typed in the user's locale, and formats floats, currency and
 * date-times as text. The parsers take the locale's separators and AM/PM strings besides the fixed
 * ':', '-', '/' and '.', and they succeed only when the whole trimmed text is used. Dates and
 * times become day numbers through date_time's encoders. The formatters use to_chars or snprintf
 * in place of printf, then put in the locale's decimal separator.
 */
#include "engine/core/number_text.h"

#include "engine/core/date_time.h"
#include "engine/core/gbk_text.h"
#include "engine/core/locale_data.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace nq {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads an unsigned decimal integer at s[i]; advances i.
std::optional<int> readInt(std::string_view s, size_t& i, int maxDigits = 9)
{
    size_t start = i;
    int v = 0;
    // maxDigits ends the number early: "20241" read with 4 digits gives 2024 and leaves the cursor
    // on "1".
    while (i < s.size() && isDigit(s[i]) && int(i - start) < maxDigits)
        v = v * 10 + (s[i++] - '0');
    if (i == start)
        return std::nullopt;
    return v;
}

void skipBlanks(std::string_view s, size_t& i)
{
    while (i < s.size() && s[i] == ' ')
        ++i;
}

bool startsWithAt(std::string_view s, size_t i, std::string_view what)
{
    // An empty marker never matches, so a locale with no AM/PM string does not accept a marker at
    // every position.
    return !what.empty() && s.substr(i, what.size()) == what;
}

std::optional<double> parseTimeAt(std::string_view s, size_t& i, const LocaleData& locale)
{
    auto isSep = [&](char c) { return c == ':' || c == locale.timeSeparator; };
    skipBlanks(s, i);
    bool pm = false;
    bool ampm = false;
    // The AM/PM marker may stand before the time; a marker after the time is only looked for when
    // none came before.
    if (startsWithAt(s, i, locale.timeAmString) || startsWithAt(s, i, locale.timePmString)) {
        pm = startsWithAt(s, i, locale.timePmString);
        ampm = true;
        i += (pm ? locale.timePmString : locale.timeAmString).size();
        skipBlanks(s, i);
    }
    auto h = readInt(s, i, 2);
    if (!h || i >= s.size() || !isSep(s[i]))
        return std::nullopt;
    ++i;
    auto m = readInt(s, i, 2);
    if (!m)
        return std::nullopt;
    int sec = 0;
    int ms = 0;
    if (i < s.size() && isSep(s[i])) {
        ++i;
        auto sv = readInt(s, i, 2);
        if (!sv)
            return std::nullopt;
        sec = *sv;
        if (i < s.size() && (s[i] == '.' || s[i] == locale.decimalSeparator)) {
            ++i;
            size_t start = i;
            auto msv = readInt(s, i, 3);
            if (!msv)
                return std::nullopt;
            ms = *msv;
            // Fewer than three fraction digits are scaled up: ".5" gives 500 ms and ".05" gives 50
            // ms.
            for (size_t d = i - start; d < 3; ++d)
                ms *= 10;
        }
    }
    skipBlanks(s, i);
    if (!ampm) {
        if (startsWithAt(s, i, locale.timeAmString) || startsWithAt(s, i, locale.timePmString)) {
            pm = startsWithAt(s, i, locale.timePmString);
            ampm = true;
            i += (pm ? locale.timePmString : locale.timeAmString).size();
        } else if (sameText(s.substr(i, 2), "AM") || sameText(s.substr(i, 2), "PM")) {
            pm = sameText(s.substr(i, 2), "PM");
            ampm = true;
            i += 2;
        }
    }
    int hour = *h;
    if (ampm) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // With a marker the hour must be 1 to 12: 12 AM gives 0, 12 PM gives 12, and 1 PM gives
        // 13.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23 || *m > 59 || sec > 59)
        return std::nullopt;
    return encodeTime(hour, *m, sec, ms);
}

std::optional<double> parseDateAt(std::string_view s, size_t& i, const LocaleData& locale)
{
    auto isSep = [&](char c) {
        return c == '-' || c == '/' || c == '.' || c == locale.dateSeparator;
    };
    // Only year-month-day order is read, with any of the separators, e.g. "2024/3/5" or
    // "2024.03.05".
    auto y = readInt(s, i, 4);
    if (!y || i >= s.size() || !isSep(s[i]))
        return std::nullopt;
    ++i;
    auto m = readInt(s, i, 2);
    if (!m || i >= s.size() || !isSep(s[i]))
        return std::nullopt;
    ++i;
    auto d = readInt(s, i, 2);
    if (!d)
        return std::nullopt;
    int year = *y;
    if (year < 100)
        year += year < 50 ? 2000 : 1900; // two-digit years: the window of the platform
    // Rejects days that do not exist, such as 2023-2-29.
    auto days = tryEncodeDate(year, *m, *d);
    if (!days)
        return std::nullopt;
    return double(*days);
}

std::string trimFraction(std::string s, char decimal)
{
    size_t dot = s.find(decimal);
    if (dot == std::string::npos)
        return s;
    size_t end = s.size();
    // "12.5000" becomes "12.5", and "3.0000" loses its separator as well and becomes "3".
    while (end > dot + 1 && s[end - 1] == '0')
        --end;
    if (end == dot + 1)
        --end;
    s.resize(end);
    return s;
}

std::string twoDigits(int v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

} // namespace

std::optional<double> parseLocaleNumber(std::string_view text, const LocaleData& locale)
{
    std::string_view s = trimmed(text);
    std::string plain;
    size_t i = 0;
    // Builds a plain C-locale number text for strtod: "-1,234.5" becomes "-1234.5".
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        plain += s[i++];
    bool digits = false;
    bool fraction = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (isDigit(c)) {
            plain += c;
            digits = true;
        } else if (c == locale.decimalSeparator && !fraction) {
            plain += '.';
            fraction = true;
        } else if (c == locale.thousandSeparator && !fraction && digits) {
            continue;
        } else {
            break;
        }
    }
    if (!digits)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::string exponent = "e";
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exponent += s[j++];
        size_t start = j;
        while (j < s.size() && isDigit(s[j]))
            exponent += s[j++];
        // An 'e' must be followed by digits: "1e" fails, and "1e-3" gives 0.001.
        if (j == start)
            return std::nullopt;
        plain += exponent;
        i = j;
    }
    if (i != s.size())
        return std::nullopt;
    double v = std::strtod(plain.c_str(), nullptr);
    // A value that overflows, such as "1e999", is refused rather than returned as infinity.
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> parseLocaleDate(std::string_view text, const LocaleData& locale)
{
    std::string_view s = trimmed(text);
    size_t i = 0;
    auto d = parseDateAt(s, i, locale);
    if (!d || i != s.size())
        return std::nullopt;
    return d;
}

std::optional<double> parseLocaleTime(std::string_view text, const LocaleData& locale)
{
    std::string_view s = trimmed(text);
    size_t i = 0;
    auto t = parseTimeAt(s, i, locale);
    if (!t || i != s.size())
        return std::nullopt;
    return t;
}

std::optional<double> parseLocaleDateTime(std::string_view text, const LocaleData& locale)
{
    std::string_view s = trimmed(text);
    size_t i = 0;
    // When the date fails, the cursor may already have moved, so a time on its own is parsed again
    // from the start of s. For example, "12:30" fails as a date at ':' and then succeeds as a
    // time.
    if (auto d = parseDateAt(s, i, locale)) {
        if (i == s.size())
            return d;
        // Date and time are separated by one space or 'T', and a date alone is accepted as well.
        if (s[i] != ' ' && s[i] != 'T')
            return std::nullopt;
        ++i;
        auto t = parseTimeAt(s, i, locale);
        if (!t || i != s.size())
            return std::nullopt;
        return *d + *t;
    }
    return parseLocaleTime(s, locale);
}

// to_chars with a precision writes what printf writes, exactly rounded, without the
// cost of printf's format parsing and locale: numbers are written for every printed
// value, and printf was the larger part of that.
std::string_view scientificText(double value, int precision, char (&buffer)[kNumberTextSize])
{
    const auto [end, error] = std::to_chars(buffer, buffer + kNumberTextSize, value,
                                            std::chars_format::scientific, precision);
    // Gives an empty view when the buffer is too small for the text.
    if (error != std::errc())
        return {};
    return {buffer, size_t(end - buffer)};
}

std::string_view generalText(double value, int precision, char (&buffer)[kNumberTextSize])
{
    const auto [end, error] = std::to_chars(buffer, buffer + kNumberTextSize, value,
                                            std::chars_format::general, precision);
    if (error != std::errc())
        return {};
    for (char* p = buffer; p != end; ++p) {
        if (*p >= 'a' && *p <= 'z')
            *p = char(*p - 'a' + 'A'); // "E", "INF", "NAN" as %G writes them
    }
    return {buffer, size_t(end - buffer)};
}

std::string formatGeneralFloat(double value, const LocaleData& locale)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    char buf[kNumberTextSize];
    // Fifteen significant digits, with trailing zeros dropped as %G drops them: 0.1 + 0.2 gives
    // "0.3", and 1e20 gives "1E+20".
    std::string s(generalText(value, 15, buf));
    // Negative zero is shown as "0".
    if (s == "-0")
        s = "0";
    if (locale.decimalSeparator != '.')
        for (char& c : s)
            if (c == '.')
                c = locale.decimalSeparator;
    return s;
}

std::string formatCurrencyPlain(Currency value, const LocaleData& locale)
{
    int64_t v = value.scaled;
    bool negative = v < 0;
    // The magnitude is computed in unsigned arithmetic, so the most negative scaled value does not
    // overflow when negated.
    uint64_t magnitude = negative ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    char buf[48];
    // scaled counts ten-thousandths: -12345 gives "-1.2345", 25000 gives "2.5", and 30000 gives
    // "3".
    std::snprintf(buf, sizeof buf, "%s%llu%c%04llu", negative ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 10000), locale.decimalSeparator,
                  static_cast<unsigned long long>(magnitude % 10000));
    return trimFraction(buf, locale.decimalSeparator);
}

std::string formatDateTimeDefault(double value, const LocaleData& locale)
{
    double whole = std::trunc(value);
    bool hasTime = value != whole;
    std::string out;
    // The date is left out only when the value has a time and no whole days: 0.5 gives "12:00:00",
    // 0 gives "1899-12-30", and 45000.25 gives "2023-3-15 6:00:00".
    if (whole != 0.0 || !hasTime) {
        CivilDate d = decodeDate(value);
        out = std::to_string(d.year) + locale.dateSeparator + std::to_string(d.month) +
              locale.dateSeparator + std::to_string(d.day);
    }
    if (hasTime) {
        TimeOfDay t = decodeTime(value);
        if (!out.empty())
            out += ' ';
        // The hour has no leading zero, while minutes and seconds always take two digits.
        out += std::to_string(t.hour) + locale.timeSeparator + twoDigits(t.minute) +
               locale.timeSeparator + twoDigits(t.second);
    }
    return out;
}

} // namespace nq
