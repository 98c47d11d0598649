#pragma once
// The single door through which report text reaches data: every name the parser cannot
// compute, and the whole text of each bracketed expression, comes to GetValue.

#include "engine/core/variant.h"

#include <string>

namespace nq {

class TnqReport;

// Looks the name up, in order: the host's OnGetValue event, the data dictionary, the
// words for page numbers, date, time and record counters, the global variables, page
// and band state, object properties and script constants, and finally the name
// evaluated as an expression. A name found nowhere fails with 符号没定义 "NAME".
// `report` may be null (nothing report-specific is then found).
void GetValue(TnqReport* report, const std::string& name, Variant& value);

// Page and band state, object properties and script constants; `value` stays as it
// was when the name is none of them.
void GetSystemValue(TnqReport* report, const std::string& name, Variant& value);

} // namespace nq
