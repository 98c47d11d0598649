#pragma once
// The expansion of a text object's line: every bracketed expression is evaluated and
// replaced by its display text; the rest of the line stays as written.

#include "engine/core/variant.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace nq {

// The value lookup of the report being printed (its GetValue).
using ValueLookup = std::function<void(const std::string& name, Variant& value)>;

// The display format of the object being printed.
struct ObjectFormat {
    int32_t FormatCode = 0;
    std::string FormatString;
    bool HideZeros = false;
};

// Replaces each bracketed expression of `line` by the text `expand` gives for the text
// between its brackets. A display text is never scanned again, and a "[" that is never
// closed ends the scan.
void ReplaceBrackets(std::string& line,
                     const std::function<std::string(const std::string&)>& expand);

// One bracket: the inline format, the value (kept in CurrentValue), hidden zeros and the
// display text. While aggregates are being prepared nothing is formatted and
// `displayText` is returned as it came.
std::string ExpandExpressionWith(const ValueLookup& getValue, std::string_view bracketText,
                                 const ObjectFormat& format, std::string displayText = {});

// Every bracket of the line; while blank rows are filled only brackets holding "#"
// are evaluated, the others print empty.
void ExpandBracketsWith(const ValueLookup& getValue, const ObjectFormat& format, std::string& line);

} // namespace nq
