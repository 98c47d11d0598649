// The build progress of nqreport on a terminal.

#include "engine/model/report.h"
#include "tools/nqreport/terminal_progress.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sstream>

using nqreport::TerminalProgress;

TEST(TerminalProgress, RewritesOneLineAndEndsItWhenTheRunEnds)
{
    std::ostringstream out;
    TerminalProgress progress(out, true);
    nq::TnqReport report;
    progress.SetCaption("Caption");
    progress.SetFirstLine("before"); // not shown: nothing runs yet
    const bool ok = progress.Run(report, [&] {
        progress.SetFirstLine("page  1");
        progress.SetSecondLine("42");
        progress.Close(true);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(out.str(), "\rCaption: page  1\x1b[K\rCaption: page  1  42\x1b[K\n");
}

TEST(TerminalProgress, IsSilentWhenNotShownAndReportsTheCloseResult)
{
    std::ostringstream out;
    TerminalProgress progress(out, false);
    nq::TnqReport report;
    EXPECT_FALSE(progress.Run(report, [&] {
        progress.SetFirstLine("page  1");
        progress.Close(false);
    }));
    EXPECT_EQ(out.str(), "");
}

TEST(TerminalProgress, InterruptStopsTheReportOnlyWhileItRuns)
{
    std::ostringstream out;
    TerminalProgress progress(out, false);
    nq::TnqReport report;
    progress.Run(report, [&] {
        std::raise(SIGINT);
        EXPECT_FALSE(report.Stopped); // noticed at the next check only
        progress.ProcessEvents();
        EXPECT_TRUE(report.Stopped);
    });
    // The program's own handling of Ctrl-C is back, and a build after this one is not
    // taken for interrupted.
    void (*handler)(int) = std::signal(SIGINT, SIG_DFL);
    EXPECT_EQ(handler, SIG_DFL);
    EXPECT_FALSE(nqreport::interruptRequested());
}
