#pragma once
// Numbers written under a display format: the number pattern language (sections,
// digit placeholders "0" and "#", decimal point, thousands flag, scientific form,
// quoted text), the fixed forms with an exact number of places, and the general form.

#include <string>
#include <string_view>

namespace nq {

struct NumberSeparators {
    char decimal = '.';
    char thousands = ',';
};

// The separators of the user's locale.
NumberSeparators userSeparators();

// `pattern` up to three sections "positive;negative;zero". Fails with "Format string
// too long" for a pattern of 225 bytes or more.
std::string FormatFloat(std::string_view pattern, double value, NumberSeparators separators);

// Exactly `places` decimals (at most 18) at precision 15; thousands separators when
// asked. Values with more than 15 integer digits are written in scientific form.
std::string formatFixed(double value, int places, bool thousands, NumberSeparators separators);

// At most 15 significant digits without trailing zeros; fixed notation for magnitudes
// from 0.00001 below 1e15, scientific otherwise.
std::string formatGeneral(double value, NumberSeparators separators);

} // namespace nq
