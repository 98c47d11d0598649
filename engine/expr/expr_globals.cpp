/*
 * Holds one TnqGlobals behind a function-local pointer. exprGlobals creates it on first use, and
 * resetExprGlobals replaces it with a freshly constructed one, so the script variables of the old
 * instance are discarded.
 */
#include "engine/expr/expr_globals.h"

#include "engine/expr/script_constant_table.h"

#include <memory>

namespace nq {
namespace {

std::unique_ptr<TnqGlobals>& instance()
{
    static std::unique_ptr<TnqGlobals> globals;
    return globals;
}

} // namespace

TnqGlobals::TnqGlobals()
{
    GlobalVariables.SetSorted(true);
    ScriptConstants.SetSorted(true);
    LoadScriptConstants(ScriptConstants);
}

TnqGlobals& exprGlobals()
{
    auto& g = instance();
    if (!g)
        g = std::make_unique<TnqGlobals>();
    return *g;
}

void resetExprGlobals()
{
    instance() = std::make_unique<TnqGlobals>();
}

} // namespace nq
