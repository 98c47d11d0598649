/*
 * Converts text between the terminal's UTF-8 and the GBK the engine keeps, builds nq::Error values
 * with GBK messages, reads and writes whole files, and checks output paths before a run writes
 * anything. Command messages are written in UTF-8 and converted once. File errors take a UTF-8
 * path and a message that is already GBK.
 */
#include "tools/nqreport/cli_text.h"

#include "platform/gbk_codec.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace nqreport {

namespace fs = std::filesystem;

std::string fromTerminal(std::string_view utf8)
{
    return platform::utf8ToGbk(utf8);
}

std::string toTerminal(std::string_view gbk)
{
    return platform::gbkToUtf8(gbk);
}

void printError(std::string_view gbkMessage)
{
    std::cerr << "nqreport: " << toTerminal(gbkMessage) << '\n';
}

nq::Error commandError(std::string_view utf8Message)
{
    return nq::Error(fromTerminal(utf8Message));
}

nq::Error fileError(std::string_view path, std::string_view gbkMessage)
{
    return nq::Error(fromTerminal(path) + ": " + std::string(gbkMessage));
}

std::string readFile(const std::string& path)
{
    std::error_code error;
    // A folder is reported by name rather than left to whatever error opening it as a stream would
    // give.
    if (fs::is_directory(path, error))
        throw commandError("cannot open " + path + ": it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw commandError("cannot open " + path + ": " + std::strerror(errno));
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        throw commandError("cannot read " + path);
    return std::move(buffer).str();
}

void writeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw commandError("cannot create " + path + ": " + std::strerror(errno));
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes the stream, so a write error that only shows on the flush is still caught by
    // the check after it.
    out.close();
    if (!out)
        throw commandError("cannot write " + path);
}

namespace {

// The folder must exist and take new entries (an output is written beside its target
// and renamed into place).
void checkWritableFolder(const std::string& output, const fs::path& folder)
{
    std::error_code error;
    const std::string shown = folder.string();
    if (!fs::exists(folder, error))
        throw fileError(output,
                        fromTerminal("cannot be written: the folder " + shown + " does not exist"));
    if (!fs::is_directory(folder, error))
        throw fileError(output, fromTerminal("cannot be written: " + shown + " is not a folder"));
    // Write permission lets new entries be created and search permission lets them be reached;
    // errno names whichever check failed.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        throw fileError(output, fromTerminal("cannot be written in the folder " + shown + ": " +
                                             std::strerror(errno)));
}

} // namespace

void checkOutputFile(const std::string& path)
{
    std::error_code error;
    if (fs::is_directory(path, error))
        throw fileError(path, "cannot be written: it is a folder");
    const fs::path folder = fs::path(path).parent_path();
    // A bare name such as "out.pdf" has an empty parent and is checked against the current folder.
    checkWritableFolder(path, folder.empty() ? fs::path(".") : folder);
}

void checkOutputFolder(const std::string& path)
{
    std::error_code error;
    fs::path folder = fs::path(path);
    if (fs::exists(folder, error) && !fs::is_directory(folder, error))
        throw fileError(path, "cannot hold the images: it is a file, not a folder");
    // The part that exists decides whether the rest can be made.
    while (!folder.empty() && !fs::exists(folder, error) && folder.has_parent_path() &&
           folder.parent_path() != folder)
        folder = folder.parent_path();
    // A relative path whose first part is also missing, such as "x/y" with no "x", stops climbing
    // at "x" and falls back to ".".
    if (folder.empty() || !fs::exists(folder, error))
        folder = ".";
    checkWritableFolder(path, folder);
}

} // namespace nqreport
