/*
 * Holds one hook set, built empty on first use and shared.
 */
#include "engine/expr/run_hooks.h"

namespace nq {

TnqRunHooks& runHooks()
{
    static TnqRunHooks hooks;
    return hooks;
}

} // namespace nq
