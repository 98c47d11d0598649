// Building a cross-tab into prepared pages: 1 000 rows down and 24 columns across, each
// cell a formatted product of a row field and a column field, a row total per row, a
// column total per column and the grand total; the columns continue over three sheets.
// Text is measured on the fixed-width canvas, so the rate is the engine's own.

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

namespace {

using namespace nq;
using bench::addBand;
using bench::addText;

// Rows down the cross-tab. Together with kColumns this gives 1000 × 24 = 24 000 cells per build,
// the figure counted in cells/s.
constexpr int kRows = 1000;
constexpr int kColumns = 24;

// Builds a one-field table named `name`, holding 1..count in field N, opens it and wraps it in a
// report dataset named "nq" plus the name (nqRows, nqCols). Band data sources use the dataset
// name, while brackets such as [Rows."N"] use the table name. Both objects are created on the
// form.
platform::ClientDataSet& numbered(platform::Component& form, const char* name, int count)
{
    auto* table = new platform::ClientDataSet(&form, name);
    table->addField("N", platform::FieldType::Integer);
    for (int i = 1; i <= count; ++i)
        table->appendRow({Variant(i)});
    table->open();
    auto* dataset = new TnqDBDataSet(&form, std::string("nq") + name);
    dataset->SetDataSet(table);
    return *table;
}

// The report and its two numbered tables on one form. It is built once per benchmark run, outside
// the timed loop.
struct CrossTab {
    platform::Component form{nullptr, "BenchForm"};
    TnqReport* report = nullptr;

    CrossTab()
    {
        numbered(form, "Rows", kRows);
        numbered(form, "Cols", kColumns);
        report = new TnqReport(&form, "nqReport1");
        report->ShowProgress = false;
        TnqPage& page = report->Pages.Add();
        page.Margins = {36, 36, 36, 36};
        // The master bands span the printable width and stack down at 40, 70 and 100. The cross
        // bands are vertical slices across those same rows, so each text sits where a master band
        // and a cross band overlap.
        addBand(page, btMasterHeader, "Head", 0, 40, 722, 20);
        addBand(page, btMasterData, "Data", 0, 70, 722, 20, "nqRows");
        addBand(page, btMasterFooter, "Foot", 0, 100, 722, 20);
        // Sets flBandRepeatHeader on the cross header holding the row names, as the 24 columns
        // continue over several sheets.
        addBand(page, btCrossHeader, "RowNames", 36, 40, 80, 80).Flags |= flBandRepeatHeader;
        addBand(page, btCrossData, "Columns", 116, 40, 60, 80, "nqCols");
        addBand(page, btCrossFooter, "RowTotals", 176, 40, 90, 80);
        addText(page, "HeadName", 36, 40, 80, "Row");
        addText(page, "HeadColumn", 116, 40, 60, "Col [Cols.\"N\"]");
        addText(page, "HeadTotal", 176, 40, 90, "Total");
        addText(page, "Name", 36, 70, 80, "Row [Rows.\"N\"]");
        // The product of the current row and column numbers with a two-decimal format. Row 3,
        // column 7 expands from 21.
        addText(page, "Cell", 116, 70, 60, "[[Rows.\"N\"] * [Cols.\"N\"] #N#,##0.00]");
        addText(page, "RowTotal", 176, 70, 90, "[SUM([Rows.\"N\"] * [Cols.\"N\"])]");
        addText(page, "FootName", 36, 100, 80, "Total");
        addText(page, "ColumnTotal", 116, 100, 60, "[SUM([Rows.\"N\"] * [Cols.\"N\"])]");
        // A sum nested in a sum for the corner. The grand total is (1 + … + 1000) × (1 + … + 24) =
        // 500 500 × 300 = 150 150 000. A single row's total, row 1 for example, is 1 × 300 = 300.
        addText(page, "Grand", 176, 100, 90, "[SUM(SUM([Rows.\"N\"] * [Cols.\"N\"]))]");
    }
};

void BM_BuildCrossTab1000By24(benchmark::State& state)
{
    platform::ScriptedUi ui;
    platform::installServices({&ui, nullptr, nullptr});
    // The scripted UI collects engine messages in ui.messages. A non-empty list fails the run just
    // as a false BuildPages does.
    StartExpressionEngine();
    CrossTab crossTab;
    int pages = 0;
    for (auto _ : state) {
        // Runs first in each iteration, so every build starts from the same engine state rather
        // than the previous build's.
        resetEngineState();
        if (!BuildPages(*crossTab.report) || !ui.messages.empty())
            state.SkipWithError("the build failed");
        pages = preparedPages(*crossTab.report).Count();
    }
    // Counts only the body cells, 24 000 per iteration, times the iteration count, as a rate over
    // the measured time. Totals are not counted.
    state.counters["cells/s"] = benchmark::Counter(
        double(kRows) * kColumns * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_BuildCrossTab1000By24)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
