#pragma once
// The dialog pages of a report run: each is shown before any report page is built, its
// activation script run, and a dialog closed with the cancel result stops the build.

#include <cstdint>

namespace nq {

class TnqBuildProgress;
class TnqReport;

// Initialises every dialog page of the report in page order: true when none was
// cancelled. `progress` (may be nullptr) is hidden while a dialog shows.
bool ShowDialogPages(TnqReport& report, TnqBuildProgress* progress);

// MODALRESULT set by a script while a dialog page is initialised or shown.
void SetDialogModalResult(int32_t result);

} // namespace nq
