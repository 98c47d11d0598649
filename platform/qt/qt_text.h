#pragma once
// GBK byte strings to and from Qt's strings.

#include <optional>
#include <string>
#include <string_view>

class QString;

namespace platform {

QString toQString(std::string_view gbk);
std::string fromQString(const QString& text);
// The GBK form of a file name the user chose, or nothing when a character of it has no
// GBK form: the '?' it would become names another file, or none.
std::optional<std::string> fileNameFromQString(const QString& name);

} // namespace platform
