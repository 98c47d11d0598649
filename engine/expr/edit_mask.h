#pragma once
// A text laid into an edit mask (the FORMATTEXT function): data positions take the
// characters of the text, literals are inserted between them.

#include <string>
#include <string_view>

namespace nq {

// `mask` is the whole mask text including its last four characters ";0; " (no literal
// characters in the text, blanks for missing characters), which are not part of the
// mask proper.
std::string FormatMaskText(std::string_view mask, std::string_view text);

} // namespace nq
