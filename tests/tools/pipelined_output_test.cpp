// The PDF of nqreport build is written on a second thread: each page is drawn into a
// recording on the job's thread and played onto the output by the writer. What the
// output receives must be what the job would have drawn onto it directly, page for
// page and in order; a writer that fails or a job that stops leaves nothing.

#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/output/page_output.h"
#include "engine/output/print_job.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/page_objects.h"
#include "engine/prepared/prepared_report.h"
#include "engine/printer/printer_model.h"
#include "platform/fixed_width_canvas.h"
#include "platform/recording_canvas.h"
#include "tools/nqreport/pipelined_output.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// An output that keeps what each page received, measuring on a fixed-width canvas.
// It may fail at the start of a chosen page.
struct Received {
    std::vector<std::string> calls; // BeginDocument, Page, Finish, Abort in order
    std::vector<platform::Recording> pages;
    std::vector<std::thread::id> threads; // where each page was drawn
};

class KeepingOutput : public nq::PageOutput {
public:
    explicit KeepingOutput(Received& received, int failAtPage = 0)
        : received_(received), failAtPage_(failAtPage)
    {
    }

    bool BeginDocument(const std::string&) override
    {
        received_.calls.push_back("BeginDocument");
        return true;
    }
    void BeginPage(const nq::TnqPreparedPage& page, nq::TnqPrinterMetrics& sheet) override
    {
        if (int(received_.pages.size()) + 1 == failAtPage_)
            throw nq::Error("the disk is full");
        sheet = nq::FullSheetMetrics(page.PaperWidth, page.PaperHeight, 96);
        recorder_ = std::make_unique<platform::RecordingCanvas>(
            measuring_, platform::Size{sheet.SheetWidthDev, sheet.SheetHeightDev});
    }
    platform::Canvas& PageCanvas() override { return *recorder_; }
    void EndPage() override
    {
        received_.calls.push_back("Page");
        received_.pages.push_back(recorder_->takeRecording());
        received_.threads.push_back(std::this_thread::get_id());
        recorder_.reset();
    }
    void Finish() override { received_.calls.push_back("Finish"); }
    void Abort() override
    {
        if (received_.calls.empty() || received_.calls.back() != "Abort")
            received_.calls.push_back("Abort");
    }

private:
    Received& received_;
    int failAtPage_;
    platform::FixedWidthCanvas measuring_;
    std::unique_ptr<platform::RecordingCanvas> recorder_;
};

class PipelinedOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nq::resetEngineState();
        nq::stopPrinterModel();
        // Pages of A4 and A5 with texts of different fonts, frames and fills.
        nq::TnqEMFPages& pages = nq::preparedPages(report);
        for (int n = 1; n <= 9; ++n) {
            nq::TnqPage source(n % 3 == 0 ? 11 : 9, 0, 0, -1, nq::poPortrait);
            nq::TnqPreparedPage& page = pages.Add(source);
            for (int line = 0; line < 3; ++line) {
                nq::TnqMemoView memo;
                memo.Left = 40 + 10 * line;
                memo.Top = 60 + 30 * line;
                memo.Width = 160;
                memo.Height = 20;
                memo.FrameTyp = line == 1 ? 15 : 0;
                memo.FillColor = line == 2 ? 0x00C0FFFF : nq::clNone;
                memo.Font.Size = 9 + line;
                memo.Memo = {"Page " + std::to_string(n) + " line " + std::to_string(line),
                             "a longer line that the width of the text wraps"};
                nq::writePrintingRecord(memo, page.ObjectStream);
            }
        }
    }
    void TearDown() override
    {
        nq::stopPrinterModel();
        nq::resetEngineState();
    }

    bool print(nq::PageOutput& output)
    {
        return nq::PrintBuiltPages(report, nq::preparedPages(report), output, {});
    }

    nq::TnqReport report;
};

} // namespace

TEST_F(PipelinedOutputTest, TheOutputReceivesWhatTheJobWouldDrawOnItDirectly)
{
    Received direct;
    KeepingOutput directOutput(direct);
    ASSERT_TRUE(print(directOutput));
    ASSERT_EQ(direct.pages.size(), 9u);

    // A queue of one page: the job waits for the writer at every page.
    for (size_t queued : {size_t(1), size_t(8)}) {
        SCOPED_TRACE(queued);
        Received written;
        Received measured;
        nqreport::PipelinedOutput output(std::make_unique<KeepingOutput>(written),
                                         std::make_unique<KeepingOutput>(measured), queued);
        ASSERT_TRUE(print(output));
        output.Commit();
        EXPECT_EQ(written.calls, direct.calls);
        ASSERT_EQ(written.pages.size(), direct.pages.size());
        for (size_t i = 0; i < direct.pages.size(); ++i)
            EXPECT_EQ(written.pages[i], direct.pages[i]) << "page " << i + 1;
        for (std::thread::id writer : written.threads)
            EXPECT_NE(writer, std::this_thread::get_id());
        // The twin measured; nothing of it is kept.
        EXPECT_EQ(measured.calls.back(), "Abort");
    }
}

TEST_F(PipelinedOutputTest, AWriterThatFailsStopsTheJobWithItsError)
{
    Received written;
    Received measured;
    {
        nqreport::PipelinedOutput output(std::make_unique<KeepingOutput>(written, 4),
                                         std::make_unique<KeepingOutput>(measured), 1);
        try {
            print(output);
            FAIL() << "printed";
        } catch (const nq::Error& e) {
            EXPECT_STREQ(e.what(), "the disk is full");
        }
    }
    EXPECT_EQ(written.pages.size(), 3u);
    EXPECT_EQ(written.calls.back(), "Abort");
    EXPECT_EQ(std::count(written.calls.begin(), written.calls.end(), "Finish"), 0);
}

TEST_F(PipelinedOutputTest, AStoppedJobFinishesNothing)
{
    Received written;
    Received measured;
    report.OnProgress = [&](int page) {
        if (page == 5)
            report.Stopped = true;
    };
    nqreport::PipelinedOutput output(std::make_unique<KeepingOutput>(written),
                                     std::make_unique<KeepingOutput>(measured), 2);
    EXPECT_FALSE(print(output));
    EXPECT_LE(written.pages.size(), 5u);
    EXPECT_EQ(written.calls.back(), "Abort");
    EXPECT_EQ(std::count(written.calls.begin(), written.calls.end(), "Finish"), 0);
    EXPECT_EQ(measured.calls.back(), "Abort");
}
