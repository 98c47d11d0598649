#pragma once
// What the module does with the loaded transfer report without a window: build its
// pages and write them to a file. (With windows the report component shows itself.)

#include <string>

namespace nq {
class TnqReport;
}

namespace velmo {

// Builds every page into the report's store of built pages. The number of pages built:
// 0 when the run was stopped or failed (its error was reported once already).
int buildPages(nq::TnqReport& report);

// The built pages as a prepared report (a name ending in ".nqp", any case), in the
// export format the name's extension names (".xlsx", ".html", ".csv", ".txt", ".png",
// ".svg"), or else as a PDF file of the pages' papers. `path` is in the file system's encoding. The
// file is written beside its target and moved into place when complete: a failure leaves the target
// as it was and raises an error naming it.
void writePages(nq::TnqReport& report, const std::string& path);

} // namespace velmo
