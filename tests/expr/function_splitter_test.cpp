/*
 * Checks TnqFunctionSplitter, which walks an expression and collects calls to the functions named
 * in its match list, keeping the case in which they were written. split() matches SUM and count
 * without regard to case and returns what the splitter appended to its output list. Nested calls
 * come out inner first. Variable names are followed into their stored expressions.
 */
#include "engine/core/errors.h"
#include "engine/core/variables.h"
#include "engine/expr/function_splitter.h"

#include <gtest/gtest.h>

using namespace nq;

namespace {

StringList split(const std::string& text, const TnqVariables* variables = nullptr)
{
    StringList match = {"SUM", "count"};
    StringList found;
    TnqFunctionSplitter splitter(match, variables, found);
    splitter.Split(text);
    return found;
}

} // namespace

TEST(FunctionSplitter, FindsMatchingCallsAsWritten)
{
    // Only the call that opens the text, or that opens a bracket of a text made only of brackets,
    // is examined. "SUM(a) + SUM(b)" yields the first call and "1 + SUM(b)" yields none, while the
    // opening call's arguments are still searched.
    struct Case {
        const char* text;
        StringList found;
    } cases[] = {
        {"[SUM([Price])]", {"SUM([Price])"}},
        {"SUM(a) + SUM(b)", {"SUM(a)"}},
        {"1 + SUM(b)", {}},
        {"  sum(a, Band1, 1)  ", {"sum(a, Band1, 1)"}},
        {"MAXNUM(SUM(x), COUNT(Band1))", {"SUM(x)", "COUNT(Band1)"}},
        {"SUM(SUM(x))", {"SUM(x)", "SUM(SUM(x))"}},
        {"Total: [SUM(a)] and [COUNT(B)]", {}}, // not bracket-only: stops at the first "["
        {"[a] [SUM(q)]", {"SUM(q)"}},
        {"AVG(a)", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split(c.text), c.found) << c.text;
}

TEST(FunctionSplitter, FollowsVariablesIntoTheirExpressions)
{
    TnqVariables vars;
    vars.SetVariable("Total", Variant("SUM([Qty])"));
    vars.SetVariable("Loop", Variant("[Loop] + 1"));
    vars.SetVariable("Self", Variant("Self"));
    EXPECT_EQ(split("[Total]", &vars), (StringList{"SUM([Qty])"}));
    EXPECT_EQ(split("Total", &vars), (StringList{"SUM([Qty])"}));
    // A variable naming itself is followed once, not forever.
    EXPECT_EQ(split("[Loop]", &vars), StringList{});
    EXPECT_EQ(split("Self", &vars), StringList{});
}

TEST(FunctionSplitter, FailsOnAnUnclosedArgumentList)
{
    EXPECT_THROW(split("SUM(a"), Error);
}
