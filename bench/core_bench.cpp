// Name lookups compare upper-cased GBK names all the time; keep them cheap.

#include "engine/core/gbk_text.h"
#include "engine/core/variant.h"

#include <benchmark/benchmark.h>

static void BM_CompareTextMixedCase(benchmark::State& state)
{
    const std::string a = "nqDBDataSet1.\"Quantity\"";
    const std::string b = "NQDBDATASET1.\"QUANTITY\"";
    for (auto _ : state)
        benchmark::DoNotOptimize(nq::compareText(a, b));
}
BENCHMARK(BM_CompareTextMixedCase);

static void BM_FloatToText(benchmark::State& state)
{
    nq::Variant v(12345.678);
    for (auto _ : state)
        benchmark::DoNotOptimize(v.toText());
}
BENCHMARK(BM_FloatToText);
