#pragma once
// The script interpreter: compiles a script into its instruction list and runs that
// list. What names, assignments and functions mean is decided by the owner through
// the virtual operations; the interpreter's own parser calls them while an
// instruction is evaluated.

#include "engine/core/gbk_text.h"
#include "engine/core/variant.h"
#include "engine/expr/parser.h"

#include <functional>
#include <string>

namespace nq {

class TnqInterpretator {
public:
    TnqInterpretator();
    virtual ~TnqInterpretator() = default;
    TnqInterpretator(const TnqInterpretator&) = delete;
    TnqInterpretator& operator=(const TnqInterpretator&) = delete;

    // In this class they do nothing.
    virtual void GetValue(const std::string& name, Variant& value);
    virtual void SetValue(const std::string& name, const Variant& value);
    virtual void DoFunction(const std::string& name, const Variant& p1, const Variant& p2,
                            const Variant& p3, Variant& value);
    // Clears both output lists, compiles, and on a syntax error puts one message into
    // `errors`. `source` and `compiled` may be the same list.
    virtual void PrepareScript(const StringList& source, StringList& compiled, StringList& errors);
    // Runs the instructions; a jump at or beyond the end ends the script.
    virtual void DoScript(const StringList& compiled);

    TnqParser& Parser() { return parser_; }

    // Asked each time a running script jumps back (a loop's next round, a goto to an
    // earlier line): true ends the script there, like exit, so that a loop that never
    // ends still stops when the run is cancelled. In this class: never.
    virtual bool StopRequested();

    // Called every few thousand instructions while a script runs, whatever it does.
    std::function<void()> OnIdle;

private:
    TnqParser parser_;
};

} // namespace nq
