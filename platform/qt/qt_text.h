#pragma once
// GBK byte strings to and from Qt's strings.

#include <string>
#include <string_view>

class QString;

namespace platform {

QString toQString(std::string_view gbk);
std::string fromQString(const QString& text);

} // namespace platform
