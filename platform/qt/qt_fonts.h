#pragma once
// Fonts for report templates on Linux: the program ships a fontconfig configuration
// that maps the Windows family names templates use ("宋体", "黑体", "Arial" ...) to
// installed fonts, and every application loads it once at start-up.

#include <string>
#include <string_view>

namespace platform {

// Points fontconfig at the shipped configuration (fonts/nq-fonts.conf next to the
// executable, else the one in the build tree). Call it before the QGuiApplication is
// created. Returns the file used, or an empty string when none was found, in which case
// the system configuration alone decides.
std::string installFontConfiguration();

// The family a template's font name (GBK) resolves to with the installed fonts (GBK),
// for debug dumps. Needs the application object.
std::string resolvedFontFamily(std::string_view name);

} // namespace platform
