// The prepared-report file and page drawing, on pages shaped like those of a long list
// report: a page header, 40 rows of five framed texts, a group sum and a page footer.

#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/model/memo_view.h"
#include "engine/model/report.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/page_objects.h"
#include "engine/prepared/prepared_report.h"
#include "platform/measuring_canvas.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_fonts.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

// Forty rows per page, 22 units apart from top 80, so the sum line lands at 80 + 40 × 22 = 960.
constexpr int kRowsPerPage = 40;
constexpr int kColumns = 5;

// Reuses one memo view as a template: sets its place and single-line text, then appends its
// printing record to the page's object stream. Font, frame, height and alignment carry over
// between calls, so callers set them beforehand and restore them afterwards.
void addText(nq::TnqMemoView& memo, nq::TnqPreparedPage& page, int left, int top, int width,
             std::string text)
{
    memo.Left = left;
    memo.Top = top;
    memo.Width = width;
    memo.Memo = {std::move(text)};
    nq::writePrintingRecord(memo, page.ObjectStream);
}

// Writes one page: a title, 40 rows of five texts, a sum line and a page-number footer, 1 + 200 +
// 2 = 203 records. Record numbers continue across pages, so page index 1, row 0 gives record 41.
void fillPage(nq::TnqPreparedPage& page, int pageIndex)
{
    nq::TnqMemoView memo;
    memo.Height = 18;
    memo.Font = {"\xCB\xCE\xCC\xE5", 9, 0, 0, 134}; // 宋体
    memo.FrameTyp = nq::nqftLeft | nq::nqftTop | nq::nqftRight | nq::nqftBottom;
    addText(memo, page, 40, 30, 680, "\xB5\xF7\xB2\xA6\xB5\xA5 Transfer list"); // 调拨单
    for (int row = 0; row < kRowsPerPage; ++row) {
        const int record = pageIndex * kRowsPerPage + row + 1;
        const int top = 80 + row * 22;
        addText(memo, page, 40, top, 60, std::to_string(record));
        addText(memo, page, 100, top, 240,
                "\xBE\xED\xD1\xCC item " + std::to_string(record % 97)); // 卷烟
        addText(memo, page, 340, top, 120, "WH-" + std::to_string(record % 13));
        addText(memo, page, 460, top, 120, std::to_string(record % 50 + 1) + " \xBC\xFE"); // 件
        // Only the last column is right-aligned. Alignment is put back so the next row starts
        // left-aligned again.
        memo.Alignment = nq::nqtaRight;
        addText(memo, page, 580, top, 140, std::to_string(record * 37 % 100000) + ".50");
        memo.Alignment = nq::nqtaLeft;
    }
    addText(memo, page, 460, 80 + kRowsPerPage * 22, 260, "\xBA\xCF\xBC\xC6 123,456.00"); // 合计
    addText(memo, page, 40, 1020, 680, "Page " + std::to_string(pageIndex + 1));
}

struct Sample {
    nq::TnqReport report;
    std::string file;
};

// Builds and caches, per page count, a report filled with fillPage pages, together with the bytes
// SaveToStream writes for them. Later calls with the same count reuse both, which keeps building
// outside the timed loops. The map is static, so the samples live until the program exits.
Sample& sample(int pageCount)
{
    static std::map<int, std::unique_ptr<Sample>> samples;
    std::unique_ptr<Sample>& s = samples[pageCount];
    if (!s) {
        s = std::make_unique<Sample>();
        nq::TnqEMFPages& pages = nq::preparedPages(s->report);
        nq::TnqPage a4(9, 0, 0, -1, 0);
        for (int i = 0; i < pageCount; ++i)
            fillPage(pages.Add(a4), i);
        nq::ByteWriter w;
        pages.SaveToStream(w);
        s->file = w.take();
    }
    return *s;
}

void BM_SavePrepared(benchmark::State& state)
{
    Sample& s = sample(int(state.range(0)));
    // s.file was written from these same pages in the same way, so its size stands in for each
    // iteration's output in the byte rate and in bytes_per_page.
    const nq::TnqEMFPages& pages = *s.report.PreparedPages;
    for (auto _ : state) {
        nq::ByteWriter w;
        pages.SaveToStream(w);
        benchmark::DoNotOptimize(w.data().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.file.size()));
    state.counters["bytes_per_page"] = double(s.file.size()) / double(pages.Count());
    // kIsIterationInvariantRate multiplies the page count by the iteration count and divides by
    // the elapsed time, giving pages per second.
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages.Count()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SavePrepared)->Arg(100)->Arg(2500)->Unit(benchmark::kMillisecond);

void BM_LoadPrepared(benchmark::State& state)
{
    Sample& s = sample(int(state.range(0)));
    // Loads into a separate report so the cached sample stays untouched. Each iteration loads over
    // the previous load, and Count after the loop reports the last one.
    nq::TnqReport report;
    nq::TnqEMFPages& pages = nq::preparedPages(report);
    for (auto _ : state) {
        nq::ByteReader r(s.file);
        pages.LoadFromStream(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.file.size()));
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages.Count()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoadPrepared)->Arg(100)->Arg(2500)->Unit(benchmark::kMillisecond);

// One page at 100 % onto an off-screen image: with its live objects kept (a preview
// repainting), and rebuilt from its records every time (a page scrolling into view).
void drawPage(benchmark::State& state, bool rebuild)
{
    // Always the one-page sample, drawn at the sheet's own size onto an off-screen image of that
    // size.
    Sample& s = sample(1);
    nq::TnqEMFPages& pages = *s.report.PreparedPages;
    nq::TnqPreparedPage& page = pages[0];
    const platform::Rect sheet{0, 0, page.Metrics.SheetWidth, page.Metrics.SheetHeight};
    auto canvas = platform::QtCanvas::createOffscreen({sheet.right, sheet.bottom});
    page.Visible = true;
    for (auto _ : state) {
        if (rebuild)
            page.Unpacked.reset();
        pages.Draw(0, *canvas, sheet);
    }
    // Reports 0 when the page holds no live objects after the last draw.
    state.counters["objects"] = double(page.Unpacked ? page.Unpacked->Objects.size() : 0);
}

void BM_DrawPage(benchmark::State& state)
{
    drawPage(state, false);
}
BENCHMARK(BM_DrawPage)->Unit(benchmark::kMicrosecond);

void BM_UnpackAndDrawPage(benchmark::State& state)
{
    drawPage(state, true);
}
BENCHMARK(BM_UnpackAndDrawPage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The final 0 leaves an existing QT_QPA_PLATFORM unchanged, so the offscreen platform is only
    // a default.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::installFontConfiguration();
    QGuiApplication app(argc, argv);
    auto measuring = platform::QtCanvas::createMeasuring();
    // The measuring canvas is created once the application exists and stays installed for every
    // benchmark. It is removed before main returns, while `measuring` still holds it.
    platform::installMeasuringCanvas(measuring.get());
    benchmark::Initialize(&argc, argv);
    // Unrecognised command-line arguments end the program with status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::installMeasuringCanvas(nullptr);
    return 0;
}
