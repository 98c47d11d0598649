/*
 * Turns a value and a report object's format word and custom pattern into display text, and reads
 * the inline format written after " #" inside a bracket. FormatWord packs category, kind, decimals
 * and decimal separator into one 32-bit code. FormatDisplayValue unpacks that code and formatValue
 * hands the value to the number, date, time or boolean formatter by category, with kind 4 taking
 * the custom pattern. Any exception on that path ends in plainText, so a value the format cannot
 * handle still prints. ApplyInlineFormat returns a code and pattern of the same shape
 * FormatDisplayValue reads.
 */
#include "engine/expr/display_format.h"

#include "engine/core/gbk_text.h"
#include "engine/core/locale_data.h"
#include "engine/core/number_text.h"
#include "engine/core/string_table.h"
#include "engine/expr/date_format.h"
#include "engine/expr/messages.h"
#include "engine/expr/number_format.h"

#include <exception>
#include <limits>

namespace nq {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

const std::string& patternFrom(TextId first, int kind)
{
    static const std::string none;
    // Kinds 0 to 3 are four consecutive string-table entries starting at `first`. Any other kind,
    // kCustomKind included, gets a static empty string so a reference can still be returned.
    return kind >= 0 && kind <= 3 ? text(TextId(int(first) + kind)) : none;
}

// A number read with the format's decimal separator standing in for the user's.
double numberFor(const Variant& value, char separator)
{
    if (!value.isString())
        return value.toFloat();
    // A copy of the user's locale, so the format's separator can read a string number without
    // changing the locale used elsewhere.
    LocaleData locale = userLocale();
    locale.decimalSeparator = separator;
    auto number = parseLocaleNumber(value.string(), locale);
    // A string that is no number throws here; FormatDisplayValue catches it and prints the string
    // as it stands.
    if (!number)
        throwInvalidConversion();
    return *number;
}

std::string formatNumber(const Variant& value, const FormatWord& w, std::string_view pattern)
{
    NumberSeparators seps = userSeparators();
    if (w.separator != 0)
        seps.decimal = w.separator;
    double x = numberFor(value, seps.decimal);
    // Decimals become optional '#' places: with decimals 2, kind 0 uses the pattern "##0.##" and
    // kind 2 uses "#,##0.##".
    std::string places(size_t(w.decimals), '#');
    switch (w.kind) {
    case 0:
        return FormatFloat("##0." + places, x, seps);
    // Kinds 1 and 3 take their decimals from the word, not from a pattern, and differ only in the
    // flag passed to formatFixed.
    case 1:
        return formatFixed(x, w.decimals, false, seps);
    case 2:
        return FormatFloat("#,##0." + places, x, seps);
    case 3:
        return formatFixed(x, w.decimals, true, seps);
    case kCustomKind:
        return FormatFloat(pattern, x, seps);
    default:
        return {};
    }
}

std::string formatDate(const Variant& value, const FormatWord& w, std::string_view pattern)
{
    double days = value.toFloat();
    const LocaleData& locale = userLocale();
    if (w.kind == kCustomKind)
        return FormatDateTime(pattern, days, locale);
    // Kind 3 is the user's long date format rather than the fourth string-table layout; kinds 5
    // and up print nothing.
    if (w.kind == 3)
        return FormatDateTime(locale.longDateFormat, days, locale);
    if (w.kind > 3)
        return {};
    return FormatDateTime(DatePattern(w.kind), days, locale);
}

std::string formatTime(const Variant& value, const FormatWord& w, std::string_view pattern)
{
    double days = value.toFloat();
    if (w.kind == kCustomKind)
        return FormatDateTime(pattern, days, userLocale());
    if (w.kind > 3)
        return {};
    return FormatDateTime(TimePattern(w.kind), days, userLocale());
}

std::string formatBoolean(const Variant& value, const FormatWord& w, std::string_view custom)
{
    std::string_view pattern =
        w.kind == kCustomKind ? custom : std::string_view(BooleanPattern(w.kind));
    bool nonZero = value.toInteger() != 0;
    // A boolean pattern is "text for zero;text for nonzero": with "No;Yes", 0 prints "No" and 7
    // prints "Yes". Without a ';' the whole pattern is the nonzero text and zero prints nothing.
    size_t semicolon = pattern.find(';');
    if (semicolon == std::string_view::npos)
        return nonZero ? std::string(pattern) : std::string();
    if (!nonZero)
        return std::string(pattern.substr(0, semicolon));
    // At most 255 characters after the ';' are kept.
    return std::string(pattern.substr(semicolon + 1, 255));
}

std::string formatValue(const Variant& value, const FormatWord& w, std::string_view pattern)
{
    switch (w.category) {
    case dcText:
        return value.toText();
    case dcNumber:
        return formatNumber(value, w, pattern);
    case dcDate:
        return formatDate(value, w, pattern);
    case dcTime:
        return formatTime(value, w, pattern);
    case dcBoolean:
        return formatBoolean(value, w, pattern);
    // Categories 5 to 15 fit in the word's four bits but have no formatter, so they print as empty
    // text.
    default:
        return {};
    }
}

// What a value that the format cannot handle prints.
std::string plainText(const Variant& value)
{
    try {
        return value.toText();
    } catch (const std::exception&) {
        // A date-time beyond the calendar has no text of its own: print its number.
        return formatGeneral(value.floating(), userSeparators());
    }
}

int readDecimals(std::string_view digits)
{
    std::string text(digits);
    // More than nine digits could overflow int in the loop below, so they throw just like an empty
    // run. The caller passes only digit characters.
    if (digits.empty() || digits.size() > 9)
        throwError(TextId::InvalidIntegerValue, text);
    int v = 0;
    for (char c : digits)
        v = v * 10 + (c - '0');
    // Clamped because the word keeps decimals in eight bits: "300" becomes 255.
    return std::min(v, 255);
}

} // namespace

FormatWord FormatWord::fromCode(int32_t code)
{
    // Read as unsigned so the shifts never pull in the sign; bits 28-31 are ignored.
    uint32_t u = uint32_t(code);
    FormatWord w;
    w.category = int((u >> 24) & 0x0F);
    w.kind = int((u >> 16) & 0xFF);
    w.decimals = int((u >> 8) & 0xFF);
    w.separator = char(u & 0xFF);
    return w;
}

int32_t FormatWord::code() const
{
    uint32_t u = (uint32_t(category & 0x0F) << 24) | (uint32_t(kind & 0xFF) << 16) |
                 (uint32_t(decimals & 0xFF) << 8) | uint32_t(static_cast<unsigned char>(separator));
    return int32_t(u);
}

const std::string& DatePattern(int kind)
{
    return patternFrom(TextId::DatePattern0, kind);
}
const std::string& TimePattern(int kind)
{
    return patternFrom(TextId::TimePattern0, kind);
}
const std::string& BooleanPattern(int kind)
{
    return patternFrom(TextId::BooleanPattern0, kind);
}

std::string FormatDisplayValue(const Variant& value, int32_t formatCode, std::string_view pattern)
{
    // Empty, null and all-blank string values print nothing, whatever the format, without reaching
    // a formatter.
    if (value.isEmpty() || value.isNull())
        return {};
    if (value.isString() && trimmed(value.string()).empty())
        return {};
    try {
        return formatValue(value, FormatWord::fromCode(formatCode), pattern);
    } catch (const std::exception&) {
        return plainText(value);
    }
}

BracketFormat ApplyInlineFormat(std::string_view bracketText, int32_t formatCode,
                                std::string_view pattern)
{
    BracketFormat result{std::string(bracketText), formatCode, std::string(pattern)};
    // Only the first " #" splits; a "#" with no space before it stays part of the expression.
    size_t mark = bracketText.find(" #");
    if (mark == std::string_view::npos)
        return result;
    result.expression = std::string(bracketText.substr(0, mark));
    std::string fmt(bracketText.substr(mark + 2));
    if (fmt.empty())
        return result; // nothing after the "#": the object's own format stays

    char first = fmt[0];
    // Trace of "Amount #12,2": fmt "12,2" becomes "N12,2" and is fixed because '1' is a digit, so
    // kind is 1. The backward scan finds ',' at 3, turns it into '.' and reads decimals 2. The
    // result has separator ',' and pattern "N12.2", which kind 1 does not use.
    if (isDigit(first) || first == 'N' || first == 'n') {
        if (isDigit(first))
            fmt.insert(fmt.begin(), 'N');
        // A fresh word, so the object's decimals and separator are not carried over.
        FormatWord w;
        w.category = dcNumber;
        bool fixed = fmt.size() > 1 && isDigit(fmt[1]);
        w.kind = fixed ? 1 : 0;
        // Scans back from the end, stops at the last ',', '-' or '.' and never reaches the leading
        // 'N'. When none is found the separator stays 0 and formatNumber uses the user's.
        for (size_t j = fmt.size() - 1; j >= 1; --j) {
            char c = fmt[j];
            if (c != ',' && c != '-' && c != '.')
                continue;
            w.separator = c;
            fmt[j] = '.';
            if (fixed) {
                size_t end = j + 1;
                while (end < fmt.size() && isDigit(fmt[end]))
                    ++end;
                w.decimals = readDecimals(std::string_view(fmt).substr(j + 1, end - j - 1));
            }
            break;
        }
        // A non-fixed format such as "N#,##0.00" drops its 'N' and becomes the custom pattern
        // "#,##0.00" with separator '.'.
        if (!fixed) {
            w.kind = kCustomKind;
            fmt.erase(0, 1);
        }
        result.formatCode = w.code();
        result.pattern = fmt;
        return result;
    }
    if (first == 'D' || first == 'd' || first == 'T' || first == 't' || first == 'B' ||
        first == 'b') {
        // Here the object's decimals and separator survive. D and T alike give the date category,
        // and its custom kind passes the text after the letter to FormatDateTime.
        FormatWord w = FormatWord::fromCode(formatCode);
        w.category = (first == 'B' || first == 'b') ? dcBoolean : dcDate;
        w.kind = kCustomKind;
        result.formatCode = w.code();
        result.pattern = fmt.substr(1);
        return result;
    }
    result.pattern = fmt; // the object's format word stays; only a custom kind uses it
    return result;
}

} // namespace nq
