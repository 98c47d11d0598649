#pragma once
// The expression engine's global objects: created when the engine starts, living until
// it shuts down. Only one report is evaluated at a time.

#include "engine/core/variables.h"
#include "engine/core/variant.h"
#include "engine/expr/parser.h"
#include "engine/expr/report_interpreter.h"

#include <string>

namespace nq {

struct TnqGlobals {
    TnqGlobals();

    // The parser shared by the whole report engine; whoever prepares or runs a report
    // points its callbacks at that report.
    TnqParser Parser;
    // The interpreter of every script of every report.
    TInterpretator Interpreter;
    // Variables created by scripts; they persist from one report run to the next.
    TnqVariables GlobalVariables;
    // Names of colours, styles, bits and dialog results known to scripts.
    TnqVariables ScriptConstants;
    // The value of the bracketed expression being expanded (the name VALUE).
    Variant CurrentValue;
    // The name being evaluated as an expression by the value lookup, empty otherwise.
    std::string EvaluatingName;
};

TnqGlobals& exprGlobals();
// Back to the state of a freshly started engine (tests).
void resetExprGlobals();

} // namespace nq
