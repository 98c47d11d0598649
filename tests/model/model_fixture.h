#pragma once
// A clean engine state and empty registries for every test of the object model.

#include "engine/core/engine_state.h"
#include "engine/model/addin_registry.h"
#include "engine/model/band.h"
#include "engine/model/expression_hooks.h"
#include "engine/model/function_library_registry.h"

#include <gtest/gtest.h>

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

private:
    static void reset()
    {
        nq::resetEngineState();
        nq::resetExpressionHooks();
        nq::addInRegistry().clear();
        nq::functionLibraryRegistry().clear();
        nq::bandHooks() = {};
    }
};
