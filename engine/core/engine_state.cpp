/*
 * Resets the engine-wide state to its defaults and records drawing messages once each, keeping at
 * most one hundred.
 */
#include "engine/core/engine_state.h"

#include <algorithm>

namespace nq {

void resetEngineState()
{
    engineState() = EngineState{};
}

void reportDrawingError(std::string message)
{
    std::vector<std::string>& errors = engineState().DrawingErrors;
    if (errors.size() < 100 && std::find(errors.begin(), errors.end(), message) == errors.end())
        errors.push_back(std::move(message));
}

} // namespace nq
