// nqreport build run as a program and stopped with Ctrl-C while a band script loops for
// ever: it ends with the interrupted status and a message, and writes nothing.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// environ is handed to posix_spawn, so the spawned nqreport gets this test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, because
// nothing is streamed from the unopened buffer.
std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program has its own handler of `signal` in place (the build has begun).
bool catchesInterrupt(pid_t pid, int signal)
{
    // In /proc/<pid>/status the SigCgt line is a hex mask in which bit n-1 is set when signal n
    // has a handler, e.g. SIGINT (2) is bit 1. The result is false until that line is found, also
    // when the process is gone and the file cannot be opened.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The prefix "SigCgt:" is 7 characters, so substr(7) leaves the hex digits; stoull skips
        // the leading blanks.
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

// Waits for the program's end; -1 when it has not ended by the deadline.
int waitFor(pid_t pid, std::chrono::seconds deadline)
{
    // Polls with WNOHANG every 20 ms instead of blocking, so a program that ignores the signal
    // cannot hang the test; on -1 the caller kills and reaps it.
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        // waitpid returns the pid only once the child has ended and 0 while it runs; status then
        // holds the raw wait status for WIFEXITED and friends.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

class BuildInterrupt : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory carries the test process's pid, so two runs at once do not share files.
        dir = fs::temp_directory_path() / ("nq_interrupt_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

} // namespace

TEST_F(BuildInterrupt, CtrlCOrTheEndOfTheSessionStopsALoopingScriptAndLeavesNoOutput)
{
    // Ctrl-C; the service manager's stop; the terminal closing.
    const std::pair<int, int> signals[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    // The band's script never leaves its while loop, so the build cannot end on its own and only
    // the signal stops it.
    const fs::path templ = dir / "endless.json";
    std::ofstream(templ) << R"({"format": "nqreport-template", "version": 24, "pages": [{
        "paper": [9, 2100, 2970],
        "objects": [
          {"type": "band", "name": "Rows", "rect": [0, 100, 722, 20], "frameTyp": 5,
           "formatString": "nqNames",
           "script": ["begin rounds := 0; while 1 do rounds := rounds + 1 end"]},
          {"type": "text", "name": "Name", "rect": [36, 100, 200, 20],
           "memo": ["[Names.\"NAME\"]"]}]}]})";
    // Each signal gets a fresh process. The expected exit status is 128 plus the signal number
    // (SIGINT 2 → 130, SIGTERM 15 → 143, SIGHUP 1 → 129), the usual status of a program that
    // handles the signal and then exits.
    for (const auto& [signal, exitStatus] : signals) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        const fs::path nqp = dir / "out.nqp";
        const fs::path pdf = dir / "out.pdf";
        // Seeding out.nqp with "old" lets the test see that an interrupted build neither truncates
        // nor replaces an existing output.
        std::ofstream(nqp) << "old";
        const fs::path errors = dir / "stderr.txt";

        const std::string program = std::string(NQ_BINARY_DIR) + "/tools/nqreport/nqreport";
        std::vector<std::string> args = {program,
                                         "build",
                                         templ.string(),
                                         "--data",
                                         "Names=" + std::string(NQ_SOURCE_DIR) +
                                             "/examples/data/names.csv",
                                         "-o",
                                         nqp.string(),
                                         "--pdf",
                                         pdf.string()};
        // argv points into the strings of args, so args must live until the spawn; the nullptr
        // ends the array, as exec requires.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // Only stderr is redirected, into a file that is later searched for "interrupted"; stdout
        // stays the test's own.
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errors.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&files);

        // Waits up to 500 × 20 ms = 10 s for the handler. A signal sent before the handler is
        // installed would take the default action and kill the process instead of testing the
        // orderly stop.
        for (int i = 0; i < 500 && !catchesInterrupt(pid, signal); ++i)
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(catchesInterrupt(pid, signal)) << readAll(errors);
        std::this_thread::sleep_for(1s); // the band's script is looping by now
        ::kill(pid, signal);
        const int status = waitFor(pid, 20s);
        // On a timeout the child is killed and reaped, so no looping process outlives the failed
        // case.
        if (status == -1) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            FAIL() << "nqreport build went on after signal " << signal;
        }

        // A death by signal means the handler did not turn the signal into an exit, and then there
        // is no exit status to compare.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), exitStatus);
        EXPECT_NE(readAll(errors).find("interrupted"), std::string::npos) << readAll(errors);
        EXPECT_EQ(readAll(nqp), "old"); // the old file stays as it was
        EXPECT_FALSE(fs::exists(pdf));
        // The listing must match exactly: any temporary file, partial PDF or other leftover beside
        // the three known files fails the case.
        std::vector<std::string> left;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"endless.json", "out.nqp", "stderr.txt"}));
    }
}
