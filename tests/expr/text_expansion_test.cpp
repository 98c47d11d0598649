/*
 * Checks that ExpandBracketsWith replaces each bracketed name or expression in a line with its
 * value, formatted either by the object format or by a format written after # inside the bracket.
 * The fixture sends both the parser's name callback and the lookup handed to the expansion through
 * one lookup method. That way, names inside evaluated text resolve from the same table, and every
 * resolution is counted. Engine and expression state are reset before each test. Tests then set
 * the blank-row flag and the aggregate-registration flag on that state to check the two passes
 * that print only some brackets or none.
 */
#include "describe.h"
#include "engine/core/engine_state.h"
#include "engine/expr/display_format.h"
#include "engine/expr/expr_globals.h"
#include "engine/expr/text_expansion.h"

#include <gtest/gtest.h>
#include <map>

using namespace nq;

namespace {

// A report stand-in: known names have values, any other text is evaluated.
class Expansion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both resets run first so that flags such as FillingBlankRows, and the parser's
        // CurrentValue, left by another test cannot change this one's output.
        resetEngineState();
        resetExprGlobals();
        TnqParser& parser = exprGlobals().Parser;
        // The parser calls back here for names it meets while evaluating text; for example, "A +
        // B" resolves A and B through lookup and gives 3.
        parser.OnGetValue = [this](const std::string& name, Variant& v) { lookup(name, v); };
        getValue = [this](const std::string& name, Variant& v) { lookup(name, v); };
    }

    void lookup(const std::string& name, Variant& v)
    {
        // The count goes up before the table is checked, so an evaluated expression adds one for
        // itself plus one for each name the parser resolves inside it.
        ++lookups;
        auto it = values.find(name);
        if (it != values.end())
            v = it->second;
        else
            v = exprGlobals().Parser.Calc(name);
    }

    // The line is taken by value and expanded in place, so the caller's text is left as it was.
    std::string expand(std::string line, const ObjectFormat& format = {})
    {
        ExpandBracketsWith(getValue, format, line);
        return line;
    }

    // BR holds bracket text to show that an expanded value is not scanned again; ZERO and FZERO
    // differ only in kind, for the zero-hiding test.
    std::map<std::string, Variant> values{
        {"A", Variant(1)},       {"B", Variant(2)},     {"X", Variant(5)},     {"ZERO", Variant(0)},
        {"FZERO", Variant(0.0)}, {"LINE#", Variant(7)}, {"BR", Variant("[A]")}};
    ValueLookup getValue;
    int lookups = 0;
};

} // namespace

TEST_F(Expansion, ReplacesEachBracketAndKeepsTheRest)
{
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        {"Total: [A] and [B]", "Total: 1 and 2"},
        {"[IF(X > 0, ']', '')]", "]"},
        {"[A][B]", "12"},
        {"[BR]", "[A]"}, // a value is not expanded again
        {"ends with [", "ends with ["},
        {"[", "["},
        {"no brackets", "no brackets"},
        {"open [A and [B]", "open [A and [B]"}, // a "[" never closed ends the scan
        {"[[A]]", "1"},                         // the inner bracket is a bracketed name
        {"[A + B #N9.2] kg", "3.00 kg"},
        {"\xB0\x5B[A]\xB0\x5D", "\xB0\x5B"
                                "1"
                                "\xB0\x5D"}, // trail bytes "[" and "]" are text
    };
    for (const auto& c : cases)
        EXPECT_EQ(expand(c.line), c.expected) << c.line;
}

TEST_F(Expansion, KeepsTheLastValueForHighlightConditions)
{
    // After two brackets, CurrentValue holds X's 5 rather than A's 1, so it reflects the last
    // bracket expanded.
    expand("[A] [X]");
    EXPECT_EQ(describe(exprGlobals().CurrentValue), "integer 5");
}

TEST_F(Expansion, HidesZerosOfNumbersOnly)
{
    ObjectFormat hide;
    hide.HideZeros = true;
    // Of these values, only the integer and float zeros become empty under HideZeros; the zero
    // datetime prints as a date, and the string "0" keeps its text.
    values["DZERO"] = Variant::dateTime(0);
    values["SZERO"] = Variant("0");
    EXPECT_EQ(expand("[ZERO]|[FZERO]|[DZERO]|[SZERO]|[A]", hide), "||1899-12-30|0|1");
    // Without the flag, the float zero prints as 0, just like the integer.
    EXPECT_EQ(expand("[ZERO]|[FZERO]"), "0|0");
}

TEST_F(Expansion, AppliesTheObjectFormatUnlessTheBracketHasItsOwn)
{
    ObjectFormat money;
    money.FormatCode = FormatWord{dcNumber, 1, 2, '.'}.code();
    // The object format gives X two decimals (5.00), while #N0 in the second bracket overrides it
    // and prints 5.
    EXPECT_EQ(expand("[X] [X #N0]", money), "5.00 5");
}

TEST_F(Expansion, BlankRowsEvaluateOnlyBracketsWithHash)
{
    // In blank rows only [LINE#] is evaluated, and [A] becomes empty without a lookup, so the
    // count is one.
    engineState().FillingBlankRows = true;
    EXPECT_EQ(expand("[A]|[LINE#]"), "|7");
    EXPECT_EQ(lookups, 1);
}

TEST_F(Expansion, RegistrationPassPrintsNothing)
{
    // While aggregates are being registered, every bracket is still evaluated but replaced by
    // nothing, so only the literal text remains.
    engineState().PreparingAggregates = true;
    EXPECT_EQ(expand("x[A]y[B]z"), "xyz");
    EXPECT_EQ(lookups, 2); // the values are still computed
}
