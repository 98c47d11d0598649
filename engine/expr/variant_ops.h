#pragma once
// Arithmetic and comparison of values. The handling of each operation is chosen from
// the kinds of both operands, the way the report language has always computed:
// numbers widen to floating or currency, strings join with "+" and are read as numbers
// for everything else, date-times stay date-times under "+" and "-", null spreads.

#include "engine/core/variant.h"

namespace nq {

enum class ArithmeticOp { Add, Subtract, Multiply, Divide, Mod };

// Throws VariantError "Invalid variant operation" for an empty operand, the conversion
// error for an operand that cannot be read, "Division by zero" for MOD by 0.
Variant arithmetic(ArithmeticOp op, const Variant& left, const Variant& right);

inline Variant add(const Variant& a, const Variant& b)
{
    return arithmetic(ArithmeticOp::Add, a, b);
}
inline Variant subtract(const Variant& a, const Variant& b)
{
    return arithmetic(ArithmeticOp::Subtract, a, b);
}
inline Variant multiply(const Variant& a, const Variant& b)
{
    return arithmetic(ArithmeticOp::Multiply, a, b);
}
inline Variant divide(const Variant& a, const Variant& b)
{
    return arithmetic(ArithmeticOp::Divide, a, b);
}
inline Variant modulo(const Variant& a, const Variant& b)
{
    return arithmetic(ArithmeticOp::Mod, a, b);
}

// -1, 0 or 1. Null orders below every other value and equals null; an empty operand
// fails with "Invalid variant operation".
int compare(const Variant& left, const Variant& right);
inline bool equals(const Variant& a, const Variant& b)
{
    return compare(a, b) == 0;
}

// Unary minus: integers and booleans give the negated integer (true gives 1), floating
// numbers and strings the negated floating number; currency and date-time keep their kind.
Variant negate(const Variant& value);

} // namespace nq
