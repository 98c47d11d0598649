/*
 * Writes pages on a second thread. On the drawing thread, each page is recorded by a PageRecorder
 * over the twin's canvas. EndPage moves that recording and a copy of the page's paper into a
 * bounded queue. The writer thread started by BeginDocument takes them off the queue in order and
 * replays them onto the real output. mutex_ guards queue_, closing_, stopping_ and error_: ready_
 * wakes the writer, and room_ wakes an EndPage that is waiting for space. Calls go BeginDocument,
 * then BeginPage, PageCanvas and EndPage for each page, then Finish. Abort or the destructor may
 * stop the writer at any point.
 */
#include "tools/nqreport/pipelined_output.h"

#include "engine/core/errors.h"
#include "engine/prepared/prepared_page.h"
#include "platform/recording_canvas.h"

#include <utility>

namespace nqreport {
namespace {

// Records the page, and asks the twin whether a picture can be drawn: a picture the
// output cannot decode is drawn as a crossed frame instead, which must be decided
// while the page is drawn. Pictures are decoded (metafiles converted) by one thread
// at a time: the converters' libraries are not known to allow more.
class PageRecorder : public platform::RecordingCanvas {
public:
    PageRecorder(platform::Canvas& twin, platform::Size size, std::mutex& pictures)
        : RecordingCanvas(twin, size), twin_(twin), pictures_(pictures)
    {
    }

    // The twin draws first, while the shared lock is held. A picture it cannot decode returns
    // false before anything is recorded, so the caller draws its crossed frame, and only pictures
    // the twin accepted are replayed on the writer.
    bool drawBitmap(const platform::Rect& target, std::string_view encodedImage) override
    {
        // This is set before the twin is asked, so it is true even for a picture that failed. The
        // writer then takes the pictures lock for the whole replay of any page that tried one.
        hasPictures = true;
        {
            std::lock_guard lock(pictures_);
            if (!twin_.drawBitmap(target, encodedImage))
                return false;
        }
        return RecordingCanvas::drawBitmap(target, encodedImage);
    }

    bool hasPictures = false;

private:
    platform::Canvas& twin_;
    std::mutex& pictures_;
};

// The paper of a page as an output reads it, without its records.
std::unique_ptr<nq::TnqPreparedPage> paperOf(const nq::TnqPreparedPage& page)
{
    // Only the paper fields are copied. ObjectStream and the page's other records stay behind, so
    // a queued page carries nothing the engine still owns.
    auto copy = std::make_unique<nq::TnqPreparedPage>();
    copy->PaperCode = page.PaperCode;
    copy->PaperWidth = page.PaperWidth;
    copy->PaperHeight = page.PaperHeight;
    copy->Orientation = page.Orientation;
    copy->PaperBin = page.PaperBin;
    copy->MarginsUsed = page.MarginsUsed;
    copy->Margins = page.Margins;
    copy->Metrics = page.Metrics;
    return copy;
}

} // namespace

struct PipelinedOutput::QueuedPage {
    std::unique_ptr<nq::TnqPreparedPage> paper;
    platform::Recording recording;
    bool hasPictures = false;
};

// A queue size of 0 is raised to 1. Otherwise the wait in EndPage, queue_.size() < 0, could never
// end.
PipelinedOutput::PipelinedOutput(std::unique_ptr<nq::PageOutput> output,
                                 std::unique_ptr<nq::PageOutput> twin, size_t queuedPages)
    : output_(std::move(output)), twin_(std::move(twin)),
      queuedPages_(queuedPages > 0 ? queuedPages : 1)
{
}

PipelinedOutput::~PipelinedOutput()
{
    // A std::thread that is still joinable when destroyed ends the process, so the writer is
    // stopped and joined here, and both outputs are dropped.
    Abort();
}

bool PipelinedOutput::BeginDocument(const std::string& title)
{
    // A document still open is dropped by its writer.
    stopWriter();
    // Drops any page left half drawn in the earlier document before the twin opens a new one.
    recorder_.reset();
    page_.reset();
    // If the twin refuses, no thread is started and false comes back.
    if (!twin_->BeginDocument(title))
        return false;
    {
        // These are reset under the lock. A closing_ set by an earlier Finish, or an earlier
        // error_, would otherwise make the new writer finish at once or make EndPage rethrow a
        // stale error.
        std::lock_guard lock(mutex_);
        queue_.clear();
        closing_ = false;
        stopping_ = false;
        error_ = nullptr;
    }
    // The output lives on the writer thread from its first call to its last.
    std::promise<bool> begun;
    std::future<bool> answer = begun.get_future();
    // The writer calls output_->BeginDocument itself and answers through the promise. answer.get()
    // blocks until then and rethrows anything that call threw.
    writer_ = std::thread(&PipelinedOutput::write, this, title, std::move(begun));
    bool open = false;
    try {
        open = answer.get();
    } catch (...) {
        writer_.join();
        twin_->Abort();
        throw;
    }
    // When the output refuses, the writer has already returned after set_value, so join does not
    // block. The twin is dropped so that neither output is left open.
    if (!open) {
        writer_.join();
        twin_->Abort();
    }
    return open;
}

void PipelinedOutput::write(std::string title, std::promise<bool> begun)
{
    bool open = false;
    try {
        open = output_->BeginDocument(title);
    } catch (...) {
        begun.set_exception(std::current_exception());
        return;
    }
    begun.set_value(open);
    if (!open)
        return;
    try {
        for (;;) {
            std::unique_ptr<QueuedPage> page;
            {
                std::unique_lock lock(mutex_);
                // Wakes on a page, on closing or on stopping. stopping_ is tested first, so Abort
                // drops the pages still queued instead of writing them.
                ready_.wait(lock, [&] { return !queue_.empty() || closing_ || stopping_; });
                if (stopping_)
                    break;
                // closing_ is set and the queue is empty, so every page has gone out. The output
                // is finished outside the lock, and the thread returns without calling Abort.
                if (queue_.empty()) {
                    lock.unlock();
                    output_->Finish();
                    return;
                }
                page = std::move(queue_.front());
                queue_.pop_front();
            }
            // A slot is free, so an EndPage blocked on a full queue can go on.
            room_.notify_one();
            nq::TnqPrinterMetrics sheet;
            output_->BeginPage(*page->paper, sheet);
            // Replaying pictures decodes them again on the real output, so the writer holds the
            // same lock the recorder held while the twin decoded them.
            if (page->hasPictures) {
                std::lock_guard lock(pictures_);
                page->recording.replay(output_->PageCanvas());
            } else {
                page->recording.replay(output_->PageCanvas());
            }
            output_->EndPage();
        }
    } catch (...) {
        // An exception on any page is stored for the drawing thread. notify_all then wakes
        // EndPage, whose wait also ends once error_ is set.
        std::lock_guard lock(mutex_);
        error_ = std::current_exception();
    }
    room_.notify_all();
    // Reached after a stop or an error. The output is aborted on the writer thread, which has
    // owned it since its BeginDocument.
    output_->Abort();
}

void PipelinedOutput::BeginPage(const nq::TnqPreparedPage& page, nq::TnqPrinterMetrics& sheet)
{
    if (!writer_.joinable())
        throw nq::Error("No document is open");
    // Copied before the twin fills `sheet`, which may be the page's own metrics.
    page_ = paperOf(page);
    twin_->BeginPage(page, sheet);
    platform::Canvas& twinCanvas = twin_->PageCanvas();
    const platform::DeviceCaps caps = twinCanvas.deviceCaps();
    // Text is measured on the twin's canvas, and the recording takes its page size from that
    // canvas.
    recorder_ = std::make_unique<PageRecorder>(twinCanvas, platform::Size{caps.width, caps.height},
                                               pictures_);
}

platform::Canvas& PipelinedOutput::PageCanvas()
{
    if (!recorder_)
        throw nq::Error("No page is open");
    return *recorder_;
}

void PipelinedOutput::EndPage()
{
    if (!recorder_)
        throw nq::Error("No page is open");
    // The twin's page ends at once. Only the recording goes on to the writer.
    twin_->EndPage();
    auto queued = std::make_unique<QueuedPage>();
    queued->paper = std::move(page_);
    queued->recording = recorder_->takeRecording();
    // recorder_ is declared as a RecordingCanvas, but BeginPage only ever makes a PageRecorder, so
    // this downcast matches what was built.
    queued->hasPictures = static_cast<PageRecorder&>(*recorder_).hasPictures;
    recorder_.reset();
    {
        std::unique_lock lock(mutex_);
        // Blocks while queuedPages_ pages are waiting. With the default of 2, a third EndPage
        // waits until the writer takes one. A stored writer error also ends the wait; the page is
        // then dropped and the error thrown.
        room_.wait(lock, [&] { return queue_.size() < queuedPages_ || error_; });
        if (!error_) {
            queue_.push_back(std::move(queued));
            ready_.notify_one();
            return;
        }
    }
    rethrowWriterError();
}

void PipelinedOutput::Finish()
{
    if (!writer_.joinable())
        throw nq::Error("No document is open");
    {
        std::lock_guard lock(mutex_);
        // closing_, unlike stopping_, lets the writer drain the queue and call Finish on the
        // output.
        closing_ = true;
    }
    ready_.notify_one();
    // Returns once every queued page is written and the output is finished, or once the writer has
    // failed.
    writer_.join();
    twin_->Abort();
    rethrowWriterError();
}

void PipelinedOutput::Commit()
{
    output_->Commit();
}

void PipelinedOutput::Abort()
{
    // The writer is joined before output_->Abort, so the output is never called from both threads
    // at once.
    stopWriter();
    recorder_.reset();
    page_.reset();
    twin_->Abort();
    output_->Abort();
}

void PipelinedOutput::stopWriter()
{
    // With no writer running, this returns at once. That makes Abort after Finish, or a second
    // Abort, do nothing further here.
    if (!writer_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_one();
    writer_.join();
}

void PipelinedOutput::rethrowWriterError()
{
    // The error is copied under the lock and thrown after it is released.
    std::exception_ptr error;
    {
        std::lock_guard lock(mutex_);
        error = error_;
    }
    if (error)
        std::rethrow_exception(error);
}

} // namespace nqreport
