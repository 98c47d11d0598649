#pragma once
// The subcommands of nqreport. Each takes the arguments after its own name and
// returns the exit status; errors it cannot handle escape as exceptions.

#include <string>
#include <vector>

namespace nqreport {

using Arguments = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;
    int (*run)(const Arguments& args);
};

const std::vector<Command>& commands();

} // namespace nqreport
