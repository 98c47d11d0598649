/*
 * Converts a Variant between its kinds: to integer, float, currency, boolean, text and date-time.
 * It also compares two Variants kind for kind and gives each kind a printable name. Text goes
 * through the user locale's number and date parsers and formatters. A conversion that cannot be
 * made, including any conversion from Null, throws VariantError.
 */
#include "engine/core/variant.h"

#include "engine/core/date_time.h"
#include "engine/core/errors.h"
#include "engine/core/gbk_text.h"
#include "engine/core/locale_data.h"
#include "engine/core/number_text.h"

#include <cmath>
#include <limits>

namespace nq {
namespace {

[[noreturn]] void conversionFailed()
{
    throw VariantError("Invalid variant type conversion");
}

int32_t roundToInt32(double v)
{
    double r = std::nearbyint(v);
    if (!(r >= double(std::numeric_limits<int32_t>::min()) &&
          r <= double(std::numeric_limits<int32_t>::max())))
        conversionFailed();
    return static_cast<int32_t>(r);
}

// Text that the locale number parser rejects fails the conversion instead of reading as zero.
double textToFloat(const std::string& s)
{
    if (auto v = parseLocaleNumber(s, userLocale()))
        return *v;
    conversionFailed();
}

} // namespace

Currency Currency::fromDouble(double v)
{
    // Currency holds the value in ten-thousandths: 1.23456 scales to 12345.6 and rounds to 12346,
    // that is 1.2346.
    double scaled = std::nearbyint(v * 10000.0);
    // 9.2e18 stays below the int64 maximum of about 9.22e18, so the cast cannot overflow; the
    // negated test also rejects NaN and infinities.
    if (!(std::fabs(scaled) < 9.2e18))
        throw VariantError("Invalid variant type conversion");
    return Currency{static_cast<int64_t>(scaled)};
}

int32_t Variant::toInteger() const
{
    switch (kind_) {
    case VariantKind::Empty:
        return 0;
    case VariantKind::Integer:
        return u_.i;
    case VariantKind::Boolean:
        // True converts to -1, not 1, matching the "-1" that toText writes for true.
        return u_.b ? -1 : 0;
    case VariantKind::Float:
    case VariantKind::DateTime:
        return roundToInt32(u_.d);
    case VariantKind::Currency:
        // Currency is scaled back to units before rounding: 25000 ten-thousandths is 2.5, which
        // gives 2 in the default rounding mode.
        return roundToInt32(double(u_.c) / 10000.0);
    case VariantKind::String:
        return roundToInt32(textToFloat(s_));
    case VariantKind::Null:
        break;
    }
    conversionFailed();
}

double Variant::toFloat() const
{
    switch (kind_) {
    case VariantKind::Empty:
        return 0.0;
    case VariantKind::Integer:
        return u_.i;
    case VariantKind::Boolean:
        return u_.b ? -1.0 : 0.0;
    case VariantKind::Float:
    case VariantKind::DateTime:
        return u_.d;
    case VariantKind::Currency:
        return double(u_.c) / 10000.0;
    case VariantKind::String:
        return textToFloat(s_);
    case VariantKind::Null:
        break;
    }
    conversionFailed();
}

Currency Variant::toCurrency() const
{
    switch (kind_) {
    case VariantKind::Currency:
        return Currency{u_.c};
    case VariantKind::Integer:
        // Integers scale exactly in 64 bits, skipping the double round trip that the other kinds
        // take through fromDouble.
        return Currency{int64_t(u_.i) * 10000};
    case VariantKind::Null:
        conversionFailed();
    default:
        return Currency::fromDouble(toFloat());
    }
}

bool Variant::toBoolean() const
{
    switch (kind_) {
    case VariantKind::Empty:
        return false;
    case VariantKind::Boolean:
        return u_.b;
    case VariantKind::Integer:
        return u_.i != 0;
    case VariantKind::Float:
    case VariantKind::DateTime:
        return u_.d != 0.0;
    case VariantKind::Currency:
        return u_.c != 0;
    case VariantKind::String: {
        std::string_view t = trimmed(s_);
        if (sameText(t, "True"))
            return true;
        if (sameText(t, "False"))
            return false;
        // Any other text must parse as a number, and nonzero is true. The untrimmed string is
        // passed, since the number parser itself accepts blanks around the number.
        return textToFloat(s_) != 0.0;
    }
    case VariantKind::Null:
        break;
    }
    conversionFailed();
}

std::string Variant::toText() const
{
    switch (kind_) {
    case VariantKind::Empty:
        return {};
    case VariantKind::String:
        return s_;
    case VariantKind::Integer:
        return std::to_string(u_.i);
    case VariantKind::Boolean:
        return u_.b ? "-1" : "0";
    case VariantKind::Float:
        return formatGeneralFloat(u_.d, userLocale());
    case VariantKind::Currency:
        return formatCurrencyPlain(Currency{u_.c}, userLocale());
    case VariantKind::DateTime:
        // A date-time outside what isValidDateTime accepts throws instead of being formatted.
        if (!isValidDateTime(u_.d))
            conversionFailed();
        return formatDateTimeDefault(u_.d, userLocale());
    case VariantKind::Null:
        break;
    }
    conversionFailed();
}

double Variant::toDateTime() const
{
    switch (kind_) {
    case VariantKind::String:
        if (auto v = parseLocaleDateTime(s_, userLocale()))
            return *v;
        conversionFailed();
    case VariantKind::Null:
        conversionFailed();
    default:
        // Non-text kinds use their numeric value as the date-time, so Empty gives 0 and true gives
        // -1.
        return toFloat();
    }
}

bool Variant::identical(const Variant& other) const
{
    // Kinds must match first, so integer 1 and float 1.0 are not identical; for Float, a NaN is
    // not identical to itself because == is false.
    if (kind_ != other.kind_)
        return false;
    switch (kind_) {
    case VariantKind::Empty:
    case VariantKind::Null:
        return true;
    case VariantKind::Integer:
        return u_.i == other.u_.i;
    case VariantKind::Boolean:
        return u_.b == other.u_.b;
    case VariantKind::Float:
    case VariantKind::DateTime:
        return u_.d == other.u_.d;
    case VariantKind::Currency:
        return u_.c == other.u_.c;
    case VariantKind::String:
        return s_ == other.s_;
    }
    return false;
}

const char* variantKindName(VariantKind kind)
{
    switch (kind) {
    case VariantKind::Empty:
        return "empty";
    case VariantKind::Null:
        return "null";
    case VariantKind::Integer:
        return "integer";
    case VariantKind::Float:
        return "float";
    case VariantKind::Currency:
        return "currency";
    case VariantKind::String:
        return "string";
    case VariantKind::Boolean:
        return "boolean";
    case VariantKind::DateTime:
        return "datetime";
    }
    return "empty";
}

} // namespace nq
