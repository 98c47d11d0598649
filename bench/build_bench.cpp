// Building a long list into prepared pages: 100 000 records, one data band with five
// text objects of fields (and, in the one-pass list, one formatted number), a page
// header, a page footer with the page number, and a group sum every 50 records. The
// two-pass list writes "Page N of M" and builds its pages twice. Text is measured on
// the fixed-width canvas, so the rate is the engine's own, not the font system's.

#include "engine/build/prepared_pages_sink.h"
#include "engine/build/report_db_dataset.h"
#include "engine/core/engine_state.h"
#include "engine/expr/expr_engine.h"
#include "engine/model/band_view.h"
#include "engine/model/memo_view.h"
#include "engine/model/report.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"
#include "platform/client_dataset.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "report_objects.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

using namespace nq;
using bench::addBand;
using bench::addText;

constexpr int kRecords = 100000;

// The table and the report on one form, as a print form holds them.
struct ListReport {
    platform::Component form{nullptr, "BenchForm"};
    TnqReport* report = nullptr;

    // `twoPasses`: five texts a row and "Page N of M"; otherwise six texts a row, the
    // sixth a formatted product, and the page number alone.
    explicit ListReport(bool twoPasses)
    {
        auto* rows = new platform::ClientDataSet(&form, "Rows");
        rows->addField("ID", platform::FieldType::Integer);
        rows->addField("CODE", platform::FieldType::String, 10);
        rows->addField("NAME", platform::FieldType::String, 40);
        rows->addField("QTY", platform::FieldType::Integer);
        rows->addField("PRICE", platform::FieldType::Float);
        rows->addField("GRP", platform::FieldType::Integer);
        for (int i = 1; i <= kRecords; ++i) {
            rows->appendRow({Variant(i), Variant("P" + std::to_string(100000 + i)),
                             Variant("Product " + std::to_string(i)), Variant(i % 97 + 1),
                             Variant(12.5 + i % 41), Variant((i - 1) / 50)});
        }
        rows->open();
        auto* dataset = new TnqDBDataSet(&form, "nqRows");
        dataset->SetDataSet(rows);

        report = new TnqReport(&form, "nqReport1");
        report->ShowProgress = false;
        report->TwoPass = twoPasses ? 1 : 0;
        TnqPage& page = report->Pages.Add();
        page.Margins = {36, 36, 36, 36};
        addBand(page, btPageHeader, "Header", 40, 30);
        addText(page, "Title", 36, 44, 686, "Product list");
        addBand(page, btGroupHeader, "Group", 80, 20, "[Rows.\"GRP\"]");
        addText(page, "GroupNo", 36, 80, 200, "Group [Rows.\"GRP\"]");
        addBand(page, btMasterData, "Data", 110, 20, "nqRows");
        addText(page, "Id", 36, 110, 60, "[Rows.\"ID\"]");
        addText(page, "Code", 96, 110, 100, "[Rows.\"CODE\"]");
        addText(page, "Name", 196, 110, 250, "[Rows.\"NAME\"]");
        addText(page, "Qty", 446, 110, 80, "[Rows.\"QTY\"]");
        addText(page, "Price", 526, 110, 96, "[Rows.\"PRICE\"]");
        if (!twoPasses)
            addText(page, "Amount", 622, 110, 100,
                    "[[Rows.\"QTY\"] * [Rows.\"PRICE\"] #N#,##0.00]");
        addBand(page, btGroupFooter, "GroupFoot", 140, 20);
        addText(page, "GroupSum", 446, 140, 276, "Sum [SUM([Rows.\"QTY\"])]");
        addBand(page, btPageFooter, "Footer", 1000, 24);
        addText(page, "PageNo", 36, 1002, 686,
                twoPasses ? "Page [PAGE#] of [TOTALPAGES]" : "Page [PAGE#]");
    }
};

long peakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void buildList(benchmark::State& state, bool twoPasses)
{
    platform::ScriptedUi ui;
    platform::installServices({&ui, nullptr, nullptr});
    StartExpressionEngine();
    ListReport list(twoPasses);
    int pages = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        resetEngineState();
        if (!BuildPages(*list.report) || !ui.messages.empty())
            state.SkipWithError("the build failed");
        TnqEMFPages& built = preparedPages(*list.report);
        pages = built.Count();
        bytes = 0;
        for (int i = 0; i < pages; ++i)
            bytes += built[i].ObjectStream.data().size();
    }
    // Records of the list, however many passes build them.
    state.counters["records/s"] = benchmark::Counter(double(kRecords) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate);
    state.counters["pages"] = pages;
    state.counters["bytes/page"] = pages ? double(bytes) / pages : 0;
    state.counters["peak KiB"] = double(peakMemoryKiB());
}

void BM_BuildListOf100000Records(benchmark::State& state)
{
    buildList(state, false);
}
BENCHMARK(BM_BuildListOf100000Records)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildListOf100000RecordsInTwoPasses(benchmark::State& state)
{
    buildList(state, true);
}
BENCHMARK(BM_BuildListOf100000RecordsInTwoPasses)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
