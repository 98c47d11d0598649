#pragma once
// Checks of the sub-report objects of a report before it builds.

namespace nq {

class TnqReport;

// Every sub-report object names a report page of the report, no page prints itself
// through sub-reports, and no two sub-report objects of one page print the same page;
// otherwise an error naming the object and its page index.
void CheckSubReports(const TnqReport& report);

} // namespace nq
