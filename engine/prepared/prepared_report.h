#pragma once
// What the report component does with its built pages: the store itself, created when
// a build first needs it, and the prepared-report file.

#include <string>

namespace platform {
class StagedFile;
}

namespace nq {

class TnqEMFPages;
class TnqReport;

// The report's store of built pages; an empty one is created when the report has none.
TnqEMFPages& preparedPages(TnqReport& report);

// Selects the named printer when the report does not insist on the default printer and
// the printer model lists that name; in every case the report keeps the name.
void SelectStoredPrinter(TnqReport& report, const std::string& printerName);

// Replaces the report's built pages with those of the file (GBK path). A loaded report
// has no data to build from again, so it is no longer Rebuildable. A damaged file
// throws StreamError after the pages read before the damage were kept.
void LoadPrepared(TnqReport& report, const std::string& fileName);
// Writes the report's built pages to the file, which is replaced whole or not at all
// (a write error throws and leaves the old file as it was).
void SavePrepared(TnqReport& report, const std::string& fileName);
// The same into a staged file that its owner commits (with other outputs).
void WritePrepared(TnqReport& report, platform::StagedFile& file);

} // namespace nq
