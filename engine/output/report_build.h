#pragma once
// Building a report into its own prepared-page store, as the preview does again after a
// printer switch or a new page setup.

namespace nq {

class TnqBuildProgress;
class TnqEMFPages;
class TnqReport;

// Runs the report into `pages` (cleared first). `progress` may be nullptr. True when the
// run completed; the report is then Rebuildable.
bool BuildReportPages(TnqReport& report, TnqEMFPages& pages, TnqBuildProgress* progress);

} // namespace nq
