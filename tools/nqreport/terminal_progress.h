#pragma once
// The progress of a build on the terminal: one line on stderr, rewritten in place
// while pages are built, when stderr is a terminal, and nothing otherwise. Ctrl-C
// during the build acts as the Cancel button: the report stops at its next check.

#include "engine/build/build_progress.h"

#include <iosfwd>
#include <string>

namespace nqreport {

// While a scope lives, Ctrl-C (SIGINT), SIGTERM and SIGHUP end nothing by themselves:
// their handler only marks the build interrupted; the progress hands that to the running
// report as Cancel, and the build command writes nothing. Scopes nest: the outermost one
// clears the mark, installs the handler, and at its end puts the program's own handling
// back and clears the mark again.
class InterruptScope {
public:
    InterruptScope();
    ~InterruptScope();
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;
};

// Ctrl-C was pressed (or SIGTERM or SIGHUP came) since the outermost scope began, and
// that scope lives.
bool interruptRequested();
// The exit status of a program that signal would have ended: 130 for Ctrl-C.
int interruptedStatus();

class TerminalProgress : public nq::TnqBuildProgress {
public:
    // Writes to `out` only when `shown`.
    TerminalProgress(std::ostream& out, bool shown);
    // A progress on stderr, shown when stderr is a terminal.
    TerminalProgress();

    bool Run(nq::TnqReport& report, const std::function<void()>& start) override;
    void Close(bool ok) override;
    void SetCaption(const std::string& caption) override;
    void SetFirstLine(const std::string& text) override;
    void SetSecondLine(const std::string& text) override;
    void ProcessEvents() override;

private:
    void redraw();

    std::ostream& out_;
    bool shown_;
    bool drawn_ = false;
    bool ok_ = true;
    nq::TnqReport* report_ = nullptr;
    std::string caption_;
    std::string first_;
    std::string second_;
};

} // namespace nqreport
