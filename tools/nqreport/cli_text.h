#pragma once
// The command line speaks UTF-8 (terminal, JSON, CSV); the engine speaks GBK.
// Everything crossing that boundary goes through these helpers.

#include <string>
#include <string_view>

namespace nqreport {

std::string fromTerminal(std::string_view utf8);
std::string toTerminal(std::string_view gbk);

// One error line on stderr ("nqreport: " + message), message given in GBK.
void printError(std::string_view gbkMessage);

std::string readFile(const std::string& path);  // throws nq::Error with a clear message
void writeFile(const std::string& path, std::string_view bytes);

} // namespace nqreport
