#pragma once
// A value as "kind text" (text by the plain conversions), so tables of expected
// results read the way the design's tables do.

#include "engine/core/variant.h"

#include <string>

inline std::string describe(const nq::Variant& v)
{
    std::string text = v.isNull() ? std::string() : v.toText();
    return std::string(nq::variantKindName(v.kind())) + " " + text;
}
