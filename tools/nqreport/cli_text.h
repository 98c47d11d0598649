#pragma once
// The command line speaks UTF-8 (terminal, JSON, CSV); the engine speaks GBK.
// Everything crossing that boundary goes through these helpers. Error messages are GBK,
// like the engine's own, and become UTF-8 once, where they are printed.

#include "engine/core/errors.h"

#include <string>
#include <string_view>

namespace nqreport {

std::string fromTerminal(std::string_view utf8);
std::string toTerminal(std::string_view gbk);

// One error line on stderr ("nqreport: " + message), message given in GBK.
void printError(std::string_view gbkMessage);

// An error of the command line itself, composed in UTF-8 (the arguments as typed).
nq::Error commandError(std::string_view utf8Message);
// An error about a file: "PATH: message", the path as the command line gave it (UTF-8),
// the message in GBK.
nq::Error fileError(std::string_view path, std::string_view gbkMessage);

std::string readFile(const std::string& path); // throws nq::Error naming the file
void writeFile(const std::string& path, std::string_view bytes);

// Refuse, before anything is built, an output that could not be written: a folder in
// its place, or its folder missing or closed to writing. Folders of outputs are made
// when missing, so there the nearest folder that exists must take new entries.
void checkOutputFile(const std::string& path);
void checkOutputFolder(const std::string& path);

} // namespace nqreport
