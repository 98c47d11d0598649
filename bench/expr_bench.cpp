// Conditions are compiled once per run and evaluated for every record; text objects
// expand their brackets for every record. Both run through the report's value lookup
// (dictionary, dataset fields) as they do while a report builds.

#include "engine/expr/expr_engine.h"
#include "engine/expr/expr_globals.h"
#include "engine/expr/text_expansion.h"
#include "engine/model/memo_view.h"
#include "engine/model/report.h"
#include "platform/client_dataset.h"

#include <benchmark/benchmark.h>

namespace {

// A form with a table of one row and the report the parser serves.
struct Fixture {
    platform::Form form{"BenchForm"};
    platform::ClientDataSet* table = new platform::ClientDataSet(&form, "Table1");
    nq::TnqReport* report = new nq::TnqReport(&form, "nqReport1");
    nq::TnqMemoView view;

    Fixture()
    {
        nq::StartExpressionEngine();
        table->addField("QTY", platform::FieldType::Integer);
        table->addField("PRICE", platform::FieldType::Float);
        table->addField("NAME", platform::FieldType::String, 20);
        table->appendRow({nq::Variant(12), nq::Variant(3.25), nq::Variant("pencil")});
        table->open();
        table->first();
        nq::PointParserAt(report);
        view.setFlag(nq::flHideZeros, false);
    }
    ~Fixture() { nq::PointParserAt(nullptr); }
};

void BM_CompiledConditionOverFields(benchmark::State& state)
{
    Fixture f;
    nq::TnqParser& parser = nq::exprGlobals().Parser;
    const std::string condition = parser.ToPostfix("([Table1.QTY] > 0) AND ([Table1.PRICE] < 100)");
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.CalcPostfix(condition));
}
BENCHMARK(BM_CompiledConditionOverFields);

void BM_CompiledConditionOverCallback(benchmark::State& state)
{
    nq::TnqParser parser;
    parser.OnGetValue = [](const std::string&, nq::Variant& v) { v = nq::Variant(5); };
    const std::string condition = parser.ToPostfix("(Qty > 0) AND (Price < 100)");
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.CalcPostfix(condition));
}
BENCHMARK(BM_CompiledConditionOverCallback);

void BM_ExpandLineWithThreeBrackets(benchmark::State& state)
{
    Fixture f;
    const std::string line = "[Table1.NAME]: [Table1.QTY] x [Table1.PRICE #N9.2]";
    std::string expanded;
    for (auto _ : state) {
        expanded = line;
        nq::ExpandBrackets(f.view, expanded);
        benchmark::DoNotOptimize(expanded.data());
    }
}
BENCHMARK(BM_ExpandLineWithThreeBrackets);

} // namespace
