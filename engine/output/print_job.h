#pragma once
// Printing the prepared pages of a report: which pages and copies in which order, paper
// switched page by page (a change of paper size, source or orientation ends one printer
// document and begins the next), each page replayed onto the printer canvas at the
// printer's resolution, progress after every page and a stop when the user cancels.

#include <string>

namespace nq {

class TnqBuildProgress;
class PageOutput;
class TnqEMFPages;
class TnqPrintTarget;
class TnqReport;

struct TnqPrintRequest {
    std::string PageList; // empty: every page
    int Copies = 1;
    bool Collate = true;
    int Parity = 0; // TnqPageParity
};

// The print job itself, on the report's prepared pages, to any output: a printer, a
// PDF file, page images. Progress goes to the report's OnProgress handler, else to
// `progress` (may be nullptr), which also lets the user cancel; false when the job was
// stopped or the output declined (it is aborted then). A page list that does not parse
// throws before anything is printed; an output that fails throws after it was aborted.
// A file output is finished but not yet in place: its owner commits it.
bool PrintBuiltPages(TnqReport& report, TnqEMFPages& pages, PageOutput& output,
                     const TnqPrintRequest& request, TnqBuildProgress* progress = nullptr);
// The same on the printer behind a print target (PrinterOutput).
bool PrintBuiltPages(TnqReport& report, TnqEMFPages& pages, TnqPrintTarget& target,
                     const TnqPrintRequest& request, TnqBuildProgress* progress = nullptr);

// One page of a job: the prepared page drawn onto the next sheet of an open output, at
// the sheet's resolution (the page takes the sheet's metrics), its live objects dropped
// afterwards.
void printPreparedPage(TnqEMFPages& pages, int index, PageOutput& output);

// Prints with the progress window when the report shows progress and has no OnProgress
// handler of its own, otherwise without; the report's `Stopped` is clear before and
// after. Clicks on objects are not answered while printing without the window.
bool PrintPrepared(TnqReport& report, TnqEMFPages& pages, PageOutput& output,
                   const TnqPrintRequest& request, TnqBuildProgress* progress);
bool PrintPrepared(TnqReport& report, TnqEMFPages& pages, TnqPrintTarget& target,
                   const TnqPrintRequest& request, TnqBuildProgress* progress);

// Switches the report to another printer of the printer model's list: the template
// pages take their paper again on it. On failure the old printer comes back, the user
// is told "所选打印机错误" and the result is false.
bool ChangePrinter(TnqReport& report, int oldIndex, int newIndex);

} // namespace nq
