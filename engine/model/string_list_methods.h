#pragma once
// The methods every list-valued property answers (a text object's Memo as "MEMO" and
// "LINES", ...): indexed reading and writing, and ".ADD", ".CLEAR", ".DELETE",
// ".INDEXOF" whose argument is an expression.

#include "engine/core/gbk_text.h"
#include "engine/core/variant.h"

#include <optional>
#include <string_view>

namespace nq {

// Runs `upperMethod` on `lines` when it is one of the list methods of the property
// `upperListName`; gives nothing when the method is not meant for this list.
// An index outside the list throws nq::Error.
std::optional<Variant> callStringListMethod(StringList& lines, std::string_view upperListName,
                                            std::string_view upperMethod, const Variant& p1,
                                            const Variant& p2, const Variant& p3);

} // namespace nq
