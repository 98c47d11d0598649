#pragma once
// The standard library: string, date, number and dialog functions and the five
// aggregate functions. Arguments arrive as texts and are evaluated with the shared
// parser only where a function needs them, in the order it needs them.

#include "engine/expr/function_library.h"

namespace nq {

class TnqStdFunctionLibrary : public TnqFunctionLibrary {
public:
    // Function numbers: positions in the sorted name list.
    enum Function {
        fnAvg,
        fnCount,
        fnDayOf,
        fnFormatDateTime,
        fnFormatFloat,
        fnFormatText,
        fnInput,
        fnLength,
        fnLowerCase,
        fnMax,
        fnMaxNum,
        fnMessageBox,
        fnMin,
        fnMinNum,
        fnMonthOf,
        fnNameCase,
        fnPos,
        fnSum,
        fnTrim,
        fnUpperCase,
        fnYearOf,
    };

    TnqStdFunctionLibrary();
    void DoFunction(int FNo, const Variant& p1, const Variant& p2, const Variant& p3,
                    Variant& Val) override;
};

} // namespace nq
