#pragma once
// The library holding STRTORMB, amounts as Chinese upper-case currency text.

#include "engine/expr/function_library.h"

namespace nq {

class TMyFunctionLibrary : public TnqFunctionLibrary {
public:
    TMyFunctionLibrary();
    void DoFunction(int FNo, const Variant& p1, const Variant& p2, const Variant& p3,
                    Variant& Val) override;
};

} // namespace nq
