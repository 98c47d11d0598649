// The print path end to end: velmo-host loads the module, which fetches the demo
// document from the application servers (SQLite, then PostgreSQL), builds it with the
// shipped transfer template and writes a PDF and a prepared report. The PDF's text
// (pdftotext) and the prepared pages (nqreport prepared dump) must show each printed
// page with its rows, its subtotals, the amount in capitals and "第 N 页 共 M 页".

#include "../servers/server_databases.h"
#include "engine/expr/currency_text.h"
#include "platform/gbk_codec.h"
#include "platform/sql_database.h"
#include "tools/nqreport/json.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nqreport::Json;

const std::string kVelmoDir = std::string(NQ_BINARY_DIR) + "/velmo";

struct Outcome {
    int status = -1;
    std::string out; // standard output and error
};

Outcome run(const std::string& command)
{
    Outcome r;
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return r;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        r.out.append(buffer, n);
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string shellQuoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string withoutBlanks(std::string s)
{
    s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }),
            s.end());
    return s;
}

// 10133.75 as the template writes amounts: "10,133.75"; quantities drop the decimals.
std::string grouped(double value, int decimals)
{
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.*f", decimals, value);
    const std::string plain = digits;
    const size_t end = std::min(plain.find('.'), plain.size());
    std::string out;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (i > 0 && i < end && (end - i) % 3 == 0)
            out += ',';
        out += plain[i];
    }
    return out;
}

// One printed page of the document as the database has it: eight rows a page in line
// number order.
struct ExpectedPage {
    std::vector<std::string> codes;
    std::vector<std::string> names; // UTF-8
    double quantity = 0;
    double amount = 0;
};

std::vector<ExpectedPage> expectedPages(platform::SqlDatabase& db, double docNo)
{
    platform::SqlResult rows =
        db.query("SELECT b.spdm00, s.spmc00, b.sl0000, b.je0000 FROM xstykfp2 b "
                 "JOIN spdm s ON s.spdm00 = b.spdm00 WHERE b.dhao00 = $1 ORDER BY b.xhao00",
                 {nq::Variant(docNo)});
    std::vector<ExpectedPage> pages;
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        if (i % 8 == 0)
            pages.emplace_back();
        const auto& r = rows.rows[i];
        pages.back().codes.push_back(r[0].toText());
        pages.back().names.push_back(platform::gbkToUtf8(r[1].toText()));
        pages.back().quantity += r[2].toFloat();
        pages.back().amount += r[3].toFloat();
    }
    return pages;
}

std::string capitals(double amount)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return platform::gbkToUtf8(nq::StrToRmb(text));
}

std::vector<std::string> splitPages(const std::string& text)
{
    std::vector<std::string> pages;
    std::stringstream in(text);
    std::string page;
    while (std::getline(in, page, '\f'))
        pages.push_back(page);
    if (!pages.empty() && withoutBlanks(pages.back()).empty())
        pages.pop_back(); // what follows the last form feed
    return pages;
}

// Name → printed lines of the objects of one page of `nqreport prepared dump`.
std::multimap<std::string, std::string> printedObjects(const Json& page)
{
    std::multimap<std::string, std::string> objects;
    for (const Json& object : page.find("Objects")->asArray("Objects")) {
        std::string text;
        if (const Json* lines = object.find("ExpandedText"))
            for (const Json& line : lines->asArray("ExpandedText"))
                text += (text.empty() ? "" : "\n") + line.asString("line");
        objects.emplace(object.find("Name")->asString("Name"), text);
    }
    return objects;
}

std::vector<std::string> textsOf(const std::multimap<std::string, std::string>& objects,
                                 const std::string& name)
{
    std::vector<std::string> texts;
    auto [from, to] = objects.equal_range(name);
    for (auto it = from; it != to; ++it)
        texts.push_back(it->second);
    return texts;
}

class VelmoHost : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (std::string(GetParam()) == "postgres") {
            NQ_NEED_POSTGRES(host);
            computer = host;
            db = platform::openPostgresDatabase(host);
        } else {
            db = platform::openSqliteDatabase(std::getenv("VELMO_DATABASE"));
        }
        folder = fs::temp_directory_path() / ("nq_velmo_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // velmo-host --doc DOC [--server HOST] --pdf OUT
    Outcome exportDocument(const std::string& docNo, const std::string& out,
                           const std::string& host = kVelmoDir + "/velmo-host")
    {
        std::string command =
            shellQuoted(host) + " --doc " + shellQuoted(docNo) + " --pdf " + shellQuoted(out);
        if (!computer.empty())
            command += " --server " + shellQuoted(computer);
        return run(command);
    }

    std::vector<std::string> pdfPages(const std::string& pdf)
    {
        Outcome text = run("pdftotext -layout -enc UTF-8 " + shellQuoted(pdf) + " -");
        EXPECT_EQ(text.status, 0) << text.out;
        return splitPages(text.out);
    }

    Json preparedDump(const std::string& nqp)
    {
        Outcome dump = run(shellQuoted(std::string(NQ_BINARY_DIR) + "/tools/nqreport/nqreport") +
                           " prepared dump " + shellQuoted(nqp));
        EXPECT_EQ(dump.status, 0) << dump.out;
        return Json::parse(dump.out);
    }

    std::string computer;
    std::unique_ptr<platform::SqlDatabase> db;
    fs::path folder;
};

} // namespace

TEST_P(VelmoHost, SeventeenRowDocumentPrintsThreePagesInThePdf)
{
    const std::vector<ExpectedPage> expected = expectedPages(*db, 20240001);
    ASSERT_EQ(expected.size(), 3u);
    const std::string pdf = (folder / "doc.pdf").string();
    Outcome r = exportDocument("20240001", pdf);
    ASSERT_EQ(r.status, 0) << r.out;

    std::vector<std::string> pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 3u);
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        // The page's lines as pdftotext lays them out, blanks removed.
        std::vector<std::string> lines;
        std::stringstream in(pages[p]);
        for (std::string line; std::getline(in, line);)
            lines.push_back(withoutBlanks(line));
        auto hasLine = [&](const std::string& wanted) {
            return std::find(lines.begin(), lines.end(), wanted) != lines.end();
        };
        const ExpectedPage& e = expected[p];
        // Every product code of the demo data starts with 530: one line per printed row.
        EXPECT_EQ(
            std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("530") != std::string::npos; }),
            long(e.codes.size()));
        for (size_t i = 0; i < e.codes.size(); ++i) {
            const size_t lineNo = p * 8 + i + 1;
            EXPECT_TRUE(std::any_of(
                lines.begin(), lines.end(),
                [&](const std::string& l) {
                    return l.rfind(std::to_string(lineNo) + e.codes[i] + e.names[i], 0) == 0;
                }))
                << "row " << lineNo << " " << e.codes[i];
        }
        EXPECT_TRUE(hasLine("本页小计" + grouped(e.quantity, 0) + grouped(e.amount, 2)));
        EXPECT_TRUE(hasLine("金额大写人民币" + capitals(e.amount))) << capitals(e.amount);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find("第" + std::to_string(p + 1) + "页共3页") != std::string::npos;
        }));
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find("调拨单号:20240001") != std::string::npos;
        }));
        EXPECT_TRUE(hasLine("云南省红河州烟草公司"));
    }
}

TEST_P(VelmoHost, SeventeenRowDocumentPrintsThreePagesInThePreparedPages)
{
    const std::vector<ExpectedPage> expected = expectedPages(*db, 20240001);
    ASSERT_EQ(expected.size(), 3u);
    const std::string nqp = (folder / "doc.nqp").string();
    Outcome r = exportDocument("20240001", nqp);
    ASSERT_EQ(r.status, 0) << r.out;

    const Json dump = preparedDump(nqp);
    const Json::Array& pages = dump.find("Pages")->asArray("Pages");
    ASSERT_EQ(pages.size(), 3u);
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const auto objects = printedObjects(pages[p]);
        const ExpectedPage& e = expected[p];
        EXPECT_EQ(textsOf(objects, "RowCode"), e.codes);
        EXPECT_EQ(textsOf(objects, "RowName"), e.names);
        EXPECT_EQ(textsOf(objects, "SubtotalQty"),
                  std::vector<std::string>{grouped(e.quantity, 0)});
        EXPECT_EQ(textsOf(objects, "SubtotalAmount"),
                  std::vector<std::string>{grouped(e.amount, 2)});
        EXPECT_EQ(textsOf(objects, "CapitalAmount"),
                  std::vector<std::string>{"人民币 " + capitals(e.amount)});
        EXPECT_EQ(textsOf(objects, "PageOf"),
                  std::vector<std::string>{"第 " + std::to_string(p + 1) + " 页 共 3 页"});
    }
}

TEST_P(VelmoHost, MissingDocumentPrintsAFormWithoutRows)
{
    const std::string nqp = (folder / "none.nqp").string();
    Outcome r = exportDocument("99999999", nqp);
    ASSERT_EQ(r.status, 0) << r.out;
    const Json dump = preparedDump(nqp);
    const Json::Array& pages = dump.find("Pages")->asArray("Pages");
    ASSERT_EQ(pages.size(), 1u);
    const auto objects = printedObjects(pages[0]);
    EXPECT_EQ(objects.count("RowCode"), 0u);
    EXPECT_EQ(objects.count("SubtotalAmount"), 0u);
    EXPECT_EQ(textsOf(objects, "CompanyName"), std::vector<std::string>{"云南省红河州烟草公司"});
}

TEST_P(VelmoHost, DocumentNumberMadeOfSqlFindsNothingAndChangesNothing)
{
    const char* const attempts[] = {
        "20240001 OR 1=1",
        "20240001; DELETE FROM xstykfp2",
        "20240001' OR '1'='1",
    };
    for (const char* docNo : attempts) {
        const std::string pdf = (folder / "sql.pdf").string();
        Outcome r = exportDocument(docNo, pdf);
        ASSERT_EQ(r.status, 0) << docNo << "\n" << r.out;
        std::vector<std::string> pages = pdfPages(pdf);
        ASSERT_EQ(pages.size(), 1u) << docNo;
        EXPECT_EQ(withoutBlanks(pages[0]).find("本页小计"), std::string::npos) << docNo;
    }
    platform::SqlResult rows =
        db->query("SELECT COUNT(*) FROM xstykfp2 WHERE dhao00 = $1", {nq::Variant(20240001.0)});
    EXPECT_EQ(rows.rows.at(0).at(0).toInteger(), 17);
}

INSTANTIATE_TEST_SUITE_P(Servers, VelmoHost, ::testing::Values("sqlite", "postgres"));

TEST(VelmoHostAlone, MissingTemplateWarnsAndWritesNothing)
{
    // The host and module copied to a folder without the template.
    const fs::path folder =
        fs::temp_directory_path() / ("nq_velmo_bare_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (const char* file : {"velmo-host", "libVelmoMvPRT.so"})
        fs::copy_file(kVelmoDir + "/" + file, folder / file, fs::copy_options::overwrite_existing);
    const fs::path pdf = folder / "out.pdf";
    Outcome r = run(shellQuoted((folder / "velmo-host").string()) + " --doc 20240001 --pdf " +
                    shellQuoted(pdf.string()));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("警告: 报表调用失败!"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(pdf));
    std::error_code ec;
    fs::remove_all(folder, ec);
}

TEST(VelmoHostAlone, ModuleExportsOnlyItsTwoFunctions)
{
    Outcome r = run("nm -D --defined-only " + shellQuoted(kVelmoDir + "/libVelmoMvPRT.so"));
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> functions;
    std::stringstream in(r.out);
    std::string address, kind, name;
    while (in >> address >> kind >> name)
        if (kind == "T")
            functions.push_back(name);
    EXPECT_EQ(functions, (std::vector<std::string>{"ExportVelmoMv", "PrintVelmoMv"}));
}
