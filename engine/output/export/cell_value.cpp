/*
 * Decides whether the text of an exported cell is a number, a date or a formula, and gives the
 * value with a matching spreadsheet format. readDisplayedNumber accepts only a strict shape: an
 * optional sign, digits or comma groups of three, a point followed by at least one digit, and an
 * optional percent sign. It rejects leading zeros and more than 15 significant digits, so codes
 * and identity numbers stay text. readDisplayedDate takes a four-digit year followed by either the
 * GBK year, month and day markers or a repeated '-' or '/' separator, plus an optional time.
 * looksLikeFormula treats a leading formula character as a formula only when the text is not a
 * number.
 */
#include "engine/output/export/cell_value.h"

#include "engine/core/date_time.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace nq {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Only spaces and tabs are trimmed.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Reads a run of 1..maxDigits digits at `at`; -1 when there is none.
int readInt(std::string_view text, size_t& at, int maxDigits)
{
    int value = 0;
    int digits = 0;
    while (at < text.size() && isDigit(text[at]) && digits < maxDigits) {
        value = value * 10 + (text[at] - '0');
        ++at;
        ++digits;
    }
    return digits > 0 ? value : -1;
}

bool takes(std::string_view text, size_t& at, std::string_view what)
{
    if (text.substr(at, what.size()) != what)
        return false;
    at += what.size();
    return true;
}

} // namespace

// Thousands with 2 decimals and a percent gives "#,##0.00%".
std::string DisplayedNumber::SpreadsheetFormat() const
{
    std::string format = Thousands ? "#,##0" : "0";
    if (Decimals > 0)
        format += "." + std::string(size_t(Decimals), '0');
    if (Percent)
        format += "%";
    return format;
}

std::optional<DisplayedNumber> readDisplayedNumber(std::string_view text)
{
    text = trimmed(text);
    DisplayedNumber number;
    std::string plain; // the digits with sign and point, for strtod
    size_t at = 0;
    // A '+' is accepted but left out of `plain`.
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        if (text[at] == '-')
            plain += '-';
        ++at;
    }
    // The whole part: digits, or groups of three after a first group of one to three.
    const size_t wholeStart = at;
    int groupDigits = 0;
    bool firstGroup = true;
    // "1,234,567" passes. "1234,567" fails at the comma because its first group is too long, ",5"
    // fails because the group before the comma is empty, and "12,34" fails after the loop because
    // its last group has 2 digits.
    while (at < text.size() && (isDigit(text[at]) || text[at] == ',')) {
        if (text[at] == ',') {
            if (groupDigits == 0 || (firstGroup && groupDigits > 3) ||
                (!firstGroup && groupDigits != 3))
                return std::nullopt;
            number.Thousands = true;
            firstGroup = false;
            groupDigits = 0;
        } else {
            plain += text[at];
            ++groupDigits;
        }
        ++at;
    }
    if (groupDigits == 0 || (number.Thousands && groupDigits != 3))
        return std::nullopt;
    const size_t wholeDigits = plain.size() - (plain.starts_with('-') ? 1 : 0);
    // A single "0" and "0.5" pass, but "007" and "0,123" do not.
    if (wholeDigits > 1 && text[wholeStart] == '0')
        return std::nullopt; // a code such as "007"
    if (at < text.size() && text[at] == '.') {
        plain += '.';
        ++at;
        while (at < text.size() && isDigit(text[at])) {
            plain += text[at++];
            ++number.Decimals;
        }
        // "5." is rejected, since a point needs digits after it.
        if (number.Decimals == 0)
            return std::nullopt;
    }
    if (at < text.size() && text[at] == '%') {
        number.Percent = true;
        ++at;
    }
    if (at != text.size())
        return std::nullopt;
    // More significant digits than a double keeps: an identity number, not an amount.
    size_t significant = 0;
    bool leading = true;
    // Zeros before the first nonzero digit are not counted, even after the point, so "0.000123"
    // has 3 significant digits.
    for (char c : plain) {
        if (!isDigit(c) || (leading && c == '0'))
            continue;
        leading = false;
        ++significant;
    }
    if (significant > 15)
        return std::nullopt;
    number.Value = std::strtod(plain.c_str(), nullptr);
    // "12.5%" gives 0.125, with Decimals 1 kept for the format.
    if (number.Percent)
        number.Value /= 100;
    return number;
}

std::optional<DisplayedDate> readDisplayedDate(std::string_view text)
{
    text = trimmed(text);
    // GBK for the Chinese date: 年 月 日.
    static const std::string_view kYear = "\xC4\xEA", kMonth = "\xD4\xC2", kDay = "\xC8\xD5";
    size_t at = 0;
    const int year = readInt(text, at, 4);
    // The year must be exactly the first four characters. Three digits followed by a separator
    // fail.
    if (year < 0 || at != 4)
        return std::nullopt;
    DisplayedDate date;
    int month = 0;
    int day = 0;
    if (takes(text, at, kYear)) {
        month = readInt(text, at, 2);
        if (month < 0 || !takes(text, at, kMonth))
            return std::nullopt;
        day = readInt(text, at, 2);
        if (day < 0 || !takes(text, at, kDay) || at != text.size())
            return std::nullopt;
        date.SpreadsheetFormat = "yyyy\"\xE5\xB9\xB4\"m\"\xE6\x9C\x88\"d\"\xE6\x97\xA5\"";
    } else {
        // Month and day take one or two digits each, and the same separator must appear both
        // times, so mixing '-' and '/' fails. The format always uses two-digit mm and dd.
        if (at >= text.size() || (text[at] != '-' && text[at] != '/'))
            return std::nullopt;
        const char separator = text[at++];
        month = readInt(text, at, 2);
        if (month < 0 || at >= text.size() || text[at] != separator)
            return std::nullopt;
        ++at;
        day = readInt(text, at, 2);
        if (day < 0)
            return std::nullopt;
        const std::string s(1, separator);
        date.SpreadsheetFormat = "yyyy" + s + "mm" + s + "dd";
    }
    // tryEncodeDate answers nothing for a month or day the calendar does not have, and the text
    // then stays text.
    const std::optional<int32_t> days = tryEncodeDate(year, month, day);
    if (!days)
        return std::nullopt;
    date.Serial = *days;
    if (at == text.size())
        return date;
    // A time of day after one space.
    if (text[at] != ' ')
        return std::nullopt;
    ++at;
    // The hour may have one or two digits, but minutes and seconds must have exactly two.
    const int hour = readInt(text, at, 2);
    if (hour < 0 || hour > 23 || !takes(text, at, ":"))
        return std::nullopt;
    const size_t minuteAt = at;
    const int minute = readInt(text, at, 2);
    if (minute < 0 || minute > 59 || at - minuteAt != 2)
        return std::nullopt;
    int second = 0;
    date.SpreadsheetFormat += " hh:mm";
    if (takes(text, at, ":")) {
        const size_t secondAt = at;
        second = readInt(text, at, 2);
        if (second < 0 || second > 59 || at - secondAt != 2)
            return std::nullopt;
        date.SpreadsheetFormat += ":ss";
    }
    if (at != text.size())
        return std::nullopt;
    date.Serial += encodeTime(hour, minute, second);
    return date;
}

bool looksLikeFormula(std::string_view text)
{
    if (text.empty())
        return false;
    const char first = text.front();
    if (first != '=' && first != '+' && first != '-' && first != '@')
        return false;
    // "-5" reads as a number and so is not a formula. "-A1" and "=SUM(A1)" are formulas.
    return !readDisplayedNumber(text);
}

} // namespace nq
