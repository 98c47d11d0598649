#pragma once
// Commands over prepared reports (.nqp): prepared dump.

#include "tools/nqreport/commands.h"
#include "tools/nqreport/json.h"

#include <string>

namespace nq {
class TnqEMFPages;
}

namespace nqreport {

// The stored printer name and, per page, its paper and every object as its printing
// record holds it. Texts are converted to UTF-8. A page whose records are damaged gets
// the objects before the damage and an "Error"; `damaged` then comes back true.
Json dumpPreparedPages(const nq::TnqEMFPages& pages, const std::string& printerName,
                       bool* damaged = nullptr);

int runPrepared(const Arguments& args);

} // namespace nqreport
