/*
 * Points fontconfig at the shipped configuration file through the FONTCONFIG_FILE variable, and
 * asks Qt which installed family a template's font name resolves to.
 */
#include "platform/qt/qt_fonts.h"

#include "platform/qt/qt_text.h"

#include <QFont>
#include <QFontInfo>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

std::filesystem::path executableFolder()
{
    std::error_code error;
    // The /proc/self/exe link names the running executable; when it cannot be read, the folder is
    // empty and the first candidate becomes the relative path fonts/nq-fonts.conf.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe.parent_path();
}

} // namespace

std::string installFontConfiguration()
{
    const std::filesystem::path candidates[] = {
        executableFolder() / "fonts" / "nq-fonts.conf",
        std::filesystem::path(NQ_BUILD_FONT_CONFIG),
    };
    // Candidates are tried in order, so the executable's folder wins over the build tree, and a
    // value already set in FONTCONFIG_FILE is overwritten.
    for (const auto& file : candidates) {
        std::error_code error;
        if (file.empty() || !std::filesystem::is_regular_file(file, error))
            continue;
        setenv("FONTCONFIG_FILE", file.c_str(), 1);
        return file.string();
    }
    return {};
}

std::string resolvedFontFamily(std::string_view name)
{
    QFont font(toQString(name));
    return fromQString(QFontInfo(font).family());
}

} // namespace platform
