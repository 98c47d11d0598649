#pragma once
// nqreport template render: a template page drawn as the designer shows it, to PNG.

#include "tools/nqreport/commands.h"

namespace nqreport {

// The arguments after "template render": FILE.nqf [--page N] -o OUT.png [--zoom Z].
int runTemplateRender(const Arguments& args);

} // namespace nqreport
