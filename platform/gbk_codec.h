#pragma once
// The boundary between the engine's GBK byte strings and UTF-8 (Qt, terminals, files,
// databases). Decoding accepts the GB18030 superset; unconvertible input becomes '?'.

#include <string>
#include <string_view>

namespace platform {

std::string gbkToUtf8(std::string_view gbk);
std::string utf8ToGbk(std::string_view utf8);
// The same, counting into `replaced` the characters that became '?' (text GBK cannot
// hold, or bytes that are no UTF-8), for callers that must tell the user.
std::string utf8ToGbk(std::string_view utf8, int& replaced);

} // namespace platform
