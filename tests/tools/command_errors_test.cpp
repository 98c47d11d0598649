// nqreport run as a program on what it cannot or should not do: each refusal ends with a
// non-zero status and one message that names the file concerned, in readable UTF-8, and
// leaves no output behind.

#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/page_objects.h"
#include "engine/prepared/prepared_report.h"
#include "engine/printer/printer_model.h"
#include "platform/sql_database.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// environ is handed to posix_spawn, so each nqreport run sees this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Reads a file whole, byte for byte. It gives an empty string when the file cannot be opened.
std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The outcome of one nqreport run. status also stays -1 when the spawn itself fails, so every
// check that expects a positive status fails too.
struct Ended {
    int status = -1; // the exit status; -1 when ended by a signal
    // Everything the run wrote to stderr.
    std::string errors;
};

class CommandErrors : public ::testing::Test {
protected:
    // The fixtures are made once and shared by every test of the suite: a directory named like a
    // template, an empty and a garbage template, a JSON template with only a dialog page, one with
    // no pages, a plain file where a folder is expected, a SQLite database, and a prepared report.
    static void SetUpTestSuite()
    {
        dir = fs::temp_directory_path() / ("nq_command_errors_" + std::to_string(::getpid()));
        fs::create_directories(dir / "folder.nqf");
        std::ofstream(dir / "empty.nqf");
        std::ofstream(dir / "garbage.nqf") << "not a template at all\n";
        std::ofstream(dir / "dialog.json")
            << R"({"format": "nqreport-template", "version": 24, "pages": [{"pageKind": 1}]})";
        std::ofstream(dir / "no-pages.json")
            << R"({"format": "nqreport-template", "version": 24, "pages": []})";
        std::ofstream(dir / "not-a-folder") << "x";
        {
            auto db = platform::openSqliteDatabase((dir / "data.db").string(), true, true);
            // The products table is created empty; the query cases need the table to exist, not to
            // hold rows.
            db->executeScript("CREATE TABLE products(CODE TEXT, NAME TEXT);");
        }
        // Three prepared A4 pages.
        nq::TnqReport report;
        // Each pass adds a prepared page and writes one memo into that page's object stream; the
        // memo's text "Sheet n" tells the pages apart.
        nq::TnqEMFPages& pages = nq::preparedPages(report);
        for (int n = 1; n <= 3; ++n) {
            nq::TnqPage source(9, 0, 0, -1, nq::poPortrait);
            nq::TnqPreparedPage& page = pages.Add(source);
            nq::TnqMemoView memo;
            memo.Left = 60;
            memo.Top = 60;
            memo.Width = 300;
            memo.Height = 20;
            memo.Memo = {"Sheet " + std::to_string(n)};
            nq::writePrintingRecord(memo, page.ObjectStream);
        }
        // three.nqp is what the print cases read. With three pages, the ranges "0" and "4-9"
        // select nothing, and page 2 with --odd leaves nothing either.
        nq::SavePrepared(report, (dir / "three.nqp").string());
        nq::stopPrinterModel();
    }
    // Removes the whole directory with every fixture and every leftover.
    static void TearDownTestSuite() { fs::remove_all(dir); }

    // args is taken by value, so putting the program path in front as argv[0] leaves the caller's
    // vector alone. stdout goes to /dev/null, and only stderr is captured.
    static Ended nqreport(std::vector<std::string> args)
    {
        const std::string program = std::string(NQ_BINARY_DIR) + "/tools/nqreport/nqreport";
        const fs::path errors = dir / "stderr.txt";
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errors.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        Ended run;
        const int spawned =
            posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        // A failed spawn returns status -1 with empty errors, without waiting.
        if (spawned != 0)
            return run;
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status))
            run.status = WEXITSTATUS(status);
        // stderr.txt is read and then deleted, so the next run starts from nothing and the file
        // never lingers in the shared directory.
        run.errors = readAll(errors);
        fs::remove(errors);
        return run;
    }

    // The path of a fixture as a string, ready for an argument list.
    static std::string at(const std::string& name) { return (dir / name).string(); }

    static fs::path dir;
};

// Definition of the static member; SetUpTestSuite sets it before any test runs.
fs::path CommandErrors::dir;

// Compiled templates are read from the build tree, while their data files come from the source
// tree.
std::string example(const std::string& name)
{
    return std::string(NQ_BINARY_DIR) + "/examples/" + name;
}

std::string exampleData(const std::string& name)
{
    return std::string(NQ_SOURCE_DIR) + "/examples/data/" + name;
}

} // namespace

TEST_F(CommandErrors, NothingBuiltOrPrintedEndsWithAMessageNamingTheFile)
{
    const std::string list = example("list_report.nqf");
    const std::string products = "Products=" + exampleData("products.csv");
    const std::string out = at("out.nqp");
    const std::string pdf = at("out.pdf");
    struct Case {
        std::vector<std::string> args;
        std::string named; // the file the message must name
    };
    // For each case, `named` is text the message must contain. For the copies cases it is the
    // count itself, since no file is to blame.
    const Case cases[] = {
        // Nothing to build from.
        {{"build", at("empty.nqf"), "-o", out}, at("empty.nqf")},
        {{"build", at("folder.nqf"), "-o", out}, at("folder.nqf")},
        {{"build", at("missing.nqf"), "-o", out}, at("missing.nqf")},
        {{"build", at("dialog.json"), "-o", out, "--pdf", pdf}, at("dialog.json")},
        {{"build", at("no-pages.json"), "-o", out}, at("no-pages.json")},
        {{"template", "dump", at("empty.nqf")}, at("empty.nqf")},
        {{"template", "render", at("folder.nqf"), "-o", at("out.png")}, at("folder.nqf")},
        // Data that cannot be read or a query that would write.
        {{"build", list, "--data", "Products=" + at("missing.csv"), "-o", out}, at("missing.csv")},
        {{"build", list, "--data", "Products=" + at("folder.nqf"), "-o", out}, at("folder.nqf")},
        {{"build", list, "--data",
          "Products=sqlite:" + at("data.db") + "?query=VACUUM INTO '" + at("copy.db") + "'", "-o",
          out},
         at("data.db")},
        {{"build", list, "--data",
          "Products=sqlite:" + at("data.db") + "?query=SELECT * FROM products; DROP TABLE products",
          "-o", out},
         at("data.db")},
        // Outputs that cannot be written are told before the build.
        {{"build", list, "--data", products, "--pdf", at("no-such-folder/out.pdf")},
         at("no-such-folder/out.pdf")},
        {{"build", list, "--data", products, "-o", at("folder.nqf")}, at("folder.nqf")},
        {{"build", list, "--data", products, "--png", at("not-a-folder")}, at("not-a-folder")},
        // Prints of no pages, or of endless copies.
        {{"print", at("three.nqp"), "--pdf", pdf, "--pages", "0"}, at("three.nqp")},
        {{"print", at("three.nqp"), "--pdf", pdf, "--pages", "4-9"}, at("three.nqp")},
        {{"print", at("three.nqp"), "--pdf", pdf, "--pages", "2", "--odd"}, at("three.nqp")},
        {{"print", at("three.nqp"), "--pdf", pdf, "--pages", "1,,3"}, at("three.nqp")},
        {{"print", at("three.nqp"), "--pdf", pdf, "--copies", "2147483647"}, "2147483647"},
        {{"print", at("three.nqp"), "--pdf", pdf, "--copies", "1000"}, "1000"},
        {{"print", at("three.nqp"), "--pdf", at("no-such-folder/out.pdf")},
         at("no-such-folder/out.pdf")},
        {{"print", at("empty.nqf"), "--pdf", pdf}, at("empty.nqf")},
        {{"print", at("folder.nqf"), "--pdf", pdf}, at("folder.nqf")},
    };
    // The arguments are joined with spaces for SCOPED_TRACE, so a failure shows the command that
    // caused it.
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        const Ended run = nqreport(c.args);
        EXPECT_GT(run.status, 0);
        // rfind at position 0 checks a prefix: the message must begin with "nqreport: ".
        EXPECT_EQ(run.errors.rfind("nqreport: ", 0), 0u) << run.errors;
        EXPECT_NE(run.errors.find(c.named), std::string::npos) << run.errors;
        // After every case none of these outputs may exist. This includes no-such-folder, which
        // writing out.pdf into it must not create.
        for (const char* output : {"out.nqp", "out.pdf", "out.png", "copy.db", "no-such-folder"})
            EXPECT_FALSE(fs::exists(dir / output)) << output;
    }
    // Exactly the copies asked, up to the bound, still print.
    const Ended copies = nqreport({"print", at("three.nqp"), "--pdf", pdf, "--copies", "2"});
    // The count 2 succeeds where 1000 fails, so the refusal comes from a bound on copies and not
    // from refusing --copies altogether.
    EXPECT_EQ(copies.status, 0) << copies.errors;
    EXPECT_TRUE(fs::exists(pdf));
    // The PDF is removed so that the output checks of later tests still hold.
    fs::remove(pdf);
}

// The reader's Chinese messages and file names reach the terminal as UTF-8, converted once.
TEST_F(CommandErrors, MessagesReadRightInTheTerminal)
{
    // Both commands must print exactly the same single line: prefix, path, then the reader's
    // message with its trailing newline. Exact equality would fail if the text were converted
    // twice.
    const std::string garbage = at("garbage.nqf");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"build", garbage, "-o", at("out.nqp")},
          std::vector<std::string>{"template", "dump", garbage}}) {
        const Ended run = nqreport(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, "nqreport: " + garbage + ": 不支持的NQF格式\n");
    }
    // A file with a non-ASCII name that is missing. Only the start of the message is fixed; the
    // system's reason after the last colon is not checked.
    const Ended missing = nqreport({"build", at("报表.nqf")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.errors.rfind("nqreport: cannot open " + at("报表.nqf") + ": ", 0), 0u)
        << missing.errors;
    EXPECT_FALSE(fs::exists(dir / "out.nqp"));
}

// An editor may put a byte-order mark before a JSON template; it builds as without one.
TEST_F(CommandErrors, AJsonTemplateAfterAByteOrderMarkBuilds)
{
    // Binary mode writes the three UTF-8 byte-order-mark bytes and then the example JSON
    // unchanged.
    const fs::path marked = dir / "marked.json";
    std::ofstream(marked, std::ios::binary)
        << "\xEF\xBB\xBF" << readAll(std::string(NQ_SOURCE_DIR) + "/examples/list_report.json");
    const fs::path nqp = dir / "marked.nqp";
    const Ended run = nqreport({"build", marked.string(), "--data",
                                "Products=" + exampleData("products.csv"), "-o", nqp.string()});
    EXPECT_EQ(run.status, 0) << run.errors;
    nq::TnqReport report;
    // Loading the written file and counting its pages shows that a real report was built, which an
    // exit status of 0 alone would not prove.
    nq::LoadPrepared(report, nqp.string());
    EXPECT_GT(nq::preparedPages(report).Count(), 0);
    nq::stopPrinterModel();
    const Ended dump = nqreport({"template", "dump", marked.string()});
    EXPECT_EQ(dump.status, 0) << dump.errors;
    // Both files are removed so that later tests find only the suite's fixtures.
    fs::remove(marked);
    fs::remove(nqp);
}

// One page with what a hostile template holds: the 130-byte Windows metafile whose
// bitmap header has size 0 (its converter looped for ever) and a dashed frame two
// million units wide. The build ends with the picture named and writes nothing.
TEST_F(CommandErrors, AHostilePictureAndFrameEndWithAMessageNamingThePicture)
{
    const fs::path hostile = dir / "hostile.json";
    std::ofstream(hostile) << R"({"format": "nqreport-template", "version": 24, "pages": [{
        "paper": [9, 2100, 2970], "margins": [36, 36, 36, 36], "objects": [
        {"type": "band", "name": "Title", "rect": [0, 40, 722, 200], "frameTyp": 0},
        {"type": "text", "name": "Boxed", "rect": [40, 50, 100, 20], "memo": ["x"],
         "frameTyp": 15, "frameWidth": 2000000, "frameStyle": 1},
        {"type": "picture", "name": "Logo", "rect": [40, 80, 100, 100], "graphic": 2,
         "data": "183GmgAAAAAAAAoACgBgAAAAAABxVwEACQAAAzYAAAAAACoAAAAAACoAAABDDyAAzAAAAAQABAAAAAAACgAKAAAAAAAAAAAABAAAAAQAAAABABgAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAMAAAAAAA=="}
        ]}]})";
    // With the images the pages are built first; a PDF alone is printed while building.
    const std::vector<std::vector<std::string>> commands = {
        {"build", hostile.string(), "--pdf", at("hostile.pdf"), "--png", at("hostile-images")},
        {"build", hostile.string(), "--pdf", at("hostile.pdf")}};
    // Both commands must fail with the same exact message, and neither the PDF nor the first PNG
    // page may exist, whether pages are built before printing or printed while building.
    for (const std::vector<std::string>& command : commands) {
        // The argument count tells the two commands apart in a failure: 6 for the one with images,
        // 4 for the PDF alone.
        SCOPED_TRACE(command.size());
        const Ended run = nqreport(command);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, "nqreport: Picture Logo is not drawn: the bitmap of record 1 of the "
                              "Windows metafile has a bitmap header of size 0\n");
        EXPECT_FALSE(fs::exists(dir / "hostile.pdf"));
        EXPECT_FALSE(fs::exists(dir / "hostile-images" / "page-001.png"));
    }
    fs::remove(hostile);
}

// A sub-report object naming a page the template lacks is refused by its name and
// index before anything is built.
TEST_F(CommandErrors, ASubReportNamingNoPageEndsWithAMessageNamingIt)
{
    const fs::path file = dir / "bad-subreport.json";
    std::ofstream(file) << R"({"format": "nqreport-template", "version": 24, "pages": [{
        "paper": [9, 2100, 2970], "margins": [36, 36, 36, 36], "objects": [
        {"type": "band", "name": "Title", "rect": [0, 40, 722, 40], "frameTyp": 0},
        {"type": "subreport", "name": "SubReport1", "rect": [36, 40, 300, 30],
         "subPageIndex": 5}]}]})";
    // subPageIndex 5 names a page the one-page template lacks; the message lists the pages that do
    // exist.
    const Ended run = nqreport({"build", file.string(), "--pdf", at("bad-subreport.pdf")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "nqreport: Sub-report SubReport1 (SubPageIndex 5) names no page of "
                          "the report: its pages are 0 only\n");
    // The refusal comes before printing, so no PDF is left.
    EXPECT_FALSE(fs::exists(dir / "bad-subreport.pdf"));
    fs::remove(file);
}
