#include "tools/nqreport/terminal_progress.h"

#include "engine/model/report.h"
#include "tools/nqreport/cli_text.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <unistd.h>

namespace nqreport {
namespace {

// All the handler does is set this flag.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);
int interruptScopes = 0;
void (*programHandler)(int) = SIG_DFL;

extern "C" void onInterrupt(int)
{
    interrupted = true;
}

} // namespace

InterruptScope::InterruptScope()
{
    if (interruptScopes++ == 0) {
        interrupted = false;
        programHandler = std::signal(SIGINT, onInterrupt);
    }
}

InterruptScope::~InterruptScope()
{
    if (--interruptScopes == 0)
        std::signal(SIGINT, programHandler);
}

bool interruptRequested()
{
    return interrupted;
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
