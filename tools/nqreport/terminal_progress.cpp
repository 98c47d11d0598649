#include "tools/nqreport/terminal_progress.h"

#include "engine/model/report.h"
#include "tools/nqreport/cli_text.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <iterator>
#include <unistd.h>

namespace nqreport {
namespace {

// All the handler does is note the signal.
std::atomic<int> interrupted{0};
static_assert(std::atomic<int>::is_always_lock_free);
int interruptScopes = 0;

// Ctrl-C, and the ends a terminal or a service manager asks for: each stops the build
// the same way, so no half-written output is left behind by any of them.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
void (*programHandlers[std::size(kStopSignals)])(int) = {};

extern "C" void onInterrupt(int signal)
{
    interrupted = signal;
}

} // namespace

InterruptScope::InterruptScope()
{
    if (interruptScopes++ == 0) {
        interrupted = 0;
        for (size_t i = 0; i < std::size(kStopSignals); ++i)
            programHandlers[i] = std::signal(kStopSignals[i], onInterrupt);
    }
}

InterruptScope::~InterruptScope()
{
    if (--interruptScopes == 0) {
        for (size_t i = 0; i < std::size(kStopSignals); ++i)
            std::signal(kStopSignals[i], programHandlers[i]);
        // A build run later outside any scope was not interrupted by this one's Ctrl-C.
        interrupted = 0;
    }
}

bool interruptRequested()
{
    return interrupted != 0;
}

int interruptedStatus()
{
    return 128 + interrupted;
}

TerminalProgress::TerminalProgress(std::ostream& out, bool shown) : out_(out), shown_(shown) {}

TerminalProgress::TerminalProgress() : TerminalProgress(std::cerr, isatty(STDERR_FILENO) != 0) {}

bool TerminalProgress::Run(nq::TnqReport& report, const std::function<void()>& start)
{
    InterruptScope interruptible;
    report_ = &report;
    ok_ = true;
    start();
    if (drawn_) {
        out_ << '\n' << std::flush;
        drawn_ = false;
    }
    report_ = nullptr;
    return ok_;
}

void TerminalProgress::Close(bool ok)
{
    ok_ = ok;
}

void TerminalProgress::SetCaption(const std::string& caption)
{
    caption_ = caption;
}

void TerminalProgress::SetFirstLine(const std::string& text)
{
    first_ = text;
    redraw();
}

void TerminalProgress::SetSecondLine(const std::string& text)
{
    second_ = text;
    redraw();
}

void TerminalProgress::ProcessEvents()
{
    if (interrupted && report_)
        report_->Stopped = true;
}

void TerminalProgress::redraw()
{
    if (!shown_ || !report_)
        return;
    std::string line = toTerminal(caption_) + ": " + toTerminal(first_);
    if (!second_.empty())
        line += "  " + toTerminal(second_);
    out_ << '\r' << line << "\x1b[K" << std::flush;
    drawn_ = true;
}

} // namespace nqreport
