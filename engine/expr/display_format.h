#pragma once
// The display format every report object carries: a format word (category, kind,
// decimals, decimal separator) and a custom pattern, the conversion of a value to its
// display text under them, and the inline formats written inside a bracket.

#include "engine/core/variant.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace nq {

enum DisplayCategory : int {
    dcText = 0,
    dcNumber = 1,
    dcDate = 2,
    dcTime = 3,
    dcBoolean = 4,
};

// Kinds 0-3 are the category's predefined layouts; kind 4 uses the custom pattern.
inline constexpr int kCustomKind = 4;

struct FormatWord {
    int category = 0;   // bits 24-27
    int kind = 0;       // bits 16-23
    int decimals = 0;   // bits 8-15
    char separator = 0; // bits 0-7: the decimal separator the number category writes

    static FormatWord fromCode(int32_t code);
    int32_t code() const;
};

// The predefined date, time and boolean layouts, kinds 0 to 3 (from the string table).
const std::string& DatePattern(int kind);
const std::string& TimePattern(int kind);
const std::string& BooleanPattern(int kind);

// Never fails: a value the format cannot handle prints as its plain text.
std::string FormatDisplayValue(const Variant& value, int32_t formatCode, std::string_view pattern);

// The bracket text split into its expression and the inline format after " #", when
// there is one; otherwise the expression is the whole text and the format the object's.
struct BracketFormat {
    std::string expression;
    int32_t formatCode = 0;
    std::string pattern;
};
// Fails with "'' is not a valid integer value" for a fixed number format whose
// separator is followed by no digit.
BracketFormat ApplyInlineFormat(std::string_view bracketText, int32_t formatCode,
                                std::string_view pattern);

} // namespace nq
