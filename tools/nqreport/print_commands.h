#pragma once
// Printing without a window: nqreport print sends prepared pages through the print job
// to a printer or a PDF file; nqreport printers lists the printers as the printer model
// sees them.

#include "tools/nqreport/commands.h"

#include <iosfwd>

namespace nqreport {

int runPrint(const Arguments& args);
int runPrinters(const Arguments& args);

// The printer list, one name a line, the selected one marked with "*"; the virtual
// printer is last.
void listPrinters(std::ostream& out);

} // namespace nqreport
