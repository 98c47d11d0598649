#include "engine/expr/rmb_function_library.h"

#include "engine/expr/currency_text.h"
#include "engine/expr/expr_globals.h"

namespace nq {

TMyFunctionLibrary::TMyFunctionLibrary()
{
    SetNames({"STRTORMB"});
}

void TMyFunctionLibrary::DoFunction(int FNo, const Variant& p1, const Variant&, const Variant&,
                                    Variant& Val)
{
    if (FNo != 0)
        return;
    Val = Variant(0);
    // A bad amount gives "ERROR"; only an argument that cannot be evaluated raises.
    std::string amount = exprGlobals().Parser.Calc(p1.toText()).toText();
    Val = Variant(StrToRmb(amount));
}

} // namespace nq
