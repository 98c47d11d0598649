/*
 * Carries out variant arithmetic, comparison and negation. Both arithmetic and compare look up a
 * handling in an 8 by 8 table indexed by the two operand kinds. They then dispatch to the integer,
 * floating, currency, string or date helpers; a Fail entry throws and a Null entry passes null on.
 * Integer results that leave 32 bits become floating. Currency works through 128-bit intermediates
 * and throws on overflow.
 */
#include "engine/expr/variant_ops.h"

#include "engine/core/errors.h"
#include "engine/expr/messages.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace nq {
namespace {

// How an operation on two operands is carried out, chosen from their kinds.
enum class Handling : uint8_t { Fail, Null, Int, Real, Cur, Str, Bool, Date };

// The cast indexing assumes the VariantKind enumerators run from 0 to 7 in the listed order. For
// example, Integer with String gives Real, so 2 + '3' is computed on floats, while two strings get
// Str and '+' joins them.
Handling handlingFor(VariantKind left, VariantKind right)
{
    using H = Handling;
    // Rows: left kind, columns: right kind, both in VariantKind order
    // (Empty, Null, Integer, Float, Currency, String, Boolean, DateTime).
    static constexpr Handling table[8][8] = {
        {H::Fail, H::Fail, H::Fail, H::Fail, H::Fail, H::Fail, H::Fail, H::Fail},
        {H::Fail, H::Null, H::Null, H::Null, H::Null, H::Null, H::Null, H::Null},
        {H::Fail, H::Null, H::Int, H::Real, H::Cur, H::Real, H::Int, H::Date},
        {H::Fail, H::Null, H::Real, H::Real, H::Cur, H::Real, H::Real, H::Date},
        {H::Fail, H::Null, H::Cur, H::Cur, H::Cur, H::Cur, H::Cur, H::Date},
        {H::Fail, H::Null, H::Real, H::Real, H::Cur, H::Str, H::Bool, H::Date},
        {H::Fail, H::Null, H::Int, H::Real, H::Cur, H::Bool, H::Bool, H::Date},
        {H::Fail, H::Null, H::Date, H::Date, H::Date, H::Date, H::Date, H::Date},
    };
    return table[static_cast<int>(left)][static_cast<int>(right)];
}

[[noreturn]] void overflow()
{
    throw VariantError(text(TextId::ArithmeticOverflow));
}

// The result widens instead of wrapping: 2147483647 + 1 becomes the floating 2147483648.
Variant fromWideInteger(int64_t v)
{
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        return Variant(static_cast<int32_t>(v));
    return Variant(static_cast<double>(v)); // the 32-bit result overflowed: floating instead
}

// Remainder of truncating division; its sign is that of the left operand.
Variant integerMod(int32_t a, int32_t b)
{
    if (b == 0)
        throwError(TextId::DivisionByZero);
    // Skipping the division loses nothing, because any a % -1 is 0.
    if (b == -1)
        return Variant(0); // INT_MIN % -1 would trap
    return Variant(a % b);
}

Variant modAsIntegers(const Variant& a, const Variant& b)
{
    return integerMod(a.toInteger(), b.toInteger());
}

// Mod is not handled here and yields 0. Every caller sends Mod to modAsIntegers before reaching
// this function.
double realOp(ArithmeticOp op, double a, double b)
{
    // Extended intermediate precision, stored back as 64-bit.
    long double x = a;
    long double y = b;
    switch (op) {
    case ArithmeticOp::Add:
        return double(x + y);
    case ArithmeticOp::Subtract:
        return double(x - y);
    case ArithmeticOp::Multiply:
        return double(x * y);
    case ArithmeticOp::Divide:
        return double(x / y);
    case ArithmeticOp::Mod:
        break;
    }
    return 0.0;
}

Variant realArithmetic(ArithmeticOp op, const Variant& a, const Variant& b)
{
    // Mod never works on floats: both operands go through toInteger before the remainder is taken.
    if (op == ArithmeticOp::Mod)
        return modAsIntegers(a, b);
    return Variant(realOp(op, a.toFloat(), b.toFloat()));
}

Variant integerArithmetic(ArithmeticOp op, const Variant& a, const Variant& b)
{
    // Division of integers gives a floating result, so 7 / 2 is 3.5.
    if (op == ArithmeticOp::Divide)
        return realArithmetic(op, a, b);
    int64_t x = a.toInteger();
    int64_t y = b.toInteger();
    switch (op) {
    case ArithmeticOp::Add:
        return fromWideInteger(x + y);
    case ArithmeticOp::Subtract:
        return fromWideInteger(x - y);
    case ArithmeticOp::Multiply:
        return fromWideInteger(x * y);
    default:
        // Only Mod reaches this point.
        return integerMod(int32_t(x), int32_t(y));
    }
}

int64_t checkedCurrency(__int128 scaled)
{
    if (scaled > std::numeric_limits<int64_t>::max() ||
        scaled < std::numeric_limits<int64_t>::min())
        overflow();
    return static_cast<int64_t>(scaled);
}

// Divides rounding halves to the even neighbour.
__int128 divideRoundingEven(__int128 n, __int128 d)
{
    // For example, 25 / 10 gives q 2 and r 5; twice is 10, equal to |d|, and q is even, so the
    // result stays 2. 35 / 10 has an odd q of 3 and rounds to 4, and -35 / 10 rounds from -3 to
    // -4.
    __int128 q = n / d;
    __int128 r = n % d;
    if (r == 0)
        return q;
    __int128 twice = (r < 0 ? -r : r) * 2;
    __int128 absD = d < 0 ? -d : d;
    bool negative = (n < 0) != (d < 0);
    if (twice > absD || (twice == absD && (q % 2 != 0)))
        q += negative ? -1 : 1;
    return q;
}

Variant currencyArithmetic(ArithmeticOp op, const Variant& a, const Variant& b)
{
    switch (op) {
    case ArithmeticOp::Add:
        return Variant(
            Currency{checkedCurrency(__int128(a.toCurrency().scaled) + b.toCurrency().scaled)});
    case ArithmeticOp::Subtract:
        return Variant(
            Currency{checkedCurrency(__int128(a.toCurrency().scaled) - b.toCurrency().scaled)});
    case ArithmeticOp::Multiply: {
        // Multiplying two scaled values scales the result twice. One division by 10000, rounding
        // halves to even, brings it back to a single scale before the overflow check.
        __int128 product = __int128(a.toCurrency().scaled) * b.toCurrency().scaled;
        return Variant(Currency{checkedCurrency(divideRoundingEven(product, 10000))});
    }
    case ArithmeticOp::Divide:
        // Currency divided by currency gives a plain floating ratio. Currency divided by any other
        // kind stays currency.
        if (b.kind() == VariantKind::Currency)
            return Variant(realOp(op, a.toFloat(), b.toFloat()));
        return Variant(Currency::fromDouble(realOp(op, a.toCurrency().toDouble(), b.toFloat())));
    case ArithmeticOp::Mod:
        return modAsIntegers(a, b);
    }
    return Variant();
}

Variant dateArithmetic(ArithmeticOp op, const Variant& a, const Variant& b)
{
    switch (op) {
    case ArithmeticOp::Add:
        return Variant::dateTime(realOp(op, a.toFloat(), b.toFloat()));
    case ArithmeticOp::Subtract: {
        double days = realOp(op, a.toFloat(), b.toFloat());
        bool bothDates = a.kind() == VariantKind::DateTime && b.kind() == VariantKind::DateTime;
        // A date minus a date is a floating day count. A date plus or minus a number stays a
        // date-time.
        return bothDates ? Variant(days) : Variant::dateTime(days);
    }
    default:
        // Multiply, divide and mod on date-times work on their floating values and give no
        // date-time.
        return realArithmetic(op, a, b);
    }
}

template <typename T> int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

Variant arithmetic(ArithmeticOp op, const Variant& left, const Variant& right)
{
    switch (handlingFor(left.kind(), right.kind())) {
    case Handling::Fail:
        throwInvalidOperation();
    case Handling::Null:
        return Variant::null();
    case Handling::Int:
        return integerArithmetic(op, left, right);
    case Handling::Real:
        return realArithmetic(op, left, right);
    case Handling::Cur:
        return currencyArithmetic(op, left, right);
    case Handling::Str:
        if (op == ArithmeticOp::Add)
            return Variant(left.string() + right.string());
        return realArithmetic(op, left, right);
    case Handling::Bool:
        return realArithmetic(op, left, right);
    case Handling::Date:
        return dateArithmetic(op, left, right);
    }
    // Reached only for a handling outside the enumeration, so every path either returns or throws.
    throwInvalidOperation();
}

int compare(const Variant& left, const Variant& right)
{
    switch (handlingFor(left.kind(), right.kind())) {
    case Handling::Fail:
        throwInvalidOperation();
    case Handling::Null:
        if (left.isNull() && right.isNull())
            return 0;
        return left.isNull() ? -1 : 1;
    case Handling::Int:
        return threeWay(left.toInteger(), right.toInteger());
    case Handling::Real:
    case Handling::Date:
        return threeWay(left.toFloat(), right.toFloat());
    case Handling::Cur:
        return threeWay(left.toCurrency().scaled, right.toCurrency().scaled);
    case Handling::Str: {
        int c = left.string().compare(right.string()); // bytes as unsigned, prefix smaller
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case Handling::Bool:
        // Both sides are read as booleans, so a string compared with a boolean goes through
        // toBoolean.
        return threeWay(left.toBoolean(), right.toBoolean());
    }
    throwInvalidOperation();
}

Variant negate(const Variant& value)
{
    switch (value.kind()) {
    case VariantKind::Empty:
        throwInvalidOperation();
    case VariantKind::Null:
        return Variant::null();
    case VariantKind::Integer:
        // Widening through 64 bits lets -(-2147483648) become the floating 2147483648 instead of
        // overflowing.
        return fromWideInteger(-int64_t(value.integer()));
    case VariantKind::Boolean:
        return Variant(value.boolean() ? 1 : 0);
    case VariantKind::Float:
        return Variant(-value.floating());
    case VariantKind::String:
        return Variant(-value.toFloat());
    case VariantKind::Currency:
        // Negating the most negative currency value exceeds int64, so it throws the overflow
        // error.
        return Variant(Currency{checkedCurrency(-__int128(value.currency().scaled))});
    case VariantKind::DateTime:
        return Variant::dateTime(-value.floating());
    }
    throwInvalidOperation();
}

} // namespace nq
