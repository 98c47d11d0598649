#include "tools/nqreport/cli_text.h"

#include "engine/core/errors.h"
#include "platform/gbk_codec.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace nqreport {

std::string fromTerminal(std::string_view utf8) { return platform::utf8ToGbk(utf8); }

std::string toTerminal(std::string_view gbk) { return platform::gbkToUtf8(gbk); }

void printError(std::string_view gbkMessage)
{
    std::cerr << "nqreport: " << toTerminal(gbkMessage) << '\n';
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw nq::Error("cannot open " + path + ": " + std::strerror(errno));
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        throw nq::Error("cannot read " + path);
    return std::move(buffer).str();
}

void writeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw nq::Error("cannot create " + path + ": " + std::strerror(errno));
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out)
        throw nq::Error("cannot write " + path);
}

} // namespace nqreport
