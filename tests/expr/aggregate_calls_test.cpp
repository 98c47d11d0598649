/*
 * Aggregate calls (SUM, AVG, MIN, MAX, COUNT) are exercised in the two modes selected by shared
 * engine state. With PreparingAggregates set, evaluating a call in the ActiveBand enters a key
 * with its starting value in the Values of the AggregateBand, links the active band to that band,
 * and returns the default string "0". With the flag cleared, the same call text in the linked band
 * reads the accumulator stored under that key. Keys combine a band prefix, the kind, and the
 * argument texts exactly as written. A separate test checks how calls are found in memo brackets,
 * dictionary variables and script lines.
 */
#include "describe.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/expr/aggregate_calls.h"
#include "engine/expr/expr_globals.h"
#include "engine/expr/function_library.h"
#include "engine/model/band.h"
#include "engine/model/data_dictionary.h"
#include "engine/model/enums.h"
#include "engine/model/memo_view.h"

#include <gtest/gtest.h>

using namespace nq;

namespace {

class Aggregates : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Engine state and expression globals are process-wide, so each test starts by resetting
        // both.
        resetEngineState();
        resetExprGlobals();
        registerStandardFunctionLibraries();
        // val is set to "0" before the libraries are asked. A call that no library answers
        // therefore returns the string "0", which registerIn expects and which an unlinked band
        // reads.
        exprGlobals().Parser.OnFunction = [](const std::string& name, const Variant& p1,
                                             const Variant& p2, const Variant& p3, Variant& val) {
            val = Variant("0");
            callFunctionLibraries(name, p1, p2, p3, val);
        };
        data.Name = "MasterData1";
        data.BandType = btMasterData;
        footer.Name = "MasterFooter1";
        footer.BandType = btMasterFooter;
        title.Name = "ReportTitle1";
        title.BandType = btReportTitle;
    }

    Variant calc(const std::string& expression) { return exprGlobals().Parser.Calc(expression); }

    // Registers call in active, with data as the band that accumulates, then clears the preparing
    // flag so that later calc calls read instead of register.
    void registerIn(TnqBand& active, const std::string& call)
    {
        EngineState& s = engineState();
        s.PreparingAggregates = true;
        s.AggregateBand = &data;
        s.ActiveBand = &active;
        EXPECT_EQ(describe(calc(call)), "string 0") << call;
        s.PreparingAggregates = false;
    }

    TnqBand data;
    TnqBand footer;
    TnqBand title;
};

std::string keyOf(const char* prefix, TnqAggregateKind kind, const char* expr, const char* flag)
{
    return aggregateKey(prefix, kind, expr, flag);
}

} // namespace

TEST_F(Aggregates, KeysHoldTheArgumentTextsAsWritten)
{
    // Argument texts are kept untrimmed: the flag " 1" keeps its leading space inside the key.
    EXPECT_EQ(keyOf("Footer", TnqAggregateKind::Sum, "[Qty]", " 1"),
              std::string("Footer\x01\x0b\x01[Qty]\x01 1\x01", 18));
}

TEST_F(Aggregates, RegistrationEntersKeysWithTheirStartingValues)
{
    registerIn(footer, "SUM([Qty])");
    registerIn(footer, "MIN([Qty], MasterData1, 1)");
    registerIn(footer, "COUNT(MasterData1)");
    // Six calls register four keys: a call naming a band other than MasterData1, and a title call
    // that names no band, add nothing.
    registerIn(footer, "AVG([Qty], Other)");      // names another band: nothing
    registerIn(title, "MAX([Qty])");              // a title shows no totals: nothing
    registerIn(title, "MAX([Qty], MasterData1)"); // but may name the band

    ASSERT_EQ(data.Values.Count(), 4);
    EXPECT_EQ(data.Values.Name(0), keyOf("MasterFooter1", TnqAggregateKind::Sum, "[Qty]", ""));
    EXPECT_EQ(describe(data.Values.Value(0)), "integer 0");
    EXPECT_EQ(data.Values.Name(1), keyOf("MasterFooter1", TnqAggregateKind::Min, "[Qty]", " 1"));
    // Min starts from this large starting value, while Sum starts from integer 0.
    EXPECT_EQ(describe(data.Values.Value(1)), "float 1E+300");
    EXPECT_EQ(data.Values.Name(2),
              keyOf("MasterFooter1", TnqAggregateKind::Count, "MasterData1", ""));
    EXPECT_EQ(data.Values.Name(3), keyOf("ReportTitle1", TnqAggregateKind::Max, "[Qty]", ""));
    // Registration links both the footer and the title to the data band.
    EXPECT_EQ(footer.AggregateSource, &data);
    EXPECT_EQ(title.AggregateSource, &data);
}

TEST_F(Aggregates, PrintModeReadsTheAccumulators)
{
    registerIn(footer, "SUM([Qty])");
    registerIn(footer, "AVG([Qty])");
    registerIn(footer, "MIN([Qty])");
    registerIn(footer, "MAX([Qty])");
    engineState().ActiveBand = &footer;
    // Nothing taken yet: a sum is 0; an average, minimum or maximum has nothing to show
    // (no division by zero, no starting value).
    EXPECT_EQ(describe(calc("SUM([Qty])")), "integer 0");
    EXPECT_TRUE(calc("AVG([Qty])").isEmpty());
    EXPECT_TRUE(calc("MIN([Qty])").isEmpty());
    EXPECT_TRUE(calc("MAX([Qty])").isEmpty());

    // Four values taken, so AVG divides the stored 30 by 4 to give 7.5.
    for (int i = 0; i < 4; ++i)
        data.Values.SetTaken(i, 4);
    data.Values.SetValue(0, Variant(30));
    data.Values.SetValue(1, Variant(30));
    data.Values.SetValue(2, Variant(-9));
    data.Values.SetValue(3, Variant(-4));
    EXPECT_EQ(describe(calc("SUM([Qty])")), "integer 30");
    EXPECT_EQ(describe(calc("AVG([Qty])")), "float 7.5");
    EXPECT_EQ(describe(calc("MIN([Qty])")), "integer -9");
    EXPECT_EQ(describe(calc("MAX([Qty])")), "integer -4");
    // The key is built from the text as written, so an extra space looks up a key that was never
    // registered and yields null.
    EXPECT_TRUE(calc("SUM( [Qty])").isNull()); // written differently: another key

    engineState().ActiveBand = &title; // never linked
    // The title was never linked, so the call falls through to the default "0".
    EXPECT_EQ(describe(calc("SUM([Qty])")), "string 0");
}

TEST_F(Aggregates, AFooterReadsEachDataBandItNames)
{
    TnqBand detail;
    detail.Name = "DetailData1";
    detail.BandType = btDetailData;
    registerIn(footer, "COUNT(MasterData1)");
    registerIn(footer, "SUM([Qty])");
    EngineState& s = engineState();
    s.PreparingAggregates = true;
    s.AggregateBand = &detail;
    s.ActiveBand = &footer;
    calc("SUM([Amount], DetailData1)");
    calc("COUNT(DetailData1)");
    s.PreparingAggregates = false;
    // A footer lists each band it reads, in the order of first registration.
    EXPECT_EQ(footer.AggregateSources, (std::vector<TnqBand*>{&data, &detail}));

    data.Values.SetValue(0, Variant(3));
    data.Values.SetValue(1, Variant(12));
    detail.Values.SetValue(0, Variant(250));
    detail.Values.SetValue(1, Variant(7));
    s.ActiveBand = &footer;
    EXPECT_EQ(describe(calc("COUNT(MasterData1)")), "integer 3");
    // Without a band name the footer reads its first source, the master data band.
    EXPECT_EQ(describe(calc("SUM([Qty])")), "integer 12"); // no name: the master's
    EXPECT_EQ(describe(calc("SUM([Amount], DetailData1)")), "integer 250");
    EXPECT_EQ(describe(calc("COUNT(DetailData1)")), "integer 7");
}

TEST_F(Aggregates, CrossTabCellsUseColumnKeys)
{
    TnqBand crossFooter;
    crossFooter.Name = "CrossFooter1";
    crossFooter.BandType = btCrossFooter;
    TnqBand cross;
    cross.Name = "CrossData1";
    cross.BandType = btCrossData;

    // A footer holding a cell of another band registers under the column prefix "0".
    TnqMemoView cell;
    cell.Parent = &cross;
    footer.Objects = {&cell};
    registerIn(footer, "SUM([Qty])");
    EXPECT_EQ(data.Values.Name(0), keyOf("0\x01MasterFooter1", TnqAggregateKind::Sum, "[Qty]", ""));
    // A cross footer keeps its own name as prefix.
    crossFooter.Objects = {&cell};
    engineState().AggregateBand = &cross;
    engineState().ActiveBand = &crossFooter;
    engineState().PreparingAggregates = true;
    calc("SUM([Qty])");
    engineState().PreparingAggregates = false;
    EXPECT_EQ(cross.Values.Name(0), keyOf("CrossFooter1", TnqAggregateKind::Sum, "[Qty]", ""));

    // A cross data band reads the row band's accumulators for the current column.
    cross.AggregateSource = &footer;
    footer.AggregateSource = &data;
    // The key for column 3 is set directly, and ColPos 3 below makes the cross data band read that
    // column's key through its footer's source.
    data.Values.SetVariable(keyOf("3\x01MasterFooter1", TnqAggregateKind::Sum, "[Qty]", ""),
                            Variant(12));
    engineState().ActiveBand = &cross;
    engineState().ColPos = 3;
    EXPECT_EQ(describe(calc("SUM([Qty])")), "integer 12");
}

TEST(AggregateSplitter, FindsCallsInBracketsAndDictionaryVariables)
{
    TnqDataDictionary dictionary;
    dictionary.Variables = {{" Totals", ""}, {"Total", "SUM([Qty])"}};
    StringList found;
    TAggregateFunctionsSplitter splitter(found, &dictionary);
    // Found: calls inside brackets, with any format suffix such as "#N9.2" left out; a dictionary
    // variable's expression for [Total]; and a call nested in another function. Not found: a call
    // outside brackets, or text after an unclosed "[".
    splitter.SplitMemo({"Sum: [SUM([Price])] avg [AVG([Price], Band1, 1) #N9.2]", "[Total] [",
                        "SUM(x) outside brackets", "[MAXNUM(COUNT(Band1), 1)]"});
    splitter.SplitScript({std::string("\x03") + "Total SUM([Qty])", "x [MIN([A])] "});
    EXPECT_EQ(found, (StringList{"SUM([Price])", "AVG([Price], Band1, 1)", "SUM([Qty])",
                                 "COUNT(Band1)", "MIN([A])"}));
}
