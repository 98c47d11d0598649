#pragma once

#include "tools/nqreport/commands.h"

namespace nqreport {

int runTemplateCommand(const Arguments& args);

} // namespace nqreport
