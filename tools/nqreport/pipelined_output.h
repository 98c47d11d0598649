#pragma once
// A page output that writes on a second thread. The print job draws each page, on its
// own thread as always, into a recording of the drawing calls; the recording of a
// finished page goes through a short queue to a writer thread, which plays it onto
// the real output (a PDF file: painting and compressing the page, the larger part of
// writing it). The writer touches nothing of the engine: it sees finished recordings
// and a copy of the page's paper only. Text is measured while recording on a twin of
// the output, a second output of the same kind that is never kept, so that it
// measures exactly as the real one and every call comes out as it would without the
// queue. Pages go out in the order they were drawn.

#include "engine/output/page_output.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {
class Recording;
class RecordingCanvas;
} // namespace platform

namespace nqreport {

class PipelinedOutput : public nq::PageOutput {
public:
    // `output` is written on the writer thread; `twin` (of the same kind and settings)
    // answers measurements on the drawing thread and is dropped at the end. Writing a
    // page takes longer than drawing it, so the queue stays full and two recordings keep
    // the writer busy; each one more is held in memory for nothing.
    PipelinedOutput(std::unique_ptr<nq::PageOutput> output, std::unique_ptr<nq::PageOutput> twin,
                    size_t queuedPages = 2);
    ~PipelinedOutput() override;
    PipelinedOutput(const PipelinedOutput&) = delete;
    PipelinedOutput& operator=(const PipelinedOutput&) = delete;

    bool BeginDocument(const std::string& title) override;
    void BeginPage(const nq::TnqPreparedPage& page, nq::TnqPrinterMetrics& sheet) override;
    platform::Canvas& PageCanvas() override;
    // Queues the page; waits while the queue is full. Throws the writer's error, if
    // it failed on an earlier page.
    void EndPage() override;
    // Waits until the writer has written every page and finished the output; throws
    // its error.
    void Finish() override;
    void Commit() override;
    void Abort() override;

private:
    struct QueuedPage;
    void write(std::string title, std::promise<bool> begun);
    void stopWriter();
    void rethrowWriterError();

    std::unique_ptr<nq::PageOutput> output_;
    std::unique_ptr<nq::PageOutput> twin_;
    const size_t queuedPages_;

    std::unique_ptr<nq::TnqPreparedPage> page_; // the paper of the page being drawn
    std::unique_ptr<platform::RecordingCanvas> recorder_;

    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable ready_; // a page is queued, or the queue closed or stopped
    std::condition_variable room_;  // a page left the queue, or the writer failed
    std::deque<std::unique_ptr<QueuedPage>> queue_;
    bool closing_ = false;  // no more pages: finish the output
    bool stopping_ = false; // drop the output
    std::exception_ptr error_;
    std::mutex pictures_; // held while a picture is decoded on either thread
};

} // namespace nqreport
