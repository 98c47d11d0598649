#pragma once
// Commands over expressions and scripts: eval, expand, script.

#include "tools/nqreport/commands.h"

namespace nqreport {

int runEval(const Arguments& args);
int runExpand(const Arguments& args);
int runScript(const Arguments& args);

} // namespace nqreport
