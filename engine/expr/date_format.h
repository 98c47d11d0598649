#pragma once
// Date-times written under the date-time pattern language: specifier letters for day,
// month, year, era, hour, minute, second and millisecond, the locale's names, forms
// and separators, morning and afternoon markers, and quoted text.

#include <string>
#include <string_view>

namespace nq {

struct LocaleData;

// An empty pattern means "c" (short date, then the long time when there is one).
std::string FormatDateTime(std::string_view pattern, double dateTime, const LocaleData& locale);

} // namespace nq
