#pragma once
// The report engine's script interpreter and function handler: names are read through
// the report's value lookup, calls go to the function libraries, then to the script
// words (STOPREPORT, NEWPAGE, INC, arrays, methods of objects ...), then to the
// report's OnUserFunction event; assignments reach global variables, the dictionary,
// the page state and object properties.

#include "engine/expr/interpreter.h"

namespace nq {

class TnqReport;

class TInterpretator : public TnqInterpretator {
public:
    void GetValue(const std::string& name, Variant& value) override;
    void SetValue(const std::string& name, const Variant& value) override;
    void DoFunction(const std::string& name, const Variant& p1, const Variant& p2,
                    const Variant& p3, Variant& value) override;
    // The running report was stopped (Cancel, STOPREPORT, an error); lets the
    // progress window see Cancel first.
    bool StopRequested() override;
};

// The report function handler: the string "0" for a call nothing recognises.
void ReportDoFunction(TnqReport* report, const std::string& name, const Variant& p1,
                      const Variant& p2, const Variant& p3, Variant& value);

// An assignment made by a script, as TInterpretator makes it.
void ReportSetValue(TnqReport* report, const std::string& name, const Variant& value);

// The global variable holding element `index` of array `array`.
std::string ArrayElementName(std::string_view array, const Variant& index);

} // namespace nq
