#pragma once
// Reading and writing numbers and date-times as text in the user's locale, the way
// values convert to and from strings without a display format.

#include "engine/core/variant.h"

#include <optional>
#include <string>
#include <string_view>

namespace nq {

struct LocaleData;

// Blanks around, an optional sign, digits with optional thousands separators, the
// decimal separator, an optional exponent. Nothing else.
std::optional<double> parseLocaleNumber(std::string_view text, const LocaleData& locale);

// "yyyy-M-d", "yyyy/M/d" (with the locale's date separator too), optionally followed by a
// time "H:mm[:ss[.zzz]]" with an optional morning/afternoon text; or a time alone.
std::optional<double> parseLocaleDateTime(std::string_view text, const LocaleData& locale);
std::optional<double> parseLocaleDate(std::string_view text, const LocaleData& locale);
std::optional<double> parseLocaleTime(std::string_view text, const LocaleData& locale);

// Room for any text of scientificText or generalText at a precision up to 40.
constexpr size_t kNumberTextSize = 64;

// `value` exactly as C's printf writes it with "%.*e" (`precision` digits after the
// point, "1.50e+02") and with "%.*G" ("150", "1.5E+20"), in the C locale. Written into
// `buffer`; the result views it. `precision` is at most 40.
std::string_view scientificText(double value, int precision, char (&buffer)[kNumberTextSize]);
std::string_view generalText(double value, int precision, char (&buffer)[kNumberTextSize]);

// Up to 15 significant digits, no thousands separators, exponent form for very large
// or small magnitudes ("1E+20").
std::string formatGeneralFloat(double value, const LocaleData& locale);
// Up to four decimals, trailing zeros dropped.
std::string formatCurrencyPlain(Currency value, const LocaleData& locale);
// Date only when there is no time part, time only when there is no date part.
std::string formatDateTimeDefault(double value, const LocaleData& locale);

} // namespace nq
