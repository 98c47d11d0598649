#include "engine/core/engine_state.h"

namespace nq {
namespace {

EngineState& instance()
{
    static EngineState state;
    return state;
}

} // namespace

EngineState& engineState() { return instance(); }

void resetEngineState() { instance() = EngineState{}; }

} // namespace nq
