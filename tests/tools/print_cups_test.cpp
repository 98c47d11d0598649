// nqreport print against a real CUPS queue: a scheduler of the test's own (its socket,
// spool and printers in a temporary folder), a cups-pdf queue, and that queue made to
// reject jobs with cupsreject. A job the queue takes ends with status 0; one it refuses
// with status 1 and a message naming the queue, never with a silent 0.

#include "engine/core/engine_state.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/page_objects.h"
#include "engine/prepared/prepared_report.h"
#include "engine/printer/printer_model.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn so that cupsd starts with the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Ran {
    int status = -1;
    std::string output; // standard output and error together
};

// " 2>&1" folds standard error into the output. The status is the exit code, or -1 when popen
// fails or the child did not exit normally.
Ran run(const std::string& command)
{
    Ran ran;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            ran.output.append(buffer, n);
        const int status = pclose(pipe);
        ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return ran;
}

class CupsQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipped rather than failed, because both root and the cups package are needed to start
        // the scheduler.
        if (::geteuid() != 0 || !fs::exists("/usr/sbin/cupsd"))
            GTEST_SKIP() << "cupsd cannot start here (it needs root and the cups package)";
        // Short: the scheduler's socket path has a small limit.
        dir = fs::path("/tmp") / ("nqcups-" + std::to_string(::getpid()));
        // Clears anything left by an earlier run that had the same process id.
        fs::remove_all(dir);
        for (const char* sub : {"root", "spool", "state", "cache", "tmp", "log"})
            fs::create_directories(dir / sub);
        socket = (dir / "cups.sock").string();
        // The scheduler listens only on the socket in this folder and allows every request,
        // without a web interface.
        std::ofstream(dir / "cupsd.conf") << "Listen " << socket
                                          << "\nLogLevel warn\nWebInterface No\n"
                                             "<Location />\n  Order allow,deny\n  Allow all\n"
                                             "</Location>\n";
        std::ofstream files(dir / "cups-files.conf");
        // Each "Key folder" entry becomes "Key <dir>/folder". For example, "StateDir state" turns
        // into "StateDir /tmp/nqcups-<pid>/state".
        for (const char* sub : {"ServerRoot root", "RequestRoot spool", "StateDir state",
                                "CacheDir cache", "TempDir tmp"}) {
            const std::string line = sub;
            const size_t space = line.find(' ');
            files << line.substr(0, space) << ' ' << (dir / line.substr(space + 1)).string()
                  << '\n';
        }
        files << "ErrorLog " << (dir / "log" / "error_log").string() << "\nAccessLog "
              << (dir / "log" / "access_log").string()
              << "\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n";
        files.close();

        const std::string conf = (dir / "cupsd.conf").string();
        const std::string filesConf = (dir / "cups-files.conf").string();
        // -f keeps cupsd in the foreground, so the spawned pid stays the scheduler's and TearDown
        // can stop it and wait for it.
        const char* argv[] = {"/usr/sbin/cupsd", "-f",   "-c", conf.c_str(), "-s",
                              filesConf.c_str(), nullptr};
        if (posix_spawn(&cupsd, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            GTEST_SKIP() << "cupsd cannot start here";
        ::setenv("CUPS_SERVER", socket.c_str(), 1);
        // Polls up to 100 times with 100 ms between tries, about ten seconds, until lpstat reports
        // the scheduler as running.
        for (int i = 0; i < 100 && run("lpstat -r").output.find("is running") == std::string::npos;
             ++i)
            std::this_thread::sleep_for(100ms);
        if (run("lpstat -r").output.find("is running") == std::string::npos)
            GTEST_SKIP() << "cupsd did not start here";

        // Adds the queue with the cups-pdf backend and its PPD, unshared. -E enables the queue as
        // it is added.
        const Ran added = run("lpadmin -p NqQueue -v cups-pdf:/ -m "
                              "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -o printer-is-shared=no -E");
        ASSERT_EQ(added.status, 0) << added.output;
        ASSERT_EQ(run("cupsenable NqQueue").status, 0);
        ASSERT_EQ(run("cupsaccept NqQueue").status, 0);

        // One page to print.
        nq::resetEngineState();
        nq::stopPrinterModel();
        nq::TnqReport report;
        nq::TnqPage source(9, 0, 0, -1, nq::poPortrait);
        nq::TnqPreparedPage& page = nq::preparedPages(report).Add(source);
        nq::TnqMemoView memo;
        memo.Left = 60;
        memo.Top = 60;
        memo.Width = 300;
        memo.Height = 20;
        memo.Memo = {"Sheet 1"};
        nq::writePrintingRecord(memo, page.ObjectStream);
        nqp = (dir / "one.nqp").string();
        nq::SavePrepared(report, nqp);
        // As in the other prepared-file tests, the model is stopped and the engine state reset, so
        // the printed program is the only user of the saved file.
        nq::stopPrinterModel();
        nq::resetEngineState();
    }

    void TearDown() override
    {
        ::unsetenv("CUPS_SERVER");
        // cupsd stays 0 unless posix_spawn succeeded, so a test skipped before the spawn kills
        // nothing.
        if (cupsd > 0) {
            ::kill(cupsd, SIGTERM);
            int status = 0;
            ::waitpid(cupsd, &status, 0);
        }
        if (!dir.empty())
            fs::remove_all(dir);
    }

    Ran print()
    {
        // Runs the built program in its own process, offscreen, against the queue added in SetUp.
        return run("QT_QPA_PLATFORM=offscreen '" + std::string(NQ_BINARY_DIR) +
                   "/tools/nqreport/nqreport' print '" + nqp + "' --printer NqQueue");
    }

    fs::path dir;
    std::string socket;
    std::string nqp;
    pid_t cupsd = 0;
};

} // namespace

TEST_F(CupsQueue, AQueueThatRejectsJobsIsAFailedPrintWithAMessage)
{
    const Ran taken = print();
    EXPECT_EQ(taken.status, 0) << taken.output;
    // An accepted job must print nothing at all, not even a warning on standard error.
    EXPECT_EQ(taken.output, "");

    // From here the queue refuses new jobs, so the same print must end in status 1 with a message
    // naming the queue.
    ASSERT_EQ(run("cupsreject NqQueue").status, 0);
    const Ran refused = print();
    EXPECT_EQ(refused.status, 1) << refused.output;
    // "打印机不接受打印作业: NqQueue"
    EXPECT_NE(refused.output.find("\xE6\x89\x93\xE5\x8D\xB0\xE6\x9C\xBA\xE4\xB8\x8D\xE6\x8E\xA5"
                                  "\xE5\x8F\x97\xE6\x89\x93\xE5\x8D\xB0\xE4\xBD\x9C\xE4\xB8\x9A: "
                                  "NqQueue"),
              std::string::npos)
        << refused.output;
}
