// Exporting a long list into a spreadsheet and into CSV: the list of build_bench.cpp
// (five field texts and an amount a row, page header and footer, a group sum every 50
// records), built once at 10 000 and at 100 000 records, then exported page by page.
// "peak growth KiB" is how far the process's peak resident memory rose above what it
// held before the export: what the export itself needs, which is to stay the same
// whatever the number of pages. Text is measured on the fixed-width canvas.

#include "engine/build/prepared_pages_sink.h"
#include "engine/build/report_db_dataset.h"
#include "engine/core/engine_state.h"
#include "engine/expr/expr_engine.h"
#include "engine/model/band_view.h"
#include "engine/model/memo_view.h"
#include "engine/model/report.h"
#include "engine/output/export/export_registry.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"
#include "platform/client_dataset.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "report_objects.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace nq;
using bench::addBand;
using bench::addText;

// The list built into prepared pages.
struct BuiltList {
    platform::Component form{nullptr, "BenchForm"};
    TnqReport* report = nullptr;
    int records = 0;

    explicit BuiltList(int count) : records(count)
    {
        auto* rows = new platform::ClientDataSet(&form, "Rows");
        rows->addField("ID", platform::FieldType::Integer);
        rows->addField("CODE", platform::FieldType::String, 10);
        rows->addField("NAME", platform::FieldType::String, 40);
        rows->addField("QTY", platform::FieldType::Integer);
        rows->addField("PRICE", platform::FieldType::Float);
        rows->addField("GRP", platform::FieldType::Integer);
        for (int i = 1; i <= count; ++i) {
            rows->appendRow({Variant(i), Variant("P" + std::to_string(100000 + i)),
                             Variant("Product " + std::to_string(i)), Variant(i % 97 + 1),
                             Variant(12.5 + i % 41), Variant((i - 1) / 50)});
        }
        rows->open();
        auto* dataset = new TnqDBDataSet(&form, "nqRows");
        dataset->SetDataSet(rows);

        report = new TnqReport(&form, "nqReport1");
        report->ShowProgress = false;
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
        addText(page, "Amount", 622, 110, 100, "[[Rows.\"QTY\"] * [Rows.\"PRICE\"] #N#,##0.00]");
        addBand(page, btGroupFooter, "GroupFoot", 140, 20);
        addText(page, "GroupSum", 446, 140, 276, "Sum [SUM([Rows.\"QTY\"])]");
        addBand(page, btPageFooter, "Footer", 1000, 24);
        addText(page, "PageNo", 36, 1002, 686, "Page [PAGE#]");
        resetEngineState();
        BuildPages(*report);
    }
};

BuiltList& builtList(int records)
{
    static std::map<int, std::unique_ptr<BuiltList>> lists;
    auto& list = lists[records];
    if (!list)
        list = std::make_unique<BuiltList>(records);
    return *list;
}

// A line of /proc/self/status in KiB ("VmHWM", "VmRSS").
long statusKiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    return 0;
}

// Lets the peak resident memory start again from what is resident now.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void exportList(benchmark::State& state, const char* extension)
{
    platform::ScriptedUi ui;
    platform::installServices({&ui, nullptr, nullptr});
    StartExpressionEngine();
    registerObjectExportFormats();
    BuiltList& list = builtList(int(state.range(0)));
    TnqEMFPages& pages = preparedPages(*list.report);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("nq_bench_export_" + std::to_string(::getpid()) + "." + extension))
                                 .string();
    long growth = 0;
    for (auto _ : state) {
        resetPeak();
        const long before = statusKiB("VmRSS");
        ReportExport job(path, {});
        if (!job.Run(*list.report, pages))
            state.SkipWithError("the export stopped");
        job.Commit();
        growth = std::max(growth, statusKiB("VmHWM") - before);
    }
    state.counters["records/s"] = benchmark::Counter(
        double(list.records) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pages/s"] = benchmark::Counter(
        double(pages.Count()) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pages"] = pages.Count();
    state.counters["file KiB"] = double(std::filesystem::file_size(path)) / 1024;
    state.counters["peak growth KiB"] = double(growth);
    std::filesystem::remove(path);
}

void BM_ExportListToXlsx(benchmark::State& state)
{
    exportList(state, "xlsx");
}
void BM_ExportListToCsv(benchmark::State& state)
{
    exportList(state, "csv");
}
BENCHMARK(BM_ExportListToXlsx)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_ExportListToCsv)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
