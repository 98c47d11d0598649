#pragma once
// The errors the expression layer raises, with their texts from the string table.

#include "engine/core/string_table.h"

#include <string>
#include <string_view>

namespace nq {

// The text of `id` with its "%s" replaced by `argument`.
std::string messageWith(TextId id, std::string_view argument);

[[noreturn]] void throwInvalidOperation();  // VariantError "Invalid variant operation"
[[noreturn]] void throwInvalidConversion(); // VariantError "Invalid variant type conversion"
[[noreturn]] void throwError(TextId id);
[[noreturn]] void throwError(TextId id, std::string_view argument);

} // namespace nq
