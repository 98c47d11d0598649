/*
 * Runs expressions through the shared parser with the standard function libraries registered and
 * checks the result of each call. The Functions fixture resets the engine and expression state,
 * registers the libraries, installs a scripted UI in place of the services, and routes the
 * parser's function hook to callFunctionLibraries. TearDown puts the earlier services back. calc()
 * takes UTF-8, hands GBK to the parser and returns the result as kind and text in UTF-8. error()
 * returns the thrown Error's message, or "no error". The last test reads the catalogue of
 * installed functions with their categories and descriptions.
 */
#include "describe.h"
#include "engine/core/date_time.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/expr/expr_globals.h"
#include "engine/expr/function_catalogue.h"
#include "engine/expr/function_library.h"
#include "engine/model/function_library_registry.h"
#include "platform/gbk_codec.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"

#include <gtest/gtest.h>

using namespace nq;

namespace {

// The shared parser wired to the function libraries the way a report wires it.
class Functions : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetEngineState();
        resetExprGlobals();
        registerStandardFunctionLibraries();
        // installServices returns the services that were in place. They are kept so TearDown can
        // restore them, and only the UI slot is filled here.
        previous_ = platform::installServices({&ui, nullptr, nullptr});
        TnqParser& parser = exprGlobals().Parser;
        parser.OnFunction = [](const std::string& name, const Variant& p1, const Variant& p2,
                               const Variant& p3, Variant& val) {
            // The result is set to the text "0" before the libraries are asked, so a name that no
            // library claims gives string 0, as UNKNOWNFUNC and SUM show below.
            val = Variant("0");
            callFunctionLibraries(name, p1, p2, p3, val);
        };
    }
    void TearDown() override { platform::installServices(previous_); }

    std::string calc(const std::string& utf8Expression)
    {
        Variant v = exprGlobals().Parser.Calc(platform::utf8ToGbk(utf8Expression));
        return platform::gbkToUtf8(describe(v));
    }

    std::string error(const std::string& expression)
    {
        try {
            exprGlobals().Parser.Calc(expression);
            return "no error";
        } catch (const Error& e) {
            return e.what();
        }
    }

    // Returns answers from its queues and records each message box shown. Tests fill the queues
    // before calling.
    platform::ScriptedUi ui;

private:
    platform::Services previous_;
};

} // namespace

TEST_F(Functions, WritesAmountsAsChineseCurrencyText)
{
    // STRTORMB writes an amount in capital Chinese numerals with yuan, jiao and fen. A whole
    // amount ends in 整, runs of zeros between units collapse to one 零, and a minus sign becomes a
    // prefix. Text other than an optionally negative plain decimal, with surrounding spaces
    // allowed, gives ERROR, as does an amount beyond range.
    struct Case {
        const char* amount;
        const char* expected;
    } cases[] = {
        {"123.45", "壹佰贰拾叁圆肆角伍分"},
        {"100", "壹佰圆整"},
        {"100.5", "壹佰圆伍角"},
        {"1.05", "壹圆零伍分"},
        {"10", "壹拾圆整"},
        {"0.5", "伍角"},
        {"0.05", "伍分"},
        {"0", ""},
        {"-5", "(负数)伍圆整"},
        {"1000000", "壹佰万圆整"},
        {"10000000", "壹仟万圆整"},
        {"100000000", "壹亿圆整"},
        {"10001", "壹万零壹圆整"},
        {"100010000", "壹亿零壹万圆整"},
        {"1000000000000000", "壹仟万亿圆整"},
        {"  7 ", "柒圆整"},
        {"0.005", ""}, // half a fen rounds to even: nothing
        {"1,000", "ERROR"},
        {"1.2.3", "ERROR"},
        {"5-", "ERROR"},
        {"", "ERROR"},
        {"-", "ERROR"},
        {".", "ERROR"},
        {"+5", "ERROR"},
        {"1e3", "ERROR"},
        {"1 000", "ERROR"},
        {"10000000000000000", "ERROR"}, // 10^18 fen
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc(std::string("STRTORMB('") + c.amount + "')"),
                  std::string("string ") + c.expected)
            << c.amount;
    // The argument is an expression: a number converts to its text first.
    EXPECT_EQ(calc("STRTORMB(2 * 50.25)"), "string 壹佰圆伍角");
    EXPECT_EQ(error("STRTORMB('a' * 2)"), "Invalid variant type conversion");
}

TEST_F(Functions, StandardFunctionsGiveTheDesignedResults)
{
    // MAXNUM and MINNUM compare as numbers but return the chosen argument with its own kind, so
    // '10' stays a string. LENGTH counts bytes, so two GBK characters give 4. FORMATTEXT fills '0'
    // places from the text and pads missing ones with spaces; '!' aligns to the right, '/' becomes
    // '-', \0 is a literal zero, and surplus digits are kept.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"UNKNOWNFUNC(1)", "string 0"},
        {"MAXNUM(ROUND(2), 2)", "float 2"}, // equal: the second argument
        {"MAXNUM('10', 9)", "string 10"},   // compares as numbers
        {"MINNUM('10', 9)", "float 9"},
        {"POS('c', 'abc')", "integer 3"},
        {"POS('x', 'abc')", "integer 0"},
        {"NAMECASE('hELLO')", "string Hello"},
        {"NAMECASE('')", "string "},
        {"LENGTH('中文')", "integer 4"},
        {"LOWERCASE('AbC')", "string abc"},
        {"UPPERCASE('aBc中')", "string ABC中"},
        {"TRIM('  a b  ')", "string a b"},
        {"FORMATTEXT('000-0000', '1234567')", "string 123-4567"},
        {"FORMATTEXT('000-0000', '12')", "string 12 -    "},
        {"FORMATTEXT('!000', '12')", "string  12"},
        {"FORMATTEXT('00/00', '1231')", "string 12-31"},
        {"FORMATTEXT('00:00', '0930')", "string 09:30"},
        {"FORMATTEXT('\\0-00', '12')", "string 0-12"},
        {"FORMATTEXT('00', '12345')", "string 12345"},
        {"FORMATFLOAT('#,##0.00', 1234.5)", "string 1,234.50"},
        {"FORMATDATETIME('yyyy-mm-dd', STRTODATE('2024-3-5'))", "string 2024-03-05"},
        {"DAYOF(STRTODATE('2024-3-15'))", "integer 15"},
        {"MONTHOF(STRTODATE('2024-3-15'))", "integer 3"},
        {"YEAROF(STRTODATE('2024-3-15'))", "integer 2024"},
        {"SUM([Price])", "string 0"}, // no band shows totals here
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc(c.expression), c.expected) << c.expression;
    // DAYOF rejects text, and numbers too large for a date, with the same conversion error.
    // FORMATFLOAT rejects text.
    EXPECT_EQ(error("DAYOF('x')"), "Invalid variant type conversion");
    EXPECT_EQ(error("DAYOF(1e10)"), "Invalid variant type conversion");
    EXPECT_EQ(error("FORMATFLOAT('0', 'x')"), "Invalid variant type conversion");
}

TEST_F(Functions, PositionsMatchWholeCharactersOnly)
{
    // The trail byte of this character is "A": it is no match for "A".
    EXPECT_EQ(calc("POS('A', '癆A')"), "integer 3");
}

TEST_F(Functions, InputAndMessageBoxAskTheUser)
{
    // Each INPUT takes the next queued answer, where std::nullopt stands for a cancelled dialog.
    ui.inputAnswers = {std::string("typed"), std::nullopt};
    EXPECT_EQ(calc("INPUT('Name?', 'x')"), "string typed");
    EXPECT_EQ(calc("INPUT('Name?', 'x')"), "string x"); // cancelled: the default

    ui.messageAnswers = {platform::MessageResult::Yes, platform::MessageResult::Cancel};
    // The flags follow the Windows message box values: 4 is Yes/No buttons and 32 the question
    // icon, and the answers Yes and Cancel come back as 6 and 2. In 1 + 48, 1 is OK/Cancel and 48
    // the warning icon.
    EXPECT_EQ(calc("MESSAGEBOX('Go on?', 'Title', 4 + 32)"), "integer 6");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Go on?");
    EXPECT_EQ(ui.messages[0].caption, "Title");
    EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Question);
    EXPECT_EQ(ui.messages[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(calc("MESSAGEBOX('x', 'y', 1 + 48)"), "integer 2");
    EXPECT_EQ(ui.messages[1].icon, platform::MessageIcon::Warning);
    EXPECT_EQ(ui.messages[1].buttons, platform::MessageButtons::OkCancel);
}

TEST_F(Functions, LibrariesAreOfferedTheCallInRegistrationOrder)
{
    // The general library is registered first and answers 21 names, from AVG to YEAROF. The second
    // answers only STRTORMB, matched without regard to case. A library that does not own a name
    // returns false and leaves the result untouched.
    auto libraries = functionLibraries();
    ASSERT_EQ(libraries.size(), 2u);
    EXPECT_EQ(libraries[0]->List().size(), 21u);
    EXPECT_EQ(libraries[0]->List().front(), "AVG");
    EXPECT_EQ(libraries[0]->List().back(), "YEAROF");
    EXPECT_EQ(libraries[1]->List(), StringList{"STRTORMB"});
    registerStandardFunctionLibraries(); // registering again changes nothing
    EXPECT_EQ(functionLibraries().size(), 2u);
    Variant val("untouched");
    EXPECT_FALSE(libraries[0]->OnFunction("STRTORMB", Variant("1"), Variant(""), Variant(""), val));
    EXPECT_EQ(val.string(), "untouched");
    EXPECT_TRUE(libraries[1]->OnFunction("strtormb", Variant("1"), Variant(""), Variant(""), val));
    EXPECT_EQ(platform::gbkToUtf8(val.string()), "壹圆整");
}

TEST(FunctionCatalogue, ListsCategoriesNamesAndDescriptions)
{
    // The catalogue is one shared instance with 58 entries in 7 sorted categories. "所有函数" names
    // every entry, a description holds a signature and an explanation parted by '/', and an
    // unknown name gives an empty description.
    TnqInstalledFunctions& c = installedFunctions();
    EXPECT_EQ(c.Entries().size(), 58u);
    EXPECT_EQ(c.Entries().front().FunctionName, "AVG");
    EXPECT_EQ(c.Entries().back().FunctionName, "DEC");

    StringList categories = c.Categories();
    EXPECT_EQ(categories.size(), 7u);
    EXPECT_TRUE(std::is_sorted(categories.begin(), categories.end()));

    EXPECT_EQ(c.Names(platform::utf8ToGbk("所有函数")).size(), 58u);
    EXPECT_EQ(c.Names(platform::utf8ToGbk("逻辑")),
              (StringList{"AND", "FALSE", "NOT", "OR", "TRUE"}));
    std::string namecase = platform::gbkToUtf8(c.Description("namecase"));
    EXPECT_EQ(namecase, "NAMECASE(<String>)/转换<String>符号为小写,\"首字符大写.");
    EXPECT_EQ(descriptionSignature(c.Description("SUM")), "SUM(<Expression> [,BandName [,1]])");
    EXPECT_EQ(platform::gbkToUtf8(descriptionExplanation(c.Description("PAGE#"))), "返回当前页数.");
    EXPECT_EQ(c.Description("NOSUCH"), "");

    TnqInstalledFunctions own;
    // An Add with an empty second argument leaves a separately built catalogue empty.
    own.Add("X", "", "ignored");
    EXPECT_TRUE(own.Entries().empty());
}
