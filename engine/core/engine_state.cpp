#include "engine/core/engine_state.h"

#include <algorithm>

namespace nq {
namespace {

EngineState& instance()
{
    static EngineState state;
    return state;
}

} // namespace

EngineState& engineState()
{
    return instance();
}

void resetEngineState()
{
    instance() = EngineState{};
}

void reportDrawingError(std::string message)
{
    std::vector<std::string>& errors = instance().DrawingErrors;
    if (errors.size() < 100 && std::find(errors.begin(), errors.end(), message) == errors.end())
        errors.push_back(std::move(message));
}

} // namespace nq
