#pragma once
// An amount of money written as Chinese upper-case currency text (the STRTORMB
// function): "123.45" becomes "壹佰贰拾叁圆肆角伍分".

#include <string>
#include <string_view>

namespace nq {

// GBK text; "ERROR" for a text that is not a plain decimal amount below 10^16 yuan,
// the empty string for zero.
std::string StrToRmb(std::string_view amount);

} // namespace nq
