/*
 * Exercises TnqParser, which evaluates expression text, asks OnGetValue for names and OnFunction
 * for calls it does not handle itself, and converts text to the postfix form read by CalcPostfix.
 * Tables of expressions pin results, operator priorities, error messages and complexity limits.
 * Recorder captures exactly what reaches the callbacks, and the static lexical helpers are checked
 * against the positions they leave. A brute-force run over short byte strings checks that every
 * input ends in a value or an Error.
 */
#include "describe.h"
#include "engine/core/errors.h"
#include "engine/core/locale_data.h"
#include "engine/expr/parser.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace nq;

namespace {

// Evaluates with a fresh parser and no callbacks assigned, so only literals and built-in functions
// are usable; describe renders the result as its type and value.
std::string calc(const std::string& expression)
{
    TnqParser parser;
    return describe(parser.Calc(expression));
}

// Returns the Error message, or "no error: " followed by the value; every name reads as 1, so the
// cases can use names freely.
std::string errorOf(const std::string& expression)
{
    TnqParser parser;
    parser.OnGetValue = [](const std::string&, Variant& v) { v = Variant(1); };
    try {
        Variant v = parser.Calc(expression);
        return "no error: " + describe(v);
    } catch (const Error& e) {
        return e.what();
    }
}

// Records what reaches the callbacks.
struct Recorder {
    // Names in the order OnGetValue received them; each lookup returns the count so far, so the
    // first name reads as 1 and the second as 2.
    std::vector<std::string> names;
    // One entry per OnFunction call: the name and its three arguments joined by '|', with missing
    // arguments empty; every call returns 0.
    std::vector<std::string> calls;
    TnqParser parser;

    Recorder()
    {
        parser.OnGetValue = [this](const std::string& name, Variant& v) {
            names.push_back(name);
            v = Variant(int(names.size()));
        };
        parser.OnFunction = [this](const std::string& name, const Variant& p1, const Variant& p2,
                                   const Variant& p3, Variant& val) {
            calls.push_back(name + "|" + p1.string() + "|" + p2.string() + "|" + p3.string());
            val = Variant(0);
        };
    }
};

} // namespace

TEST(Parser, EvaluatesTheDesignedResults)
{
    // The rows pin types as well as values: arithmetic yields float, comparisons and logical
    // operators yield integer, 7/0 yields integer 0 rather than an error, and an operand following
    // a complete one, as in "1 2", does not change the result.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"", "integer 0"},
        {"2+3", "float 5"},
        {"7/2", "float 3.5"},
        {"7/0", "integer 0"},
        {"7.6 MOD 3", "integer 2"},
        {"'It''s'", "string It's"},
        {"'a' + 'b'", "string ab"},
        {"'2' * 3", "float 6"},
        {"1,5 + 1", "float 2.5"},
        {"1.5 + 1", "float 2.5"},
        {"(1 > 0) OR (2 > 1)", "integer 2"},
        {"(1 > 0) AND (2 > 3)", "integer 0"},
        {"NOT (1 > 2)", "integer 1"},
        {"NOT NOT 5", "integer 1"},
        {"-2*3", "float -6"},
        {"2 * -3", "float -6"},
        {"2 - -3", "float 5"},
        {"1 = 1 AND 2", "integer 0"},
        {"INT(2.99999999999)", "float 3"},
        {"INT(-2.5)", "float -2"},
        {"FRAC(-2.25)", "float -0.25"},
        {"ROUND(2.5)", "integer 2"},
        {"ROUND(3.5)", "integer 4"},
        {"STR(12) + 'x'", "string 12x"},
        {"IF(1 > 0, 'yes', 'no')", "string yes"},
        {"IF(TRUE, 'yes', 'no')", "string no"},
        {"COPY('abcdef', 0, 2)", "string ab"},
        {"COPY('abc', 5, 1)", "string "},
        {"1 2", "float 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc(c.expression), c.expected) << c.expression;
}

TEST(Parser, AppliesPrioritiesAndKeywordsAsWritten)
{
    // Multiplication binds tighter than addition and addition tighter than comparison, and equal
    // priorities go left to right, so 10 - 4 - 3 is 3 and 12 / 3 / 2 is 2. Keywords and function
    // names ignore case, and TRUE and FALSE are booleans -1 and 0.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"2 + 3 * 4", "float 14"},
        {"(2 + 3) * 4", "float 20"},
        {"10 - 4 - 3", "float 3"}, // left to right
        {"12 / 3 / 2", "float 2"},
        {"1 + 2 = 3", "integer 1"},
        {"3 >= 3", "integer 1"},
        {"3 <= 2", "integer 0"},
        {"3 <> 2", "integer 1"},
        {"'b' > 'a'", "integer 1"},
        {"NOT 1 > 2", "integer 0"}, // NOT binds to the left side only: (NOT 1) > 2
        {"- 2 + 3", "float 1"},
        {"+5", "float 5"},
        {"5 mod 3", "integer 2"},
        {"int(7.9) + frac(0.5)", "float 7.5"},
        {"round(-2.5)", "integer -2"},
        {"str(1.5)", "string 1.5"},
        {"True", "boolean -1"},
        {"false", "boolean 0"},
        {"IF(0, 1, 'no')", "string no"},
        {"IF(2 > 1, 'a' + 'b', x)", "string ab"},
        {"COPY('abcdef', 2, 100)", "string bcdef"},
        {"COPY('abcdef', 3, -1)", "string "},
        {"COPY('abc', 2)", "string "},
        {"STRTODATE('2024-3-1') + 1", "datetime 2024-3-2"},
        {"STRTOTIME('13:30')", "datetime 13:30:00"},
        {"ROUND(1e10)", "float 10000000000"},
        {"1 + 2 ; anything after a semicolon", "float 3"},
        {".5 + 1", "float 1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc(c.expression), c.expected) << c.expression;
}

TEST(Parser, MalformedInputEndsInAnError)
{
    // Messages are the Error texts exactly. A number token takes in digits and separators and is
    // converted whole, so "1.2.3", "1E" and "2;" fail as floating values. An unclosed call ends in
    // an Error with an empty message. Eight operands side by side are accepted and nine are not,
    // and deeply parenthesised sums hit the same complexity limit.
    struct Case {
        const char* expression;
        const char* message;
    } cases[] = {
        {"7 MOD 0", "Division by zero"},
        {"'a' * 3", "Invalid variant type conversion"},
        {"1.2.3", "'1.2.3' is not a valid floating point value"},
        {"1E+5", "'1E' is not a valid floating point value"},
        {"1 + 2;", "'2;' is not a valid floating point value"}, // ";" ends only at a token start
        {"IF('x', 1, 2)", "'x' is not a valid floating point value"},
        {"COPY('abc', 1.5, 1)", "'1.5' is not a valid integer value"},
        {"STRTODATE('2024-2-30')", "'2024-2-30' is not a valid date"},
        {"STRTOTIME('25:00')", "'25:00' is not a valid time"},
        {"f(1, 2", ""},
        {"(1 + 2", "Invalid expression"},
        {"1 + ", "Invalid expression"},
        {"* 3", "Invalid expression"},
        {"NOT", "Invalid expression"},
        {"1 2 3 4 5 6 7 8", "no error: float 1"},
        {"1 2 3 4 5 6 7 8 9", "Expression too complex"},
        {"1+(1+(1+(1+(1+(1+(1+(1+(1+1))))))))", "Expression too complex"},
        {"[abc", "Bracket \"[\" not closed"},
        {"a[1", "Bracket \"[\" not closed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.expression), c.message) << c.expression;
}

TEST(Parser, RefusesNestingDeeperThanItsLimit)
{
    // Five thousand nested IF calls must end in the nesting Error rather than in any other
    // failure; the three-level nest below still evaluates.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "IF(1,";
    deep += "1";
    for (int i = 0; i < 5000; ++i)
        deep += ",0)";
    EXPECT_EQ(errorOf(deep), "Expression nested too deeply");

    std::string shallow = "IF(1,IF(1,IF(1,7,0),0),0)";
    EXPECT_EQ(calc(shallow), "float 7");
}

TEST(Parser, HandsNamesAndCallsToTheCallbacksAsWritten)
{
    Recorder r;
    // Plain names are upper-cased before OnGetValue, while a bracketed name is passed as written
    // without its brackets. Arr[2+1] becomes a GETARRAY call carrying the array name and the index
    // text. Function names are upper-cased and arguments arrive as text with leading blanks kept;
    // commas inside parentheses or quotes do not split them. Arguments are never looked up, so
    // names holds only two entries.
    r.parser.Calc(
        "unitprice + [Table1.\"pnum\"] + Arr[2+1] + f(a,b,c,d) + g() + h(x, (y, z), 'p,q')");
    EXPECT_EQ(r.names, (std::vector<std::string>{"UNITPRICE", "Table1.\"pnum\""}));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"GETARRAY|Arr| 2+1|", "F|a|c|", "G|||",
                                                 "H|x| (y, z)| 'p,q'"}));
}

TEST(Parser, BlankBeforeParenthesisMakesAnOperandNotACall)
{
    Recorder r;
    // With a blank before "(", FUNC is a name and (x) a second operand; X is still looked up, but
    // as with "1 2" the result is the first value, 1.
    EXPECT_EQ(describe(r.parser.Calc("FUNC (x)")), "integer 1");
    EXPECT_EQ(r.names, (std::vector<std::string>{"FUNC", "X"}));
    EXPECT_TRUE(r.calls.empty());
}

TEST(Parser, EvaluatesOnlyTheChosenArgumentOfIf)
{
    Recorder r;
    // Only the argument chosen by the condition is looked up; b never reaches OnGetValue.
    r.parser.Calc("IF(1 > 0, a, b)");
    EXPECT_EQ(r.names, (std::vector<std::string>{"A"}));
}

TEST(Parser, PostfixFormUsesTheOperatorBytes)
{
    TnqParser p;
    // Comparison and logical operators are written as single control bytes and each operand is
    // followed by a blank; function calls, quoted strings and bracketed text are copied as
    // written.
    EXPECT_EQ(p.ToPostfix("a >= b"), "a b \x01");
    EXPECT_EQ(p.ToPostfix("a <= b <> c"), std::string("a b \x02") + "c \x03");
    EXPECT_EQ(p.ToPostfix("-2*3"), "2 3 *\x09");
    EXPECT_EQ(p.ToPostfix("NOT (a OR b)"), "a b \x04\x0c");
    EXPECT_EQ(p.ToPostfix("f(1, 2) + 'x y'"), "f(1, 2)'x y' +");
    EXPECT_EQ(p.ToPostfix("[a b] mod 2"), "[a b] 2 \x0d");
    EXPECT_EQ(p.ToPostfix("x[1]"), "x[1] ");
    EXPECT_EQ(p.ToPostfix("1) + 2"), "1 2 +"); // a stray ")" is ignored
}

TEST(Parser, NumbersUseEitherSeparatorWhateverTheLocale)
{
    // The user locale is process-wide, so it is saved here and restored at the end.
    LocaleData saved = userLocale();
    LocaleData comma = saved;
    comma.decimalSeparator = ',';
    comma.thousandSeparator = '.';
    setUserLocale(comma);
    // Input takes ',' or '.' as the decimal point whatever the locale, while the result is printed
    // with the locale's separator.
    EXPECT_EQ(calc("1,5 + 1"), "float 2,5");
    EXPECT_EQ(calc("1.5 + 1"), "float 2,5");
    setUserLocale(saved);
}

TEST(Parser, LexicalOperations)
{
    size_t pos = 0;
    // GetIdentifier skips leading blanks and stops at a blank or an operator, but a quoted part
    // after a dot may hold both; pos ends just past the identifier: 2 blanks, 6 letters, the dot
    // and 7 quoted bytes give 16.
    EXPECT_EQ(TnqParser::GetIdentifier("  Table1.\"a b+c\"*2", pos), "Table1.\"a b+c\"");
    EXPECT_EQ(pos, 16u);
    pos = 0;
    // Commas, dots, colons, semicolons, quotes and ']' do not end an identifier; the blank does.
    EXPECT_EQ(TnqParser::GetIdentifier("a,b.c:d;e'f]g h", pos), "a,b.c:d;e'f]g");
    pos = 0;
    // An identifier cannot start with an operator: the result is empty and pos stays where it was.
    EXPECT_EQ(TnqParser::GetIdentifier("+x", pos), "");
    EXPECT_EQ(pos, 0u);

    // GetQuotedString starts at the opening quote, keeps both outer quotes and any doubled quotes,
    // and leaves pos just past the closing quote; an unclosed string runs to the end of the text.
    pos = 1;
    EXPECT_EQ(TnqParser::GetQuotedString("x'a''b'c", pos), "'a''b'");
    EXPECT_EQ(pos, 7u);
    pos = 0;
    EXPECT_EQ(TnqParser::GetQuotedString("'open", pos), "'open");
    EXPECT_EQ(pos, 5u);
    // UnquoteLiteral strips the outer quotes and turns each doubled quote into one.
    EXPECT_EQ(TnqParser::UnquoteLiteral("'a''b'"), "a'b");

    // GetBracketed returns the text inside the bracket that opens at start, balancing nested
    // brackets and ignoring brackets inside quotes, and sets end to the closing bracket's index,
    // 15 here. When the character at start is not '[' or the bracket never closes, it returns
    // empty with end equal to start.
    size_t start = 2, end = 0;
    EXPECT_EQ(TnqParser::GetBracketed("a [b[c] ']' \"]\"] d", start, end), "b[c] ']' \"]\"");
    EXPECT_EQ(end, 15u);
    start = 0;
    EXPECT_EQ(TnqParser::GetBracketed("a[b]", start, end), "");
    EXPECT_EQ(end, start);
    start = 0;
    EXPECT_EQ(TnqParser::GetBracketed("[never", start, end), "");
    EXPECT_EQ(end, start);

    std::string p1, p2, p3;
    pos = 1;
    // GetParameters starts at the "(" and splits on top-level commas, skipping commas inside
    // nested parentheses or quotes, and leaves pos just past the closing ")", 18 here; an unclosed
    // list throws.
    TnqParser::GetParameters("f( a,(b,c) ,'x,)')+1", pos, p1, p2, p3);
    EXPECT_EQ(p1, " a");
    EXPECT_EQ(p2, "(b,c) ");
    EXPECT_EQ(p3, "'x,)'");
    EXPECT_EQ(pos, 18u);
    pos = 1;
    EXPECT_THROW(TnqParser::GetParameters("f(a,(b)", pos, p1, p2, p3), Error);

    // Trail bytes of double-byte characters that look like "[" or "]" are no brackets.
    pos = 0;
    EXPECT_EQ(TnqParser::GetIdentifier("\xB0\x5B+1", pos), "\xB0\x5B");
    start = 0;
    EXPECT_EQ(TnqParser::GetBracketed("[\xB0\x5D\xB0\x5B]x", start, end), "\xB0\x5D\xB0\x5B");
    // The closing bracket sits at index 5, after two double-byte characters.
    EXPECT_EQ(end, 5u);

    // A few fixed ranks, and 0 for a character that is no operator.
    EXPECT_EQ(TnqParser::Priority('('), 5);
    EXPECT_EQ(TnqParser::Priority(postfix::Or), 1);
    EXPECT_EQ(TnqParser::Priority('-'), 2);
    EXPECT_EQ(TnqParser::Priority(postfix::LessEqual), 3);
    EXPECT_EQ(TnqParser::Priority('x'), 0);
}

TEST(Parser, SurvivesArbitraryBytes)
{
    // Every short byte sequence over the parser's alphabet ends in a value or an error.
    const std::string alphabet = std::string("1a'[](),+-*/<=>; %\"") + '\x01' + '\x09' + '\x0d';
    TnqParser parser;
    parser.OnGetValue = [](const std::string&, Variant& v) { v = Variant(2); };
    // OnFunction evaluates its first argument with the same parser, so calls re-enter Calc while
    // an outer evaluation is still running.
    parser.OnFunction = [&](const std::string&, const Variant& p1, const Variant&, const Variant&,
                            Variant& val) { val = parser.Calc(p1.string()); };
    std::string text;
    int evaluated = 0;
    for (char a : alphabet)
        for (char b : alphabet)
            for (char c : alphabet)
                for (char d : alphabet) {
                    text = {a, b, c, d};
                    try {
                        parser.Calc(text);
                        // The same text is also given to CalcPostfix, which must cope with it even
                        // though ToPostfix never produced it.
                        parser.CalcPostfix(text);
                        ++evaluated;
                    } catch (const Error&) {
                    }
                }
    // At least one input must evaluate, so the loop cannot pass only because everything throws.
    EXPECT_GT(evaluated, 0);
}
