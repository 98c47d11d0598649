// What the expression builder and its choosers insert, without windows: the bracketing of
// names and expressions, the datasets and fields of the field chooser, the variable
// chooser's categories and system variables, the function chooser's lists and
// descriptions, the argument window's fields and call, and the remembered choices.

#include "designer/designer_windows.h"
#include "designer/expression_choosers.h"
#include "designer/insert_text.h"
#include "engine/core/engine_state.h"
#include "engine/expr/function_catalogue.h"
#include "engine/model/report.h"
#include "platform/client_dataset.h"
#include "platform/components.h"
#include "platform/gbk_codec.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace nq;

namespace {

// Converts this file's UTF-8 literals to GBK, the encoding in which the engine's names, captions
// and descriptions are compared here.
std::string g(const char* utf8)
{
    return platform::utf8ToGbk(utf8);
}

// A form holding two datasets, the report on it, and a dictionary with aliases and two
// categories of variables; the remembered choices start empty.
class ChooserTest : public ::testing::Test {
protected:
    // Engine state and remembered choices are reset first, so a choice remembered by one test
    // cannot decide where the next chooser opens. The fields are added as QTY, NAME, COST, so the
    // sorted listing checked later differs from the order they were added in. Variable entries
    // whose name starts with a space are category headings, shown without the space. The other
    // entries belong to the heading above them: Rate and Total sit under the first heading and
    // Title under Texts.
    void SetUp() override
    {
        resetEngineState();
        chooserMemory() = {};
        auto* goods = new platform::ClientDataSet(&form, "cds_Goods");
        goods->addField("QTY", platform::FieldType::Integer);
        goods->addField("NAME", platform::FieldType::String, 20);
        goods->addField("COST", platform::FieldType::Float);
        auto* stores = new platform::ClientDataSet(&form, "cds_Stores");
        stores->addField("CODE", platform::FieldType::String, 4);
        report = new TnqReport(&form, "Report1"); // freed with the form
        TnqDataDictionary& d = report->Dictionary;
        d.Variables = {{" " + g("合计"), ""},
                       {"Rate", "0.13"},
                       {"Total", "[Qty]*[Rate]"},
                       {" Texts", ""},
                       {"Title", "'x'"}};
    }
    void TearDown() override
    {
        // Cleared again so that the process-wide memory does not carry into tests outside this
        // fixture.
        chooserMemory() = {};
        resetEngineState();
    }

    platform::Form form{"MainForm"};
    TnqReport* report = nullptr;
};

} // namespace

// bracketName leaves names made of letters, digits, underscores and dots bare. It brackets any
// name holding a quote, a '#', a GBK character or a space, and an empty name stays empty.
TEST(InsertText, BracketingOfNamesAndExpressions)
{
    const struct {
        std::string name;
        std::string inserted;
    } names[] = {
        {"Rate", "Rate"},
        {"rate_1.x", "rate_1.x"},
        {"Table1.\"QTY\"", "[Table1.\"QTY\"]"},
        {"PAGE#", "[PAGE#]"},
        {g("数量"), "[" + g("数量") + "]"},
        {"Total Sum", "[Total Sum]"},
        {"", ""},
    };
    for (const auto& c : names)
        EXPECT_EQ(bracketName(c.name), c.inserted) << c.name;

    // bracketExpression keeps text that is one bracketed reference and wraps anything else. "[Qty]
    // * [Price]" starts and ends with brackets yet holds two references, so it gets an outer pair.
    // A lone "[" is wrapped to "[[]", while "[]" stays as it is.
    const struct {
        std::string text;
        std::string inserted;
    } expressions[] = {
        {"[Qty]", "[Qty]"},
        {"[Qty] * 2", "[[Qty] * 2]"},
        {"Qty * 2", "[Qty * 2]"},
        {"[Qty] * [Price]", "[[Qty] * [Price]]"},
        {"[Table1.\"QTY\"]", "[Table1.\"QTY\"]"},
        {"2 * [Qty]", "[2 * [Qty]]"},
        {"[", "[[]"},
        {"[]", "[]"},
    };
    for (const auto& c : expressions)
        EXPECT_EQ(bracketExpression(c.text), c.inserted) << c.text;
}

TEST(InsertText, ChooserAnswersBecomeWhatEditorsInsert)
{
    TnqReport report;
    designerWindows().Clear();
    // With no chooser registered, both insert calls answer empty instead of failing.
    EXPECT_EQ(insertField(report), "") << "no chooser registered";
    EXPECT_EQ(insertExpression(report), "");

    std::optional<std::string> fieldAnswer;
    std::optional<std::string> builderAnswer;
    std::string builderStart = "unset";
    designerWindows().RegisterFieldChooser([&](TnqReport&) { return fieldAnswer; });
    designerWindows().RegisterExpressionBuilder([&](TnqReport&, const std::string& text) {
        builderStart = text;
        return builderAnswer;
    });

    // insertField always passes the answer through bracketName, so "[Qty]" becomes "[[Qty]]".
    // insertExpression uses bracketExpression instead and keeps "[Qty]" as it is. A cancelled
    // (nullopt) or empty answer inserts nothing either way.
    const struct {
        std::optional<std::string> answer;
        std::string field;      // what insertField gives for that field chooser answer
        std::string expression; // what insertExpression gives for that builder answer
    } cases[] = {
        {std::nullopt, "", ""},
        {"", "", ""},
        {"Table1.\"QTY\"", "[Table1.\"QTY\"]", "[Table1.\"QTY\"]"},
        {"[Qty]", "[[Qty]]", "[Qty]"},
        {"[Qty] * 2", "[[Qty] * 2]", "[[Qty] * 2]"},
        {"Qty * 2", "[Qty * 2]", "[Qty * 2]"},
    };
    for (const auto& c : cases) {
        fieldAnswer = c.answer;
        builderAnswer = c.answer;
        EXPECT_EQ(insertField(report), c.field) << c.answer.value_or("(cancelled)");
        EXPECT_EQ(insertExpression(report), c.expression) << c.answer.value_or("(cancelled)");
        EXPECT_EQ(builderStart, "") << "insert expression starts the builder empty";
    }

    // Unlike insertExpression, editExpression starts the builder on the given text. It hands back
    // the builder's answer unbracketed, or nullopt when cancelled.
    builderAnswer = "[Qty] + 1";
    EXPECT_EQ(editExpression(report, "[Qty]"), std::optional<std::string>("[Qty] + 1"));
    EXPECT_EQ(builderStart, "[Qty]");
    builderAnswer = std::nullopt;
    EXPECT_EQ(editExpression(report, "[Qty]"), std::nullopt);
    designerWindows().Clear();
}

TEST_F(ChooserTest, FieldChooserListsShownNamesAndRemembersTheDataset)
{
    // FieldChoice takes the remembered dataset by reference, and Fill lists the datasets and the
    // fields of the chosen one. Result is dataset."field" in shown names, and Remember writes the
    // shown dataset name back.
    FieldChoice first(*report, chooserMemory().FieldChooserDataset);
    first.Fill();
    EXPECT_EQ(first.Datasets(), (StringList{"cds_Goods", "cds_Stores"}));
    EXPECT_EQ(first.DatasetIndex(), 0);
    EXPECT_EQ(first.Fields(), (StringList{"COST", "NAME", "QTY"}));
    EXPECT_EQ(first.Result(), "") << "no field selected";
    // Index 2 is QTY in the sorted list, which gives cds_Goods."QTY".
    first.SelectField(2);
    EXPECT_EQ(first.Result(), "cds_Goods.\"QTY\"");
    first.SelectDataset(1);
    EXPECT_EQ(first.Fields(), (StringList{"CODE"}));
    EXPECT_EQ(first.Result(), "") << "another dataset drops the field";
    first.Remember();
    EXPECT_EQ(chooserMemory().FieldChooserDataset, "cds_Stores");
    EXPECT_EQ(chooserMemory().FieldListDataset, "") << "the field list keeps its own";

    // Aliases are shown and answered; a field with an empty alias is hidden.
    report->Dictionary.FieldAliases = {{"cds_Goods", "Table1"},
                                       {"cds_Goods.COST", ""},
                                       {"cds_Goods.NAME", g("品名")},
                                       {"cds_Stores", g("仓库")}};
    FieldChoice second(*report, chooserMemory().FieldChooserDataset);
    second.Fill();
    // With aliases, cds_Stores is now shown under its alias, so the remembered component name
    // matches nothing. The chooser then falls back to the first dataset.
    EXPECT_EQ(second.DatasetIndex(), 0) << "the remembered name is no longer listed";
    EXPECT_EQ(second.Datasets()[0], "Table1");
    // COST is hidden by its empty alias and NAME is listed under its alias. Both the listing and
    // the reference use the shown names.
    EXPECT_EQ(second.Fields(), (StringList{"QTY", g("品名")}));
    second.SelectField(0);
    EXPECT_EQ(second.Result(), "Table1.\"QTY\"");
    // The quotes in the reference make bracketName wrap it.
    EXPECT_EQ(bracketName(second.Result()), "[Table1.\"QTY\"]");
    EXPECT_EQ(second.ReferenceTo(1), "Table1.\"" + g("品名") + "\"");
    second.SelectDataset(1);
    second.Remember();

    // The remembered value is now the shown alias of cds_Stores, so the third chooser opens on
    // that dataset.
    FieldChoice third(*report, chooserMemory().FieldChooserDataset);
    third.Fill();
    EXPECT_EQ(third.Datasets()[size_t(third.DatasetIndex())], g("仓库"));
    EXPECT_EQ(third.Fields(), (StringList{"CODE"}));
}

TEST_F(ChooserTest, FieldChooserWithoutDatasetsAnswersNothing)
{
    // The pattern disables both datasets, leaving nothing to list.
    report->Dictionary.DisabledDatasets = {"cds_*"};
    chooserMemory().FieldChooserDataset = "cds_Goods";
    FieldChoice choice(*report, chooserMemory().FieldChooserDataset);
    choice.Fill();
    EXPECT_TRUE(choice.Datasets().empty());
    EXPECT_TRUE(choice.Fields().empty());
    // Selecting an index in an empty list is tolerated and leaves Result empty.
    choice.SelectField(0);
    EXPECT_EQ(choice.Result(), "");
    choice.Remember();
    EXPECT_EQ(chooserMemory().FieldChooserDataset, "cds_Goods") << "an empty list keeps it";
}

TEST_F(ChooserTest, VariableChooserCategoriesAndSystemVariables)
{
    // Categories come from the dictionary headings in order, with the system category appended
    // last. The chooser opens on the first category since nothing is remembered yet.
    VariableChoice choice(*report, chooserMemory().VariableCategory);
    choice.Fill();
    EXPECT_EQ(choice.Categories(), (StringList{g("合计"), "Texts", g("系统变量")}));
    EXPECT_EQ(choice.CategoryIndex(), 0);
    EXPECT_EQ(choice.Variables(), (StringList{"Rate", "Total"}));
    // In a dictionary category, Accept answers the selected variable's name, or empty when none is
    // selected.
    EXPECT_EQ(choice.Accept(), "") << "no variable selected";
    choice.SelectVariable(0);
    EXPECT_EQ(choice.Accept(), "Rate");
    EXPECT_EQ(bracketName(choice.Accept()), "Rate");

    choice.SelectCategory(2);
    EXPECT_TRUE(choice.SystemCategory());
    // In the system category, Accept falls back to the first system variable when none is
    // selected.
    EXPECT_EQ(choice.Accept(), "PAGE#") << "nothing selected among the system variables";
    // Each caption is checked against the name Accept returns when it is selected, in the order
    // listed.
    const struct {
        const char* caption;
        const char* name;
    } system[] = {
        {"页#", "PAGE#"},
        {"日期", "DATE"},
        {"时间", "TIME"},
        {"行#", "LINE#"},
        {"行 through#", "LINETHROUGH#"},
        {"列#", "COLUMN#"},
        {"当前行#", "CURRENT#"},
        {"总页数", "TOTALPAGES"},
    };
    ASSERT_EQ(choice.Variables().size(), std::size(system));
    for (size_t i = 0; i < std::size(system); ++i) {
        EXPECT_EQ(choice.Variables()[i], g(system[i].caption));
        choice.SelectVariable(int(i));
        EXPECT_EQ(choice.Accept(), system[i].name);
    }
    choice.SelectVariable(0);
    // PAGE# holds a '#', so it is bracketed when inserted, unlike Rate.
    EXPECT_EQ(bracketName(choice.Accept()), "[PAGE#]");
}

TEST_F(ChooserTest, VariableChooserOpensOnTheCategoryChosenLast)
{
    {
        VariableChoice choice(*report, chooserMemory().VariableCategory);
        choice.Fill();
        choice.SelectCategory(1);
        // Accept alone, with no separate remember call, records the category that the next chooser
        // opens on.
        choice.Accept();
    }
    VariableChoice again(*report, chooserMemory().VariableCategory);
    again.Fill();
    EXPECT_EQ(again.CategoryIndex(), 1);
    EXPECT_EQ(again.Variables(), (StringList{"Title"}));

    // The system category is found again even when a dictionary category is called the same.
    again.SelectCategory(2);
    again.Accept();
    // A dictionary heading with the same caption as the system category is put first, with Mine
    // listed under it.
    report->Dictionary.Variables.insert(report->Dictionary.Variables.begin(),
                                        {" " + g("系统变量"), ""});
    report->Dictionary.Variables.insert(report->Dictionary.Variables.begin() + 1, {"Mine", "1"});
    VariableChoice third(*report, chooserMemory().VariableCategory);
    third.Fill();
    // The remembered caption matches both the new heading at index 0 and the system category,
    // which is now last. The first match wins.
    EXPECT_EQ(third.CategoryIndex(), 0) << "the first entry of that caption";
    EXPECT_EQ(third.Variables(), (StringList{"Mine"}));
    third.SelectCategory(int(third.Categories().size()) - 1);
    EXPECT_TRUE(third.SystemCategory());
    EXPECT_EQ(third.Accept(), "PAGE#");

    // A remembered category that has gone: the first.
    chooserMemory().VariableCategory = "Gone";
    VariableChoice fourth(*report, chooserMemory().VariableCategory);
    fourth.Fill();
    EXPECT_EQ(fourth.CategoryIndex(), 0);
}

TEST(FunctionChooser, TreeNamesAndDescriptions)
{
    // The root caption lists every installed function, and the first name, AND, starts selected.
    FunctionChoice choice(installedFunctions());
    EXPECT_EQ(FunctionChoice::RootCaption(), g("所有函数"));
    const StringList categories = choice.Categories();
    EXPECT_EQ(categories.size(), 7u);
    EXPECT_NE(std::find(categories.begin(), categories.end(), g("日期/时间")), categories.end());

    choice.SelectCategory(FunctionChoice::RootCaption());
    EXPECT_EQ(choice.Names().size(), installedFunctions().Entries().size());
    EXPECT_EQ(choice.NameIndex(), 0);
    EXPECT_EQ(choice.Name(), "AND");

    // Selecting a category selects its first name; the names are listed sorted.
    choice.SelectCategory(g("求整"));
    EXPECT_EQ(choice.Names(), (StringList{"AVG", "COUNT", "MAX", "MIN", "SUM"}));
    EXPECT_EQ(choice.Name(), "AVG") << "the first name is selected";
    choice.SelectName(4);
    // Each description is split at its first "/" into the signature and the explanation.
    EXPECT_EQ(choice.Signature(), "SUM(<Expression> [,BandName [,1]])");
    EXPECT_EQ(choice.Explanation(),
              g("计算[BandName]上<Expression>的和. 若使用[1]参数,则计算包括非可见行."));

    // Split at the first "/" only; the explanation is cut to 1000 characters, a Chinese
    // character counting one.
    TnqInstalledFunctions own;
    // 600 repeats of a two-byte GBK character and an 'x' make 1200 characters in 1800 bytes. Cut
    // at 1000 characters, that is 500 pairs, or 1500 bytes, hence 500 * 3.
    std::string longText;
    for (int i = 0; i < 600; ++i)
        longText += g("长") + "x";
    own.Add("F", "Own", "F(<A>)/one/two");
    own.Add("G", "Own", "G/" + longText);
    FunctionChoice mine(own);
    mine.SelectCategory("Own");
    EXPECT_EQ(mine.Signature(), "F(<A>)");
    EXPECT_EQ(mine.Explanation(), "one/two");
    mine.SelectName(1);
    EXPECT_EQ(mine.Signature(), "G");
    EXPECT_EQ(mine.Explanation(), longText.substr(0, 500 * 3));
    // An unknown category lists no names, so NameIndex is -1 and the signature is empty.
    mine.SelectCategory("None");
    EXPECT_EQ(mine.NameIndex(), -1);
    EXPECT_EQ(mine.Signature(), "");
}

TEST(FunctionArguments, FieldsEnabledByCommasAndTheComposedCall)
{
    // EnabledFields counts one field plus one per comma, at most three: "F(a, b, c, d)" has three
    // commas yet enables 3. A signature without parentheses enables one field and takes no
    // arguments, as PAGE# and the MOD operator show.
    const struct {
        const char* signature;
        int enabled;
        bool arguments;
    } signatures[] = {
        {"COUNT(<BandName>)", 1, true},
        {"POS(<SubString>, <String>)", 2, true},
        {"SUM(<Expression> [,BandName [,1]])", 3, true},
        {"F(a, b, c, d)", 3, true},
        {"PAGE#", 1, false},
        {"<Value1> MOD <Value2>", 1, false},
    };
    for (const auto& c : signatures) {
        FunctionArguments a{"F", c.signature, {}};
        EXPECT_EQ(a.EnabledFields(), c.enabled) << c.signature;
        EXPECT_TRUE(a.Enabled(0));
        EXPECT_EQ(a.Enabled(2), c.enabled == 3) << c.signature;
        EXPECT_EQ(takesArguments(c.signature), c.arguments) << c.signature;
    }

    // Call joins the fields with ", " and drops empty trailing ones. It keeps an empty field that
    // comes before a filled one, so the 1 stays in the third position. With every field empty it
    // gives SUM().
    const struct {
        std::array<std::string, 3> fields;
        const char* call;
    } calls[] = {
        {{"[Qty]", "", ""}, "SUM([Qty])"},
        {{"[Qty]", "MasterData1", ""}, "SUM([Qty], MasterData1)"},
        {{"[Qty]", "MasterData1", "1"}, "SUM([Qty], MasterData1, 1)"},
        {{"[Qty]", "", "1"}, "SUM([Qty], , 1)"}, // not SUM([Qty], 1): a band named "1"
        {{"", "", ""}, "SUM()"},
    };
    for (const auto& c : calls) {
        FunctionArguments a{"SUM", "SUM(<Expression> [,BandName [,1]])", c.fields};
        EXPECT_EQ(a.Call(), c.call);
    }
    // Operators are inserted with one trailing space.
    EXPECT_EQ(operatorInsertion("And"), "And ");
    EXPECT_EQ(operatorInsertion("<="), "<= ");
}
