#pragma once
// nqreport template, and the reading of template files every command shares.

#include "tools/nqreport/commands.h"

#include <string>

namespace nq {
class TnqReport;
}

namespace nqreport {

int runTemplateCommand(const Arguments& args);

// A template file for building or drawing, binary or in its JSON form (a UTF-8
// byte-order mark before the JSON is skipped); the printer model settles the pages'
// paper as for any template read for printing. Every error names the file: missing,
// a folder, empty, a wrong JSON field, what the reader would tell the user.
void loadTemplateFile(nq::TnqReport& report, const std::string& path);

} // namespace nqreport
