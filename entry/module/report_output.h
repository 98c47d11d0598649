#pragma once
// What the module does with the loaded transfer report: build its pages, then show them
// in the preview or write them to a file.

#include <string>

class QWidget;

namespace nq {
class TnqReport;
}

namespace velmo {

// Builds every page into the report's store of built pages, with the progress window
// when there is a display. The number of pages built: 0 when the run was stopped or
// failed (its error was shown once already).
int buildPages(nq::TnqReport& report);

// The modal preview of the built pages, owned by `owner` (may be nullptr).
void showPreview(nq::TnqReport& report, QWidget* owner);

// The built pages as a prepared report (a name ending in ".nqp", any case) or else as a
// PDF file of the pages' papers. `path` is in the file system's encoding.
void writePages(nq::TnqReport& report, const std::string& path);

} // namespace velmo
