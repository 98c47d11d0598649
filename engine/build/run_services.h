#pragma once
// What a report run asks of the expression engine beyond the parser: compiling and
// running scripts, and serving the parser's names and functions for the report being
// built. The expression engine installs these when it starts; a member left empty does
// nothing (no script runs).

#include "engine/core/gbk_text.h"

#include <functional>

namespace nq {

class TnqReport;

struct TnqRunServices {
    // Compiles a script in place.
    std::function<void(StringList& script)> PrepareScript;
    // Runs a compiled script.
    std::function<void(const StringList& script)> DoScript;
    // Points the parser's value and function callbacks at the report and clears the
    // dictionary's value cache.
    std::function<void(TnqReport& report)> AttachReport;
};

TnqRunServices& runServices();

// Each does nothing when its service is not installed.
void prepareScript(StringList& script);
void doScript(const StringList& script);
void attachReport(TnqReport& report);

} // namespace nq
