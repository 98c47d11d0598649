/*
 * Checks TnqInterpretator's script compiler and runner. PrepareScript turns source lines into a
 * list of instructions plus errors, and DoScript runs that list. The tests read the compiled form
 * directly: a line may begin with jump kind 1 (taken on zero) or 2 (always), followed by a
 * two-byte target. Byte 3 marks a procedure call, and an assignment is the target name followed by
 * its expression in postfix. TestInterpreter keeps variables in a TnqVariables and records each
 * function call, so a run is checked by the variables it leaves. StoppableInterpreter also counts
 * the stop requests.
 */
#include "describe.h"
#include "engine/core/errors.h"
#include "engine/core/variables.h"
#include "engine/expr/interpreter.h"
#include "engine/expr/script_compiler.h"

#include <gtest/gtest.h>

using namespace nq;

namespace {

// Names live in a list; functions are recorded and give 0.
class TestInterpreter : public TnqInterpretator {
public:
    TnqVariables vars;
    StringList calls;

    void GetValue(const std::string& name, Variant& value) override
    {
        // An unknown name throws, so a script that reads a variable before setting it fails rather
        // than reading null.
        const TVariable* v = vars.Find(name);
        if (!v)
            throw Error("undefined " + name);
        value = v->Value;
    }
    void SetValue(const std::string& name, const Variant& value) override
    {
        vars.SetVariable(name, value);
    }
    void DoFunction(const std::string& name, const Variant& p1, const Variant&, const Variant&,
                    Variant& value) override
    {
        // Only the name and first argument are recorded, which is enough to count calls.
        calls.push_back(name + "(" + p1.string() + ")");
        value = Variant(0);
    }

    // Compiles and runs; the compile error, or "".
    std::string run(const StringList& source)
    {
        StringList compiled, errors;
        // Only the first error is returned, and a script with any error is not run, even though
        // part of it compiled.
        PrepareScript(source, compiled, errors);
        if (!errors.empty())
            return errors[0];
        DoScript(compiled);
        return {};
    }

    std::string value(const std::string& name) { return describe(vars.GetVariable(name)); }
};

StringList compile(const StringList& source, std::string* error = nullptr)
{
    // A plain TnqInterpretator is enough here, because compiling calls no variable or function.
    TnqInterpretator interpreter;
    StringList compiled, errors;
    interpreter.PrepareScript(source, compiled, errors);
    if (error)
        *error = errors.empty() ? std::string() : errors[0];
    return compiled;
}

std::string jump(char kind, int target)
{
    // The kind byte comes first, then the target index with its low byte first. For example,
    // target 3 gives the bytes kind, 3, 0.
    return std::string{kind, char(target & 0xFF), char(target >> 8)};
}

} // namespace

TEST(ScriptCompiler, LaysOutConditionsJumpsAndAssignments)
{
    StringList code =
        compile({"if [Qty] > 0 then Memo1.Visible := True else Memo1.Visible := False"});
    // The if becomes four lines: a jump on false to the else branch at 3, the then branch, a jump
    // past the else to 4, and the else branch. In the loops below, while jumps back to its test at
    // 0. for assigns, tests with a jump out to 5, runs the body, increments, and jumps back to 1.
    // repeat's test jumps back to 0 while false.
    ASSERT_EQ(code.size(), 4u);
    EXPECT_EQ(code[0], jump(1, 3) + "[Qty] 0 >");
    EXPECT_EQ(code[1], "Memo1.Visible True ");
    EXPECT_EQ(code[2], jump(2, 4));
    EXPECT_EQ(code[3], "Memo1.Visible False ");

    EXPECT_EQ(compile({"while i < 3 do i := i + 1"}),
              (StringList{jump(1, 3) + "i 3 <", "i i 1 +", jump(2, 0)}));
    EXPECT_EQ(compile({"for i := 1 to n do INC(k)"}),
              (StringList{"i 1 ", jump(1, 5) + "i n \x02", "\x03INC(k)", "i i 1 +", jump(2, 1)}));
    EXPECT_EQ(compile({"repeat i := i + 1 until i >= 3"}),
              (StringList{"i i 1 +", jump(1, 0) + "i 3 \x01"}));
    // A bare procedure call is given (0) as its argument list.
    EXPECT_EQ(compile({"begin NEWPAGE; exit end"}), (StringList{"\x03NEWPAGE(0)", "\x03"
                                                                                  "exit(0)"}));
    // An assignment to an indexed name becomes a SETARRAY call.
    EXPECT_EQ(compile({"A[i + 1] := 5"}), (StringList{"\x03SETARRAY(A, i + 1, 5)"}));
    EXPECT_EQ(compile({"a := 1; b := 2"}), (StringList{"a 1 "})); // one statement only
    EXPECT_EQ(compile({"if a=1 then x := 1"}), (StringList{jump(1, 2) + "a 1 =", "x 1 "}));
    // A statement may stand on its own line and end with ';'.
    EXPECT_EQ(compile({"begin", "  ShowBand(Band1);", "end;"}),
              (StringList{"\x03ShowBand(Band1)"}));
}

TEST(ScriptCompiler, ReportsTheFirstErrorWithItsSourcePosition)
{
    // Positions are line and column, counted from 1, at the first character that broke the rule.
    // In "if a b := 1", 'b' is at column 6. "ifa" is read as one name, so the "=" at column 4 is
    // where ":=" was wanted. Comments in braces or after // are skipped but still count toward
    // line and column.
    struct Case {
        StringList source;
        const char* error;
    } cases[] = {
        {{"begin a := 1 b := 2 end"}, "Line 1/14: Need \";\" or \"end\" here"},
        {{"if a b := 1"}, "Line 1/6: Need \"then\" here"},
        {{"repeat a := 1 b"}, "Line 1/15: Need \";\" or \"until\" here"},
        {{"while a b := 1"}, "Line 1/9: Need \"do\" here"},
        {{"for i := 1 do x := 1"}, "Line 1/12: Need \"to\" here"},
        {{"for i := 1 to 3 x := 1"}, "Line 1/17: Need \"do\" here"},
        {{"goto x"}, "Line 1/6: \"goto\" label must be a number"},
        {{"x 1"}, "Line 1/3: Need \":=\" here"},
        {{"NEWPAGE"}, "Line 1/8: Need \":=\" here"},
        {{"ifa=1 then x := 1"}, "Line 1/4: Need \":=\" here"},
        {{"x := (1 + 2"}, "Line 1/12: Need \")\" here"},
        {{"x := [abc"}, "Line 1/6: Need \"]\" here"},
        {{"x := f(1 2)"}, "Line 1/10: Need \",\" or \")\" here"},
        {{"{ a comment", "  over two lines }", "begin", "\tx := 1;", "  y 2", "end"},
         "Line 5/5: Need \":=\" here"},
        {{"begin // x := (", "  y 2;", "end"}, "Line 2/5: Need \":=\" here"},
    };
    for (const auto& c : cases) {
        std::string error;
        compile(c.source, &error);
        EXPECT_EQ(error, c.error) << c.source[0];
    }
}

TEST(ScriptCompiler, RefusesScriptsBeyondItsLimits)
{
    // Each limit stops compilation with its own message: script length, the number of labels, and
    // nesting depth in expressions or in begin blocks.
    std::string error;
    compile({"x := '" + std::string(32000, 'a') + "'"}, &error);
    EXPECT_EQ(error, "Line 1/32001: Script longer than 32000 bytes");

    StringList labels{"begin"};
    for (int i = 0; i < 102; ++i)
        labels.push_back(std::to_string(i) + ": x := 1;");
    labels.push_back("end");
    compile(labels, &error);
    EXPECT_EQ(error, "Line 103/1: More than 101 labels");

    compile({"x := " + std::string(1000, '(')}, &error);
    EXPECT_NE(error.find("Expression nested too deeply"), std::string::npos);
    std::string deep;
    for (int i = 0; i < 1000; ++i)
        deep += "begin ";
    compile({deep}, &error);
    EXPECT_NE(error.find("Expression nested too deeply"), std::string::npos);
}

TEST(ScriptCompiler, KeepsWhatWasCompiledBeforeAnError)
{
    std::string error;
    // Statements compiled before the faulty one stay in the output.
    StringList code = compile({"begin x := 1; y := 2; z 3 end"}, &error);
    EXPECT_EQ(code, (StringList{"x 1 ", "y 2 "}));
    EXPECT_FALSE(error.empty());
}

TEST(ScriptCompiler, BracesInsideLiteralsAreText)
{
    TestInterpreter t;
    // Quotes are scanned before comments, so braces and // inside a literal stay text.
    EXPECT_EQ(t.run({"s := 'a {b} // c'"}), "");
    EXPECT_EQ(t.value("s"), "string a {b} // c");
}

TEST(ScriptRunner, RunsLoopsLabelsAndCompounds)
{
    TestInterpreter t;
    // goto 10 leaves the for loop when k is 2 and jumps over n := 100, and the repeat leaves i at
    // its first value that met the test.
    EXPECT_EQ(t.run({"begin", "  n := 0; i := 0;", "  repeat i := i + 1 until i >= 3;",
                     "  for k := 1 to 3 do", "    begin n := n + k; if k = 2 then goto 10 end;",
                     "  n := 100;", "  10: while n < 20 do n := n * 2;",
                     "  if n > 20 then begin m := 'big'; end else m := 'small'", "end"}),
              "");
    EXPECT_EQ(t.value("i"), "float 3");
    EXPECT_EQ(t.value("k"), "float 2");
    EXPECT_EQ(t.value("n"), "float 24"); // 1 + 2 = 3, doubled to 24
    EXPECT_EQ(t.value("m"), "string big");
}

TEST(ScriptRunner, ForLoopEndsOnePastItsLimit)
{
    TestInterpreter t;
    // The body runs three times, and the counter is left at the first value that failed the test.
    EXPECT_EQ(t.run({"for i := 1 to 3 do INC(n)"}), "");
    EXPECT_EQ(t.calls, (StringList{"INC(n)", "INC(n)", "INC(n)"}));
    EXPECT_EQ(t.value("i"), "float 4");
}

TEST(ScriptRunner, ExitStopsTheScript)
{
    TestInterpreter t;
    EXPECT_EQ(t.run({"begin a := 1; exit; a := 2 end"}), "");
    EXPECT_EQ(t.value("a"), "float 1");
}

TEST(ScriptRunner, ConditionsJumpOnlyOnZero)
{
    TestInterpreter t;
    t.vars.SetVariable("n", Variant::null());
    t.vars.SetVariable("t", Variant(true));
    // A null condition does not jump, so the then branch runs. Text that is not a number throws
    // VariantError.
    EXPECT_EQ(t.run({"begin if n then a := 1 else a := 2; if t then b := 1 else b := 2 end"}), "");
    EXPECT_EQ(t.value("a"), "float 1");
    EXPECT_EQ(t.value("b"), "float 1");
    EXPECT_THROW(t.run({"if 'abc' then a := 1"}), VariantError);
    // An undefined goto label ends the script instead of looping.
    EXPECT_EQ(t.run({"begin goto 99; c := 1 end"}), "");
    EXPECT_EQ(t.value("c"), "null ");
}

TEST(ScriptRunner, EndlessLoopsStayInterruptible)
{
    TestInterpreter t;
    t.vars.SetVariable("x", Variant(0));
    int idle = 0;
    // Throwing from OnIdle is the way out of a loop that never ends, and the exception reaches
    // run's caller.
    t.OnIdle = [&] {
        if (++idle == 3)
            throw Error("cancelled");
    };
    EXPECT_THROW(t.run({"while 1 do x := x + 1"}), Error);
    EXPECT_EQ(idle, 3);
}

// Asked at every jump back; stops the script from the given question on.
class StoppableInterpreter : public TestInterpreter {
public:
    int questions = 0;
    int stopAt = 0;

    // Every question is counted. With stopAt 0 the interpreter never stops, so a loop that ends by
    // itself still shows how often it asked.
    bool StopRequested() override { return ++questions >= stopAt && stopAt > 0; }
};

TEST(ScriptRunner, AStopRequestEndsTheScriptAtItsNextJumpBack)
{
    struct Case {
        StringList script;
        int stopAt;
        int questions; // jumps back taken
        std::string x;
    };
    const std::vector<Case> cases = {
        {{"while 1 do x := x + 1"}, 50, 50, "float 50"},
        {{"repeat x := x + 1 until 0"}, 7, 7, "float 7"},
        {{"begin 10: x := x + 1; goto 10 end"}, 3, 3, "float 3"},
        {{"for i := 1 to 100000000 do x := x + 1"}, 20, 20, "float 20"},
        // Forward jumps never ask: a loop cannot come of them.
        {{"begin if x then y := 1 else y := 2; goto 5; x := 9; 5: x := x + 1 end"},
         1,
         0,
         "float 1"},
        // A loop that ends by itself asked at each round and was never stopped.
        {{"while x < 4 do x := x + 1"}, 0, 4, "float 4"},
    };
    // Each case gets a fresh interpreter with x at 0, so stopping at the nth question leaves n
    // loop bodies run.
    for (const Case& c : cases) {
        StoppableInterpreter t;
        t.vars.SetVariable("x", Variant(0));
        t.stopAt = c.stopAt;
        EXPECT_EQ(t.run(c.script), "") << c.script[0];
        EXPECT_EQ(t.questions, c.questions) << c.script[0];
        EXPECT_EQ(t.value("x"), c.x) << c.script[0];
    }
}

TEST(ScriptRunner, RefusesMalformedInstructions)
{
    TestInterpreter t;
    // An instruction too short to hold its target throws Error.
    EXPECT_THROW(t.DoScript({std::string(1, '\x01')}), Error);
    EXPECT_THROW(t.DoScript({std::string("\x02\x00", 2)}), Error);
    // A complete jump to 65535, past the end, ends the run, so the line after it never executes.
    t.DoScript({std::string("\x02\xff\xff", 3), "never 1 "});
    EXPECT_EQ(t.value("never"), "null ");
}

TEST(ScriptCompiler, SurvivesArbitraryText)
{
    const std::string alphabet = "ab1 :=;()[]'{}/+<>\rbeginendifthenwhile";
    TnqInterpretator interpreter;
    // OnIdle throws, so a random script that loops forever ends as an Error, which the loop below
    // catches.
    interpreter.OnIdle = [] { throw Error("endless"); };
    StringList compiled, errors;
    unsigned seed = 12345;
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        // The length is taken from the seed before it is stepped, so it stays below 40.
        int length = int(seed % 40);
        for (int i = 0; i < length; ++i) {
            // This is the common C rand() step. Bits 16 and up are used because the low bits of
            // this step repeat quickly.
            seed = seed * 1103515245u + 12345u;
            text += alphabet[(seed >> 16) % alphabet.size()];
        }
        seed = seed * 1103515245u + 12345u;
        interpreter.PrepareScript({text}, compiled, errors);
        try {
            interpreter.DoScript(compiled);
        } catch (const Error&) {
        }
        // errors is reused across iterations, so this check also relies on PrepareScript clearing
        // it and reporting at most one error.
        EXPECT_LE(errors.size(), 1u);
    }
}
