/*
 * Tests how names in expressions and scripts are resolved against a report: host events,
 * dictionary variables and the globals that override them, dataset fields reached by bare name, by
 * dataset.field, by form path or by alias, engine-state words such as PAGE#, object properties,
 * constants and CALCWIDTH. Each fixture test starts the engine afresh, puts a two-row table on a
 * form beside the report, points the shared parser at the report and then asks GetValue or the
 * interpreter. Script tests cover assignments, stopping endless loops, arrays and the
 * user-function fallback; the last tests save and load dictionary files and build the designer's
 * lists.
 */
#include "describe.h"
#include "engine/core/date_time.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/expr/dictionary.h"
#include "engine/expr/expr_engine.h"
#include "engine/expr/expr_globals.h"
#include "engine/expr/report_values.h"
#include "engine/expr/run_hooks.h"
#include "engine/model/band.h"
#include "engine/model/data_dictionary.h"
#include "engine/model/enums.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/report_dataset.h"
#include "platform/client_dataset.h"
#include "platform/gbk_codec.h"

#include <cstdio>
#include <gtest/gtest.h>

using namespace nq;
using platform::FieldType;

namespace {

// A print form holding the report and a table of two rows; the parser serves the report.
class ReportValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetEngineState();
        resetExprGlobals();
        runHooks() = {};
        StartExpressionEngine();
        // Row one holds a value in each field except the blob, row two only nulls; first() makes
        // row one current.
        table = new platform::ClientDataSet(&form, "Table1");
        table->addField("QTY", FieldType::Integer);
        table->addField("PRICE", FieldType::Float);
        table->addField("NAME", FieldType::String, 20);
        table->addField("OK", FieldType::Boolean);
        table->addField("PIC", FieldType::Blob);
        table->addField("WHEN", FieldType::DateTime);
        table->appendRow({Variant(2), Variant(1.5), Variant("pen"), Variant(true), Variant::null(),
                          Variant::dateTime(encodeDate(2024, 1, 2))});
        table->appendRow({Variant::null(), Variant::null(), Variant::null(), Variant::null(),
                          Variant::null(), Variant::null()});
        table->open();
        table->first();
        report = new TnqReport(&form, "nqReport1");
        PointParserAt(report);
    }
    void TearDown() override
    {
        PointParserAt(nullptr);
        runHooks() = {};
    }

    Variant value(const std::string& name)
    {
        Variant v;
        GetValue(report, name, v);
        return v;
    }
    std::string describeValue(const std::string& name) { return describe(value(name)); }
    std::string calc(const std::string& expression)
    {
        return describe(exprGlobals().Parser.Calc(expression));
    }
    std::string errorOf(const std::string& name)
    {
        try {
            value(name);
            return "no error";
        } catch (const Error& e) {
            return platform::gbkToUtf8(e.what());
        }
    }
    void addVariables(std::initializer_list<TnqNameValue> entries)
    {
        report->Dictionary.Variables.push_back({" Main", ""});
        for (const TnqNameValue& e : entries)
            report->Dictionary.Variables.push_back(e);
    }
    TnqMemoView& addMemo(const std::string& name)
    {
        if (report->Pages.Count() == 0)
            report->Pages.Add();
        TnqView* view = report->CreateObject(report->Pages[0], otMemo);
        view->Name = name;
        return static_cast<TnqMemoView&>(*view);
    }

    platform::Form form{"PrintForm"};
    platform::ClientDataSet* table = nullptr;
    TnqReport* report = nullptr;
};

} // namespace

TEST_F(ReportValues, TheHostEventComesFirst)
{
    // The event answers PAGE# itself, overriding the engine's page number.
    report->OnGetValue = [](const std::string& name, Variant& v) {
        if (name == "PAGE#")
            v = Variant(100);
    };
    EXPECT_EQ(describeValue("PAGE#"), "integer 100");
    EXPECT_EQ(describeValue("TOTALPAGES"), "integer 0"); // the event left it empty
}

TEST_F(ReportValues, DictionaryVariablesAndGlobalsThatOverrideThem)
{
    // Total is an expression over bare field names, so it needs the default dataset hook: 2 * 1.5
    // is 3. An empty definition reads as an empty string.
    addVariables({{"Total", "[Qty]*[Price]"}, {"Empty", ""}});
    runHooks().DefaultDataSet = [this] { return table; };
    EXPECT_EQ(describeValue("Total"), "float 3");
    EXPECT_EQ(describeValue("Empty"), "string ");
    // A global of the same name takes precedence over the dictionary definition.
    exprGlobals().GlobalVariables.SetVariable("Total", Variant(42));
    EXPECT_EQ(describeValue("Total"), "integer 42");
}

TEST_F(ReportValues, FieldReferencesAreCachedAndReadFromTheField)
{
    // The first lookup of a field reference fills the dictionary cache; later lookups still read
    // the field on the current row, as the next() below shows.
    addVariables({{"Amount", "Table1.\"QTY\""}});
    EXPECT_EQ(describeValue("Amount"), "integer 2");
    ASSERT_NE(report->Dictionary.Cache, nullptr);
    table->next(); // a null integer field reads as 0
    EXPECT_EQ(describeValue("Amount"), "integer 0");
    // Null fields read as their type's empty value, an empty string or false, while a null blob
    // stays null.
    EXPECT_EQ(describeValue("Table1.NAME"), "string ");
    EXPECT_EQ(describeValue("Table1.OK"), "boolean 0");
    EXPECT_EQ(describeValue("Table1.WHEN"), "integer 0");
    EXPECT_EQ(describeValue("Table1.PIC"), "null ");
    table->first();
    EXPECT_EQ(describeValue("[Table1.\"PRICE\"] * 2"), "float 3");
    // Forms and data modules are reached by their names.
    EXPECT_EQ(describeValue("PrintForm.Table1.QTY"), "integer 2");
    // An unknown field raises the undefined-symbol error with the whole name upper-cased.
    EXPECT_EQ(errorOf("Table1.MISSING"), "符号没定义 \"TABLE1.MISSING\"");

    // ClearDictionaryCache resets the cache pointer, so the next lookup resolves names afresh.
    ClearDictionaryCache(report->Dictionary);
    EXPECT_EQ(report->Dictionary.Cache, nullptr);
}

TEST_F(ReportValues, BareFieldNamesUseTheDefaultDataset)
{
    // Without a DefaultDataSet hook a bare field name is undefined.
    EXPECT_EQ(errorOf("Qty"), "符号没定义 \"QTY\"");
    runHooks().DefaultDataSet = [this] { return table; };
    EXPECT_EQ(describeValue("Qty"), "integer 2");
}

TEST_F(ReportValues, FieldAliasesNameDatasetsAndFields)
{
    // Aliases are stored GBK-encoded; the dataset alias and the field alias, keyed by
    // dataset.field, combine into one dotted name.
    std::string table = platform::utf8ToGbk("表");
    std::string qty = platform::utf8ToGbk("数量");
    report->Dictionary.FieldAliases = {{"Table1", table}, {"Table1.QTY", qty}};
    EXPECT_EQ(describeValue(table + "." + qty), "integer 2");
}

TEST_F(ReportValues, WordsForPagesDatesAndCounters)
{
    EngineState& s = engineState();
    s.PageNo = 4;
    s.TotalPages = 9;
    s.RunDate = encodeDate(2024, 5, 6);
    s.RunTime = encodeTime(7, 8, 9);
    s.ColPos = 2;
    s.CurPos = 11;
    TnqBand data;
    data.DataSet = reinterpret_cast<TnqDataset*>(&data); // any dataset marks the record band
    data.LineNo = 3;
    data.LineThroughNo = 13;
    TnqBand footer;
    // The footer has no dataset, so LINE# and LINETHROUGH# come from the record band reached
    // through Prev.
    footer.Prev = &data;
    s.ActiveBand = &footer;
    // PAGE# is PageNo plus one: 4 gives 5.
    EXPECT_EQ(describeValue("PAGE#"), "integer 5");
    EXPECT_EQ(calc("page#"), "integer 5"); // lower case still names the page number
    EXPECT_EQ(describeValue("TOTALPAGES"), "integer 9");
    EXPECT_EQ(describeValue("DATE"), "datetime 2024-5-6");
    EXPECT_EQ(describeValue("TIME"), "datetime 7:08:09");
    EXPECT_EQ(describeValue("LINE#"), "integer 3");
    EXPECT_EQ(describeValue("LINETHROUGH#"), "integer 13");
    EXPECT_EQ(describeValue("COLUMN#"), "integer 2");
    EXPECT_EQ(describeValue("CURRENT#"), "integer 11");
    exprGlobals().CurrentValue = Variant("last");
    EXPECT_EQ(describeValue("VALUE"), "string last");
    s.CurY = 100;
    s.CurBottomY = 250;
    s.FinalPass = true;
    EXPECT_EQ(describeValue("CURY"), "integer 100");
    // FREESPACE is CurBottomY minus CurY, 250 - 100 = 150, and PAGEHEIGHT here matches CurBottomY.
    EXPECT_EQ(describeValue("FREESPACE"), "integer 150");
    EXPECT_EQ(describeValue("PAGEHEIGHT"), "integer 250");
    EXPECT_EQ(describeValue("FINALPASS"), "boolean -1");
}

TEST_F(ReportValues, ObjectPropertiesAndConstants)
{
    TnqMemoView& memo = addMemo("Memo1");
    memo.Left = 40;
    TnqMemoView& active = addMemo("Memo2");
    active.Left = 7;
    active.Width = 120;
    engineState().ActiveView = &active;
    // A qualified name reads the named object's property; a bare property name reads the active
    // view's, so LEFT is Memo2's 7.
    EXPECT_EQ(describeValue("Memo1.Left"), "integer 40");
    EXPECT_EQ(describeValue("LEFT"), "integer 7");
    EXPECT_EQ(describeValue("FONT.NAME"), "string Arial");
    // Pages and named constants are resolved by name too.
    EXPECT_EQ(describeValue("PAGE1.VISIBLE"), "boolean -1");
    EXPECT_EQ(describeValue("mrCancel"), "integer 2");
    EXPECT_EQ(describeValue("CLBTNFACE"), "integer -2147483633");
    EXPECT_EQ(errorOf("Memo9.Left"), "符号没定义 \"MEMO9.LEFT\"");
}

// CALCWIDTH measures the text as it would print now, on the measuring canvas (10 units
// a byte here), and adds the gaps wrapping leaves free: GapX and half the frame.
TEST_F(ReportValues, CalcWidthIsTheWidthTheTextNeeds)
{
    EXPECT_EQ(describeValue("CALCWIDTH"), "integer 0"); // no object
    TnqMemoView& other = addMemo("Memo1");
    other.Left = 40;
    TnqMemoView& memo = addMemo("Memo2");
    memo.Width = 500;
    memo.Memo = {"[Memo1.Left] units", "ab"};
    memo.ExpandedText = {"kept"};
    engineState().ActiveView = &memo;
    // "40 units": 80, GapX 2 on both sides; half of frame 1 rounds to the even 0.
    EXPECT_EQ(describeValue("CALCWIDTH"), "integer 84");
    // Measuring leaves ExpandedText untouched; the text is expanded on the side.
    EXPECT_EQ(memo.ExpandedText, StringList{"kept"});
    memo.FrameWidth = 3; // half of it, 2, is gap too
    memo.GapX = 5;
    // "40 units" measures 80, GapX 5 on both sides adds 10 and half of frame 3, 2, on both sides
    // adds 4: 94.
    EXPECT_EQ(describeValue("CALCWIDTH"), "integer 94");
    // In its own text CALCWIDTH stands for the Width: "500" is measured.
    memo.Memo = {"[CALCWIDTH]"};
    // "500" is three bytes, 30, plus the same 14 of gaps: 44.
    EXPECT_EQ(describeValue("CALCWIDTH"), "integer 44");
    memo.Flags |= flTextOnly;
    // flTextOnly leaves the brackets unexpanded: eleven bytes, 110, plus 14 gives 124.
    EXPECT_EQ(describeValue("CALCWIDTH"), "integer 124"); // "[CALCWIDTH]" as written

    TnqView* line = report->CreateObject(report->Pages[0], otLine);
    line->Width = 70;
    engineState().ActiveView = line;
    // For the line object CALCWIDTH is just its Width.
    EXPECT_EQ(describeValue("CALCWIDTH"), "integer 70");
}

TEST_F(ReportValues, UndefinedNamesFailOnlyOutsideTheRegistrationPass)
{
    EXPECT_EQ(errorOf("Foo"), "符号没定义 \"FOO\"");
    // While aggregates are being registered, an unknown name reads as empty instead of raising the
    // error.
    engineState().PreparingAggregates = true;
    EXPECT_EQ(describeValue("Foo"), "empty ");
}

TEST_F(ReportValues, AssignmentsReachGlobalsDictionaryStateAndObjects)
{
    addVariables({{"Total", "1 + 1"}});
    TnqMemoView& memo = addMemo("Memo1");
    engineState().ActiveView = &memo;
    TnqBand band;
    band.NewPageRequests = 1;
    engineState().ActiveBand = &band;
    std::string progress;
    runHooks().ShowProgress = [&](const std::string& text) { progress = text; };

    TnqInterpretator& script = exprGlobals().Interpreter;
    StringList compiled, errors;
    // The script assigns to a dictionary variable, an engine-state word, the progress text, the
    // active view's Visible, another object's property, a new name and ModalResult, and each lands
    // in the place checked below.
    script.PrepareScript({"begin", "  Total := 5; CurY := 77; Progress := 'half';",
                          "  Visible := False; Memo1.Left := 12; fresh := 'new';",
                          "  ModalResult := 1", "end"},
                         compiled, errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    script.DoScript(compiled);
    // The assigned value is what Total reads afterwards, though the dictionary entry keeps its own
    // text.
    EXPECT_EQ(describeValue("Total"), "float 5");
    EXPECT_EQ(report->Dictionary.Variables[1].Value, "1 + 1"); // the template text stays
    EXPECT_EQ(engineState().CurY, 77);
    // Assigning CurY also marks the active band.
    EXPECT_TRUE(band.CurYAssigned);
    EXPECT_EQ(progress, "half");
    EXPECT_FALSE(memo.isVisible());
    EXPECT_EQ(memo.Left, 12);
    // An unknown name on the left of := becomes a new global.
    EXPECT_EQ(describe(exprGlobals().GlobalVariables.GetVariable("fresh")), "string new");
    EXPECT_TRUE(
        exprGlobals().GlobalVariables.GetVariable("ModalResult").isNull()); // no dialog page
}

// A script that never ends stops once its report is stopped: by Cancel, which the
// progress window sees when the script asks it at a jump back, or by STOPREPORT.
TEST_F(ReportValues, ALoopingScriptEndsWhenItsReportStops)
{
    // Both the outer and the active report are this one, the report whose Stopped flag is raised
    // below.
    engineState().OuterReport = engineState().ActiveReport = report;
    int polls = 0;
    // PollCancel is called once per jump back; on the fiftieth call Stopped is raised, so exactly
    // 50 passes complete.
    runHooks().PollCancel = [&] {
        if (++polls == 50)
            report->Stopped = true; // Cancel pressed
    };
    TnqInterpretator& script = exprGlobals().Interpreter;
    StringList compiled, errors;
    script.PrepareScript({"begin n := 0; while 1 do n := n + 1 end"}, compiled, errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    script.DoScript(compiled);
    EXPECT_EQ(polls, 50);
    EXPECT_EQ(describeValue("n"), "float 50");

    report->Stopped = false;
    // STOPREPORT raises Stopped from inside the script, so the loop ends after the pass in which n
    // reaches 3.
    script.PrepareScript(
        {"begin n := 0; while 1 do begin n := n + 1; if n >= 3 then STOPREPORT end end"}, compiled,
        errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    script.DoScript(compiled);
    EXPECT_TRUE(report->Stopped);
    EXPECT_EQ(describeValue("n"), "float 3");
}

TEST_F(ReportValues, ScriptWordsArraysAndUserFunctions)
{
    TnqBand band;
    engineState().ActiveBand = &band;
    std::string shown;
    runHooks().ShowBand = [&](const std::string& name) { shown = name; };
    StringList userCalls;
    // Records each call reaching the host with the value val holds on entry; only MYFUNC answers.
    report->OnUserFunction = [&](const std::string& name, const Variant&, const Variant&,
                                 const Variant&, Variant& val) {
        userCalls.push_back(name + "=" + (val.isNull() ? "null" : val.toText()));
        if (name == "MYFUNC")
            val = Variant(99);
    };
    TnqMemoView& memo = addMemo("Memo1");

    TnqInterpretator& script = exprGlobals().Interpreter;
    StringList compiled, errors;
    // A[1] is kept as the global Arr_A_1; index 1.4 reads the element stored at 1, while A[2] was
    // never set and reads null.
    script.PrepareScript({"begin", "  n := 0; INC(n); INC(n); DEC(n);",
                          "  A[1] := 5; a1 := A[1.4]; a2 := A[2]; S['k'] := 'v'; s1 := S['k'];",
                          "  NEWPAGE; NEWCOLUMN; SHOWBAND(Band1); Memo1.Hide;",
                          "  u := MYFUNC(1); r := STRTORMB(1); STOPREPORT", "end"},
                         compiled, errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    script.DoScript(compiled);
    TnqVariables& g = exprGlobals().GlobalVariables;
    EXPECT_EQ(describe(g.GetVariable("n")), "float 1"); // numbers in scripts are floating
    EXPECT_EQ(describe(g.GetVariable("a1")), "float 5");
    EXPECT_EQ(describe(g.GetVariable("a2")), "null ");
    EXPECT_EQ(describe(g.GetVariable("Arr_A_1")), "float 5");
    EXPECT_EQ(describe(g.GetVariable("s1")), "string v");
    // NEWPAGE and NEWCOLUMN are counted as requests on the active band.
    EXPECT_EQ(band.NewPageRequests, 1);
    EXPECT_EQ(band.NewColumnRequests, 1);
    EXPECT_EQ(shown, "Band1");
    EXPECT_FALSE(memo.isVisible());
    EXPECT_EQ(describe(g.GetVariable("u")), "integer 99");
    EXPECT_TRUE(report->Stopped);
    // The user function hears every call the libraries did not take.
    EXPECT_EQ(userCalls,
              (StringList{"INC=0", "INC=0", "DEC=0", "SETARRAY=0", "GETARRAY=5", "GETARRAY=null",
                          "SETARRAY=0", "GETARRAY=v", "NEWPAGE=0", "NEWCOLUMN=0", "SHOWBAND=0",
                          "MEMO1.HIDE=0", "MYFUNC=0", "STOPREPORT=0"}));
}

TEST_F(ReportValues, UnknownNamesInScriptsFailUntilAssigned)
{
    TnqInterpretator& script = exprGlobals().Interpreter;
    StringList compiled, errors;
    // x has no value yet, so reading it on the right fails even though the assignment would create
    // it.
    script.PrepareScript({"x := x + 1"}, compiled, errors);
    try {
        script.DoScript(compiled);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(platform::gbkToUtf8(e.what()), "符号没定义 \"X\"");
    }
    StringList init, errors2;
    script.PrepareScript({"x := 0"}, init, errors2);
    script.DoScript(init);
    // Two runs each add 1 to the 0 set by init, giving 2.
    script.DoScript(compiled);
    script.DoScript(compiled); // the global survives from run to run
    EXPECT_EQ(describe(exprGlobals().GlobalVariables.GetVariable("x")), "float 2");
}

TEST_F(ReportValues, ExpandsTheObjectsLineUnderItsFormat)
{
    TnqMemoView& memo = addMemo("Memo1");
    memo.setFlag(flHideZeros, true);
    engineState().ActiveView = &memo;
    // The third bracket gives 0, which flHideZeros turns into empty text and leaves two blanks;
    // the fourth applies its own format after '#' and prints two decimals.
    std::string line = "[Table1.QTY] x [Table1.PRICE] = [Table1.QTY * 0] [Table1.PRICE #N9.2]";
    ExpandBrackets(memo, line);
    EXPECT_EQ(line, "2 x 1.5 =  1.50");
    // CurrentValue keeps the last bracket's value as a number, before formatting.
    EXPECT_EQ(describe(exprGlobals().CurrentValue), "float 1.5");
}

TEST(Dictionary, FileRoundTripReplacesTheDictionary)
{
    // Loading replaces all three lists of the target dictionary, dropping the entries it held
    // before.
    TnqDataDictionary saved;
    saved.Variables = {{" Main", ""}, {"Total", "[A] + [B]"}};
    saved.FieldAliases = {{"Table1", "T"}};
    saved.BandDatasources = {{"nqDBDataSet1", "Rows"}};
    std::string path = ::testing::TempDir() + "dictionary_test.nqd";
    SaveDictionaryFile(saved, path);

    TnqDataDictionary loaded;
    loaded.Variables = {{" Old", ""}, {"Gone", "1"}};
    LoadDictionaryFile(loaded, path, nullptr);
    EXPECT_EQ(loaded.Variables, saved.Variables);
    EXPECT_EQ(loaded.FieldAliases, saved.FieldAliases);
    EXPECT_EQ(loaded.BandDatasources, saved.BandDatasources);
    std::remove(path.c_str());
}

TEST(Dictionary, ListsForTheDesigner)
{
    platform::Form form("MainForm");
    platform::Form module("Data", platform::Form::Kind::DataModule);
    auto* own = new platform::ClientDataSet(&form, "cds_Body");
    own->addField("QTY", FieldType::Integer);
    own->addField("SECRET", FieldType::String, 4);
    own->addField("NAME", FieldType::String, 8);
    new platform::ClientDataSet(&module, "cds_Company");
    new platform::ClientDataSet(&module, "tmpScratch");
    auto* frame = new platform::Component(&form, "Frame1");
    new platform::ClientDataSet(frame, "cds_Inner");

    TnqDataDictionary d;
    // An entry whose name begins with a blank starts a category; the variables after it belong to
    // it until the next such entry.
    d.Variables = {{" Sums", ""}, {"Total", "1"}, {"Avg", "2"}, {" Texts", ""}, {"Title", "'x'"}};
    // Disabled datasets are form-qualified patterns with '*'; the match ignores case, as the
    // upper-case check shows.
    d.DisabledDatasets = {"Data.tmp*"};
    EXPECT_EQ(DictionaryCategories(d), (StringList{"Sums", "Texts"}));
    EXPECT_EQ(CategoryVariables(d, "Sums"), (StringList{"Total", "Avg"}));
    EXPECT_EQ(CategoryVariables(d, "Texts"), (StringList{"Title"}));
    // Datasets on the given form are listed by bare name, those in a data module with the module
    // name in front and those inside a child component with the full path; tmpScratch is dropped
    // by the pattern.
    EXPECT_EQ(DictionaryDatasets(d, &form),
              (StringList{"cds_Body", "Data.cds_Company", "MainForm.Frame1.cds_Inner"}));
    EXPECT_TRUE(IsDisabledDataset(d, "DATA.TMPSCRATCH"));

    // Once aliases exist, only datasets named in FieldAliases are listed, under their aliases; a
    // field with an empty alias is hidden and the others are listed sorted, by alias or by name.
    d.FieldAliases = {{"cds_Body", "Body"}, {"cds_Body.SECRET", ""}, {"cds_Body.NAME", "Name2"}};
    EXPECT_EQ(DictionaryDatasets(d, &form), (StringList{"Body"}));
    EXPECT_EQ(DictionaryFields(d, "Body", &form), (StringList{"Name2", "QTY"}));
    // AliasOf and NameOfAlias ignore case, and a name with no alias comes back unchanged.
    EXPECT_EQ(AliasOf(d, "cds_body"), "Body");
    EXPECT_EQ(NameOfAlias(d, "body"), "cds_Body");
    EXPECT_EQ(NameOfAlias(d, "nothing"), "nothing");

    // Datasets chosen without an alias are listed under their names, never as blanks.
    new TnqDataset(&form, "nqRows");
    new TnqDataset(&form, "nqHeads");
    d.FieldAliases = {{"cds_Body", ""}, {"Data.cds_Company", "Company"}};
    // A band datasource with an empty alias is listed under its own name; nqHeads has no entry and
    // is left out.
    d.BandDatasources = {{"nqRows", ""}};
    EXPECT_EQ(DictionaryDatasets(d, &form), (StringList{"cds_Body", "Company"}));
    EXPECT_EQ(DictionaryFields(d, "cds_Body", &form), (StringList{"NAME", "QTY", "SECRET"}));
    EXPECT_EQ(DictionaryBandDatasources(d, &form), (StringList{"nqRows"}));
}
