/*
 * Tests the nqreport eval, expand and script commands by calling each command function with an
 * argument list and comparing its exit status and everything it writes to standard output. Before
 * each call, run resets the engine state and the expression globals, so variables set by one case
 * cannot leak into the next. It also sends std::cout into a string for the length of the call. In
 * these cases a result exits 0, an expression or script error exits 1 with a one-line report, and
 * the malformed argument lists exit 2.
 */
#include "engine/core/engine_state.h"
#include "engine/expr/expr_globals.h"
#include "tools/nqreport/expr_commands.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

using namespace nqreport;

namespace {

struct Output {
    int status = 0;
    std::string text;
};

// Gives back the command's status and its captured output; the old stream buffer is put back
// before the capture is read, so later test output reaches the console again.
Output run(int (*command)(const Arguments&), const Arguments& args)
{
    nq::resetEngineState();
    nq::resetExprGlobals();
    std::ostringstream captured;
    std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
    Output out;
    out.status = command(args);
    std::cout.rdbuf(previous);
    out.text = captured.str();
    return out;
}

// Every call writes to the same path and overwrites it, so the script tests replace one another's
// files and the single remove at the end deletes whichever script was written last.
std::string scriptFile(const std::string& text)
{
    std::string path = ::testing::TempDir() + "expr_commands_test.txt";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

TEST(EvalCommand, PrintsKindAndText)
{
    // Each case holds the full argument list, the expected status and the exact output; a result
    // prints as its kind, a tab and its text, and a failure prints "error" in place of the kind.
    struct Case {
        Arguments args;
        int status;
        const char* output;
    } cases[] = {
        {{"2+3"}, 0, "float\t5\n"},
        {{"'a' + 'b'"}, 0, "string\tab\n"},
        {{"7/0"}, 0, "integer\t0\n"},
        {{"(1 > 0) OR (2 > 1)"}, 0, "integer\t2\n"},
        {{"TRUE"}, 0, "boolean\t-1\n"},
        {{"Null"}, 0, "null\t\n"},
        {{"STRTODATE('2003-1-5') + 1"}, 0, "datetime\t2003-1-6\n"},
        {{"STRTORMB('123.45')"}, 0, "string\t壹佰贰拾叁圆肆角伍分\n"},
        {{"--var", "Total=[Qty]*[Price]", "--var", "Qty=2", "--var", "Price=3", "Total"},
         0,
         "float\t6\n"},
        {{"--var", "Total=[Qty]*[Price]", "--global", "Total=ROUND(7)", "Total"},
         0,
         "integer\t7\n"},
        {{"7 MOD 0"}, 1, "error\tDivision by zero\n"},
        {{"Foo"}, 1, "error\t符号没定义 \"FOO\"\n"},
        {{"f(1"}, 1, "error\t\n"},
    };
    for (const auto& c : cases) {
        Output out = run(runEval, c.args);
        // The expression or variable name is always the last argument, so it labels a failing
        // case.
        EXPECT_EQ(out.status, c.status) << c.args.back();
        EXPECT_EQ(out.text, c.output) << c.args.back();
    }
    // An empty argument list and a --var value with no "=" both count as usage errors and give
    // status 2.
    EXPECT_EQ(run(runEval, {}).status, 2);
    EXPECT_EQ(run(runEval, {"--var", "novalue", "1"}).status, 2);
}

TEST(ExpandCommand, PrintsTheExpandedLine)
{
    EXPECT_EQ(run(runExpand, {"--var", "X=1234.5", "[X #N9.2] | [X #N#,##0.00] | [X #N0]"}).text,
              "1234.50 | 1,234.50 | 1235\n");
    EXPECT_EQ(run(runExpand, {"[0 #B否;是]/[1 #B否;是]"}).text, "否/是\n");
    EXPECT_EQ(run(runExpand, {"--hide-zeros", "[0]|[0.0]|[1]"}).text, "||1\n");
    // The --format value changes how a bare number is written, here as 1,234.50 with grouping and
    // two decimals.
    EXPECT_EQ(run(runExpand, {"--format", "0x01030200", "[1234.5]"}).text, "1,234.50\n");
    EXPECT_EQ(run(runExpand, {"--format", "0x01040000", "--pattern", "0.0", "[2]"}).text, "2.0\n");
    Output failed = run(runExpand, {"a [Foo] b"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.text, "error\t符号没定义 \"FOO\"\n");
}

TEST(ScriptCommand, PrintsTheGlobalsItSetSortedByName)
{
    std::string path = scriptFile("begin\n"
                                  "  n := 0;\n"
                                  "  for i := 1 to 3 do INC(n);\n"
                                  "  A[1] := 'x';\n"
                                  "  b := n > 2\n"
                                  "end\n");
    Output out = run(runScript, {path});
    EXPECT_EQ(out.status, 0);
    // Names are sorted bytewise, so "Arr_A_1" for the array element A[1] comes before lowercase
    // "b". The loop runs i from 1 to 3 and leaves it at 4, and INC runs three times, so n is 3 and
    // b = 3 > 2 holds.
    EXPECT_EQ(out.text, "Arr_A_1\tstring\tx\nb\tinteger\t1\ni\tfloat\t4\nn\tfloat\t3\n");

    out = run(runScript, {scriptFile("begin\n  x := 1\n  y := 2\nend\n")});
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.text, "Line 3/3: Need \";\" or \"end\" here\n");

    out = run(runScript, {scriptFile("x := y")});
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.text, "error\t符号没定义 \"Y\"\n");
    std::remove(path.c_str());
}
