/*
 * Formats doubles three ways: a general form with up to 15 significant digits, a fixed form with a
 * given number of decimals, and a pattern form. Each turns the magnitude into a string of decimal
 * digits plus a point position, rounds that string half away from zero, and writes integer and
 * fraction digits from it, handling the sign separately. A pattern has up to three sections, for
 * positive, negative and zero values, and the chosen section is analysed into placeholder counts
 * before it is written.
 */
#include "engine/expr/number_format.h"

#include "engine/core/errors.h"
#include "engine/core/gbk_text.h"
#include "engine/core/locale_data.h"
#include "engine/core/number_text.h"
#include "engine/expr/messages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace nq {
namespace {

constexpr size_t kMaxPatternLength = 224;

// A non-negative value as significant digits and the position of the decimal point:
// value = 0.d1d2d3... x 10^point. No digits at all means zero.
struct Digits {
    std::string digits;
    int point = 0;

    bool isZero() const { return digits.find_first_not_of('0') == std::string::npos; }
};

// Reads the digits and exponent of the scientific text: a text such as "1.234e+02" gives digits
// "1234" and point 3, that is 0.1234 × 10^3. All-zero digits collapse to the empty zero form.
Digits decimalDigits(double magnitude, int significant)
{
    char buf[kNumberTextSize];
    const std::string_view text = scientificText(magnitude, significant - 1, buf);
    Digits d;
    d.digits.reserve(size_t(significant));
    size_t i = 0;
    for (; i < text.size() && text[i] != 'e'; ++i)
        if (text[i] >= '0' && text[i] <= '9')
            d.digits += text[i];
    int exponent = 0;
    if (i + 1 < text.size()) {
        const char* first = text.data() + i + 1;
        if (*first == '+')
            ++first;
        std::from_chars(first, text.data() + text.size(), exponent);
    }
    d.point = exponent + 1;
    if (d.isZero()) {
        d.digits.clear();
        d.point = 0;
    }
    return d;
}

// Keeps the first `keep` digits, rounding the rest half away from zero.
void roundDigits(Digits& d, int keep)
{
    // A negative count means even the first digit lies beyond the kept range, so the value becomes
    // zero; 0.004 (point −2) kept to one decimal asks for −1 digits.
    if (keep < 0) {
        d.digits.clear();
        d.point = 0;
        return;
    }
    if (size_t(keep) >= d.digits.size())
        return;
    // Only the first dropped digit decides, so "1449" kept to two digits gives "14", not a
    // cascaded "15".
    bool up = d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (d.digits[size_t(i)] == '9') {
                d.digits[size_t(i)] = '0';
            } else {
                ++d.digits[size_t(i)];
                break;
            }
        }
        // A carry past the first digit: 99.9 at no decimals turns "999" into "00", then "100" with
        // the point moved one place right.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    if (d.isZero()) {
        d.digits.clear();
        d.point = 0;
    }
}

// The digits left of the point, without leading zeros ("" for none).
std::string integerDigits(const Digits& d)
{
    std::string out;
    for (int i = 0; i < d.point; ++i)
        out += size_t(i) < d.digits.size() ? d.digits[size_t(i)] : '0';
    size_t first = out.find_first_not_of('0');
    return first == std::string::npos ? std::string() : out.substr(first);
}

// Exactly `places` digits right of the point.
std::string fractionDigits(const Digits& d, int places)
{
    std::string out;
    for (int j = 0; j < places; ++j) {
        // A negative index stands for zeros before the first digit: digits "5" with point −1
        // (0.05) and two places give "05".
        int index = d.point + j;
        out += index >= 0 && size_t(index) < d.digits.size() ? d.digits[size_t(index)] : '0';
    }
    return out;
}

void appendGrouped(std::string& out, const std::string& digits, bool thousands, char separator)
{
    for (size_t j = 0; j < digits.size(); ++j) {
        out += digits[j];
        size_t remaining = digits.size() - 1 - j;
        // A separator follows each digit that still has a multiple of three digits to its right:
        // "1234567" becomes "1,234,567".
        if (thousands && remaining > 0 && remaining % 3 == 0)
            out += separator;
    }
}

// Digits "1500" with point 21 trim to "15" and give "1.5E+20"; the exponent always has at least
// two digits.
std::string scientificGeneral(const Digits& d, bool negative, char decimal)
{
    std::string mantissa = d.digits;
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();
    std::string out = negative ? "-" : "";
    out += mantissa[0];
    if (mantissa.size() > 1) {
        out += decimal;
        out += mantissa.substr(1);
    }
    int exponent = d.point - 1;
    char buf[16];
    std::snprintf(buf, sizeof buf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + buf;
}

// ---- the pattern language ----

struct Section {
    std::string_view text;
    // intMinDigits counts the integer placeholders from the first 0 onward; fracMinDigits is the
    // position of the last 0 after the point, so # places after it may be dropped.
    int intPlaceholders = 0;
    int intMinDigits = 0;
    int fracPlaceholders = 0;
    int fracMinDigits = 0;
    bool thousands = false;
    bool scientific = false;
};

bool isExponentAt(std::string_view s, size_t i)
{
    return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

Section analyse(std::string_view text)
{
    Section sec;
    sec.text = text;
    int firstIntZero = -1;
    bool point = false;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\'' || c == '"') {
            size_t close = text.find(c, i + 1);
            i = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        // A two-byte character is stepped over whole, so its second byte is never taken for a
        // placeholder or a separator.
        if (gbkCharLength(text, i) == 2) {
            i += 2;
            continue;
        }
        if (isExponentAt(text, i)) {
            sec.scientific = true;
            break; // what follows is the exponent and literal text
        }
        if (c == '0' || c == '#') {
            if (!point) {
                if (c == '0' && firstIntZero < 0)
                    firstIntZero = sec.intPlaceholders;
                ++sec.intPlaceholders;
            } else {
                ++sec.fracPlaceholders;
                if (c == '0')
                    sec.fracMinDigits = sec.fracPlaceholders;
            }
        } else if (c == '.') {
            point = true;
        } else if (c == ',') {
            sec.thousands = true;
        }
        ++i;
    }
    // "#,##0.0#" gives four integer placeholders with the first 0 at index 3, so intMinDigits is
    // 1; fracPlaceholders is 2, fracMinDigits 1, thousands true.
    sec.intMinDigits = firstIntZero < 0 ? 0 : sec.intPlaceholders - firstIntZero;
    return sec;
}

std::vector<std::string_view> splitSections(std::string_view pattern)
{
    std::vector<std::string_view> sections;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (gbkCharLength(pattern, i) == 2) {
            ++i;
        } else if (c == ';') {
            sections.push_back(pattern.substr(start, i - start));
            start = i + 1;
            // Splitting stops at the second separator, so the third section keeps any further
            // semicolons as literal text: "0;(0);-;x" gives "0", "(0)" and "-;x".
            if (sections.size() == 2)
                break;
        }
    }
    sections.push_back(pattern.substr(start)); // the third section runs to the end
    return sections;
}

// The number as the section will show it.
struct Shown {
    std::string integer;  // leading zeros already added for "0" placeholders
    std::string fraction; // the digits that will be written
    int exponent = 0;
    bool zero = true;
};

// `d`: the magnitude to 18 significant digits.
Shown shownDigits(const Section& sec, Digits d)
{
    Shown shown;
    if (sec.scientific) {
        // At least one integer digit. The value is rounded to as many significant digits as there
        // are placeholders, and the point is pinned after intCount digits, with the exponent
        // taking the difference. "0.00E+00" on 1234.5 keeps "123" (point 4), giving exponent 3 and
        // 1.23E+03.
        int intCount = std::max(1, sec.intPlaceholders);
        int significant = intCount + sec.fracPlaceholders;
        if (!d.digits.empty()) {
            roundDigits(d, significant);
            shown.exponent = d.point - intCount;
            d.point = intCount;
        }
    } else {
        // Keeps the digits up to fracPlaceholders after the point: 2.5 under "0" keeps point 1 + 0
        // = 1 digit, and the dropped 5 rounds it up to 3.
        roundDigits(d, d.point + sec.fracPlaceholders);
    }
    shown.zero = d.digits.empty();
    shown.integer = integerDigits(d);
    // Zero-padding counts only from the first 0 placeholder: 5 under "000" becomes "005", while 0
    // under "#" has no integer digits at all.
    if (int(shown.integer.size()) < sec.intMinDigits)
        shown.integer.insert(0, size_t(sec.intMinDigits) - shown.integer.size(), '0');
    std::string fraction = fractionDigits(d, sec.fracPlaceholders);
    // Trailing zero fraction digits are dropped down to fracMinDigits: under "0.0##", 1.5 keeps
    // "5" and 1.0 keeps "0".
    size_t significantFraction = fraction.find_last_not_of('0');
    size_t keep = significantFraction == std::string::npos ? 0 : significantFraction + 1;
    keep = std::max(keep, size_t(sec.fracMinDigits));
    shown.fraction = fraction.substr(0, keep);
    return shown;
}

std::string writeSection(const Section& sec, const Shown& shown, bool minus, NumberSeparators seps)
{
    std::string_view s = sec.text;
    std::string out;
    const std::string& digits = shown.integer;
    // Integer digits beyond the placeholders are all written ahead of the first one: 12345 under
    // "#0" has extra 3, giving "123" before "4" and "5". A negative extra leaves the leading
    // placeholders empty.
    int extra = int(digits.size()) - sec.intPlaceholders; // digits beyond the placeholders
    int intIndex = 0;
    size_t fracIndex = 0;
    bool point = false;
    bool leadWritten = false;

    // The sign and overflow digits go out once, at the first placeholder, point or exponent, so
    // literal text before the number comes ahead of the minus sign.
    auto writeLead = [&] {
        if (leadWritten)
            return;
        leadWritten = true;
        if (minus)
            out += '-';
        for (int j = 0; j < extra; ++j) {
            out += digits[size_t(j)];
            int remaining = int(digits.size()) - 1 - j;
            if (sec.thousands && !sec.scientific && remaining > 0 && remaining % 3 == 0)
                out += seps.thousands;
        }
    };

    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == '\'' || c == '"') {
            size_t close = s.find(c, i + 1);
            size_t end = close == std::string_view::npos ? s.size() : close;
            out.append(s.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? s.size() : close + 1;
            continue;
        }
        if (gbkCharLength(s, i) == 2) {
            out.append(s.substr(i, 2));
            i += 2;
            continue;
        }
        if (isExponentAt(s, i)) {
            writeLead();
            out += c;
            // A "+" after E forces a sign on positive exponents; up to four 0 after it set the
            // minimum exponent width, and everything after them is copied literally, placeholders
            // included.
            bool alwaysSign = s[i + 1] == '+';
            i += 2;
            int minDigits = 0;
            while (i < s.size() && s[i] == '0' && minDigits < 4) {
                ++minDigits;
                ++i;
            }
            if (shown.exponent < 0)
                out += '-';
            else if (alwaysSign)
                out += '+';
            std::string e = std::to_string(std::abs(shown.exponent));
            if (int(e.size()) < minDigits)
                e.insert(0, size_t(minDigits) - e.size(), '0');
            out += e;
            out.append(s.substr(i)); // the rest is literal
            break;
        }
        if ((c == '0' || c == '#') && !point) {
            writeLead();
            int index = intIndex + extra;
            if (index >= 0) {
                out += digits[size_t(index)];
                int remaining = int(digits.size()) - 1 - index;
                if (sec.thousands && !sec.scientific && remaining > 0 && remaining % 3 == 0)
                    out += seps.thousands;
            }
            ++intIndex;
        } else if ((c == '0' || c == '#') && point) {
            if (fracIndex < shown.fraction.size())
                out += shown.fraction[fracIndex];
            ++fracIndex;
        } else if (c == '.') {
            if (!point) {
                point = true;
                writeLead();
                // The decimal separator is left out when no fraction digit will follow: 3 under
                // "0.##" gives "3", not "3.".
                if (!shown.fraction.empty())
                    out += seps.decimal;
            }
        } else if (c != ',') {
            out += c;
        }
        ++i;
    }
    return out;
}

} // namespace

NumberSeparators userSeparators()
{
    const LocaleData& l = userLocale();
    return NumberSeparators{l.decimalSeparator, l.thousandSeparator};
}

std::string formatGeneral(double value, NumberSeparators separators)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    bool negative = value < 0;
    Digits d = decimalDigits(std::fabs(value), 15);
    if (d.digits.empty())
        return "0";
    // Scientific when the integer part would pass 15 digits or the magnitude is below 0.00001:
    // 1e16 gives "1E+16" and 0.000001 gives "1E-06".
    if (d.point > 15 || std::fabs(value) < 0.00001)
        return scientificGeneral(d, negative, separators.decimal);
    std::string out = negative ? "-" : "";
    std::string integer = integerDigits(d);
    out += integer.empty() ? "0" : integer;
    // Every stored digit after the point is written, then the trailing zeros are trimmed, so 12.5
    // (point 2) ends as "12.5".
    std::string fraction = fractionDigits(d, std::max(0, int(d.digits.size()) - d.point));
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty()) {
        out += separators.decimal;
        out += fraction;
    }
    return out;
}

std::string formatFixed(double value, int places, bool thousands, NumberSeparators separators)
{
    if (!std::isfinite(value))
        return formatGeneral(value, separators);
    places = std::clamp(places, 0, 18);
    bool negative = value < 0;
    Digits d = decimalDigits(std::fabs(value), 15);
    if (d.point > 15)
        return scientificGeneral(d, negative, separators.decimal);
    roundDigits(d, d.point + places);
    std::string out;
    // No minus sign when rounding leaves zero: −0.004 with two places prints "0.00".
    if (negative && !d.digits.empty())
        out += '-';
    std::string integer = integerDigits(d);
    appendGrouped(out, integer.empty() ? std::string("0") : integer, thousands,
                  separators.thousands);
    if (places > 0) {
        out += separators.decimal;
        out += fractionDigits(d, places);
    }
    return out;
}

std::string FormatFloat(std::string_view pattern, double value, NumberSeparators separators)
{
    if (pattern.size() > kMaxPatternLength)
        throwError(TextId::FormatTooLong);
    std::vector<std::string_view> sections = splitSections(pattern);
    if (sections[0].empty() || !std::isfinite(value))
        return formatGeneral(value, separators);

    auto sectionFor = [&](size_t index) {
        return index < sections.size() && !sections[index].empty() ? index : size_t(0);
    };
    // Positive values use the first section, negative the second and zero the third, each falling
    // back to the first when that section is absent or empty; "0;;zero" formats −5 with the first.
    size_t chosen = value > 0 ? 0 : (value < 0 ? sectionFor(1) : sectionFor(2));
    Section sec = analyse(sections[chosen]);
    const Digits exact = decimalDigits(std::fabs(value), 18);
    Shown shown = shownDigits(sec, exact);
    // A nonzero value that rounds to zero in its section is redrawn with the zero section: 0.01
    // under "0;-0;nil" gives "nil".
    if (shown.zero && value != 0) {
        chosen = sectionFor(2);
        sec = analyse(sections[chosen]);
        shown = shownDigits(sec, decimalDigits(0.0, 18));
    }
    // A fixed section shows at most 18 integer digits, so 1e20 falls back to the general form.
    if (!sec.scientific && integerDigits(exact).size() > 18)
        return formatGeneral(value, separators);
    // The minus sign is added only when the first section serves a negative value; a negative
    // section is written as it stands, so "0;(0)" shows −5 as "(5)".
    bool minus = value < 0 && chosen == 0 && !shown.zero;
    return writeSection(sec, shown, minus, separators);
}

} // namespace nq
