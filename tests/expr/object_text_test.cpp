// Text objects printed with the expression engine started: their brackets, highlight
// conditions and scripts go through the parser and the interpreter.

#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/expr/expr_engine.h"
#include "engine/expr/expr_globals.h"
#include "engine/expr/run_hooks.h"
#include "engine/model/expression_hooks.h"
#include "engine/model/memo_view.h"
#include "engine/model/report.h"

#include <gtest/gtest.h>

using namespace nq;

namespace {

// Fixture that starts the expression engine with fresh globals and hooks, points the parser at a
// bare report and switches to printing mode, so memo text is evaluated as it would be on a page.
class ObjectText : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetEngineState();
        resetExprGlobals();
        // Clears every run hook so no callback left by an earlier test reaches this one.
        runHooks() = {};
        StartExpressionEngine();
        PointParserAt(&report);
        engineState().DocumentMode = DocumentModeKind::Printing;
        memo.Width = 300;
        memo.Height = 40;
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the parser stops pointing at report
        // while report still exists.
        PointParserAt(nullptr);
        resetExpressionHooks();
        resetEngineState();
    }

    TnqReport report;
    TnqMemoView memo;
};

} // namespace

TEST_F(ObjectText, BracketsExpandUnderTheObjectsFormat)
{
    memo.Memo = {"sum [1 + 2]", "[2.5 * 2]"};
    memo.FormatCode = 0x01010200 | '.'; // number, fixed, 2 decimals
    // Measuring the height is what fills ExpandedText, so it must come before the check.
    memo.NeededHeight();
    EXPECT_EQ(memo.ExpandedText, (StringList{"sum 3.00\x01", "5.00\x01"}));
}

TEST_F(ObjectText, HighlightConditionInPostfixFormDecides)
{
    memo.Memo = {"x"};
    memo.Highlight.FontStyle = fsItalic;
    // The first condition holds and keeps the highlight's italic style; the second fails and
    // leaves no style bits.
    for (const auto& [condition, style] : {std::pair{"1 > 0", fsItalic}, std::pair{"1 > 2", 0}}) {
        memo.HighlightCondition = exprGlobals().Parser.ToPostfix(condition);
        ByteWriter page;
        // The object is written as it would be to a built page and read back, so the style checked
        // is the one stored in the stream, not the one on memo.
        memo.WriteBuilt(page);
        ByteReader reader(page.data());
        ASSERT_EQ(reader.readByte(), otMemo);
        TnqMemoView written;
        written.StoreMode = 1;
        written.LoadFromStream(reader);
        EXPECT_EQ(written.Font.Style, style) << condition;
    }
}

TEST_F(ObjectText, ScriptRunsBeforeTheTextIsWritten)
{
    memo.Memo = {"x"};
    StringList compiled;
    StringList errors;
    exprGlobals().Interpreter.PrepareScript({"VISIBLE := 0"}, compiled, errors);
    ASSERT_TRUE(errors.empty());
    memo.Script = compiled;
    ByteWriter page;
    memo.WriteBuilt(page);
    // The script sets VISIBLE to 0 before any output, so WriteBuilt leaves the page empty.
    EXPECT_FALSE(memo.isVisible());
    EXPECT_EQ(page.position(), 0u);
}
