#pragma once
// One print call: connect the print form to the servers, have the transfer-control
// server select the document, fetch and number its body rows, load the transfer
// template from the host executable's folder and hand the report on to be shown (or
// exported). Errors of connecting, fetching and reading the template are raised to the
// caller; the C boundary of the module decides what becomes of them.

#include "entry/print_form.h"

#include <functional>
#include <memory>
#include <string>

namespace nq {
class TnqReport;
}

namespace entry {

inline constexpr const char* kTemplateFileName = "nq_xstykfp.nqf";

// What the call does with the loaded report: build it and show the preview, or build it
// and write the pages to a file. It returns when that is over.
using ReportPresenter = std::function<void(nq::TnqReport& report)>;

// What one call leaves at module level. The document number and the server computer
// stay until the next call or the module's unload; the form lives only during a call.
struct EntryState {
    std::string DocNo;
    std::string ServerComputer;
    std::unique_ptr<Tfm_VelmoMvPrint> PrintForm;
};

EntryState& entryState();
// At unload: forgets the last call.
void clearEntryState();

// The folder of the running program (the host, not this library), ending in "/".
std::string hostExecutableDir();

// The warning shown for a document number that selects no body rows (GBK).
std::string noDocumentText(const std::string& docNo);

// Runs the call. `templateDir` (ending in its separator) replaces the host's folder when
// given. True when the template was loaded and presented; false, after a warning, when
// the number selects no body rows (no such document, or one without rows) or when the
// template file does not exist ("报表调用失败!" and the file's path). A template file
// that exists but does not load is an error naming the file. The print form is freed when the call
// ends, whichever way it ends.
bool printDocument(const std::string& docNo, const std::string& serverComputer,
                   const ReportPresenter& present, const std::string& templateDir = {});

// The print form of a document, for looking at its rows: connected as a call connects it,
// the document selected, its body rows fetched and numbered, and the header rows and the
// alternative body view fetched too. It is not the current form of a call: a print call
// made while it is shown has a form of its own.
std::unique_ptr<Tfm_VelmoMvPrint> fetchDocument(const std::string& docNo,
                                                const std::string& serverComputer);

} // namespace entry
