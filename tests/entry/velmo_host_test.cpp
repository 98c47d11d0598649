// The print path end to end: velmo-host loads the module, which fetches a document from
// the application servers (SQLite, then PostgreSQL), builds it with the shipped transfer
// template and writes a PDF or a prepared report. The PDF's text (pdftotext) and the
// prepared pages (nqreport prepared dump) are read against the database: every sheet with
// its eight rows and subtotals, the last one with the document's totals and the amount in
// capitals, "第 N 页 共 M 页", and blank where the data holds nothing.

#include "../servers/server_databases.h"
#include "engine/expr/currency_text.h"
#include "platform/gbk_codec.h"
#include "platform/sql_database.h"
#include "tools/nqreport/json.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nqreport::Json;

// Build folder that holds velmo-host and libVelmoMvPRT.so. Most tests run the host from here, and
// one test copies both files out of it so that it can control the template beside them.
const std::string kVelmoDir = std::string(NQ_BINARY_DIR) + "/velmo";

// Result of one shell command. The status stays -1 when popen fails or the child does not exit
// normally, for example when a signal ends it, so a crash can never pass as an exit code of 0, 1
// or 2.
struct Outcome {
    int status = -1;
    std::string out; // standard output and error
};

// Runs the command through the shell with stderr redirected into stdout, so the tests can search
// the host's warnings and errors in one string. It reads 4096-byte chunks until end of stream,
// then pclose waits for the child and returns its status.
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

// Wraps s in single quotes for the shell. Each quote inside s becomes '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'. Paths with spaces such as "a folder.pdf", and document
// numbers holding SQL, then reach the host as one argument each.
std::string shellQuoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Removes every whitespace character. pdftotext -layout pads columns with runs of spaces whose
// length varies, so printed lines are compared only after all blanks are gone.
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
    // end is the index of the decimal point, or the length when there is none, because min clamps
    // npos. A comma goes before each integer digit whose distance to end is a multiple of 3. For
    // "10133.75", end is 5 and i = 2 gives 3, so the result is "10,133.75". For "%.0f", 17 stays
    // "17".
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
// number order. Prices and amounts as the template writes them, blank when missing.
struct ExpectedPage {
    // One entry per row of the page, all vectors in the same index order, so entry i of each
    // vector belongs to the same printed row.
    std::vector<std::string> codes;
    std::vector<std::string> names; // UTF-8
    std::vector<std::string> quantities;
    std::vector<std::string> prices;
    std::vector<std::string> amounts;
    // Page subtotals, summed from the raw database values and not from the rounded texts.
    double quantity = 0;
    double amount = 0;
};

struct ExpectedDocument {
    std::vector<ExpectedPage> pages;
    double quantity = 0; // the sums over all rows, computed here and not by the server
    double amount = 0;
    std::string bizDate, outDate, inDate; // yyyy-mm-dd, or empty
    std::string voucher;                  // "202403-101", or empty
};

// A NULL price or amount gives an empty string, so a row without a price expects a blank cell and
// not "0.00".
std::string money(const nq::Variant& v)
{
    return v.isNull() ? std::string() : grouped(v.toFloat(), 2);
}

// Builds the expected print from the database itself. The detail rows of xstykfp2 are joined to
// their product names in spdm and ordered by line number. A new page starts at rows 0, 8, 16 and
// so on, so 17 rows give pages of 8, 8 and 1.
ExpectedDocument expectedDocument(platform::SqlDatabase& db, double docNo)
{
    ExpectedDocument doc;
    // The document number is bound as a parameter of type double, so the same statement runs on
    // SQLite and on PostgreSQL.
    platform::SqlResult rows =
        db.query("SELECT b.spdm00, s.spmc00, b.sl0000, b.djia00, b.je0000 FROM xstykfp2 b "
                 "JOIN spdm s ON s.spdm00 = b.spdm00 WHERE b.dhao00 = $1 ORDER BY b.xhao00",
                 {nq::Variant(docNo)});
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        if (i % 8 == 0)
            doc.pages.emplace_back();
        const auto& r = rows.rows[i];
        ExpectedPage& page = doc.pages.back();
        page.codes.push_back(r[0].toText());
        // The name read from the database is converted from GBK to UTF-8, the encoding that both
        // pdftotext (-enc UTF-8) and the prepared dump produce.
        page.names.push_back(platform::gbkToUtf8(r[1].toText()));
        page.quantities.push_back(grouped(r[2].toFloat(), 0));
        page.prices.push_back(money(r[3]));
        page.amounts.push_back(money(r[4]));
        // Quantities are added without a NULL check. A NULL amount adds 0 to both the page
        // subtotal and the document total, while its cell still expects blank.
        page.quantity += r[2].toFloat();
        page.amount += r[4].isNull() ? 0 : r[4].toFloat();
        doc.quantity += r[2].toFloat();
        doc.amount += r[4].isNull() ? 0 : r[4].toFloat();
    }
    // Each date is cast to text and cut to its first 10 characters, which drops any time part and
    // leaves yyyy-mm-dd. A NULL date stays NULL and becomes an empty string below.
    platform::SqlResult header = db.query(
        "SELECT substr(CAST(ywrq00 AS VARCHAR), 1, 10), substr(CAST(ycckrq AS VARCHAR), 1, 10), "
        "substr(CAST(yrckrq AS VARCHAR), 1, 10), pzny00, pzh000 FROM xstykfp1 WHERE dhao00 = $1",
        {nq::Variant(docNo)});
    // at(0) throws when the document has no header row, so the test fails instead of reading past
    // the end.
    const auto& h = header.rows.at(0);
    auto text = [](const nq::Variant& v) { return v.isNull() ? std::string() : v.toText(); };
    doc.bizDate = text(h[0]);
    doc.outDate = text(h[1]);
    doc.inDate = text(h[2]);
    // A voucher exists only when pzh000 is set. It is the month text, a dash, then the number
    // rounded to an integer: "202403" and 101.0 give "202403-101".
    if (!h[4].isNull())
        doc.voucher = text(h[3]) + "-" + std::to_string(std::llround(h[4].toFloat()));
    return doc;
}

// The documents read back sheet by sheet: 17 rows on three sheets, the same with a
// 16-digit number, a full sheet, a full sheet and one row, and one with empty dates, no
// voucher and a row without price.
struct DocumentCase {
    const char* docNo;
    // Number of printed sheets expected. Each test checks it against both the database's page
    // count and the output's page count.
    size_t sheets;
};
const DocumentCase kDocuments[] = {
    {"20240001", 3}, {"2024030112345678", 3}, {"20240002", 1}, {"20240004", 2}, {"20240007", 1},
};

// Formats the amount with two decimals, for example "10133.75". StrToRmb's result is converted
// from GBK to UTF-8 so that it compares with the printed text.
std::string capitals(double amount)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return platform::gbkToUtf8(nq::StrToRmb(text));
}

// pdftotext ends every page with a form feed, so splitting on '\f' gives one piece per page plus
// whatever follows the last one. That remainder is dropped only when it is blank.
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
    // A multimap keyed by object Name, because names such as RowCode occur once per row. Equal
    // keys keep their insertion order, so equal_range returns them in the dump's order. An object
    // without ExpandedText maps to an empty string, and several lines are joined with '\n'.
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
    // Texts of every object with this name, in dump order. When the page has no such object the
    // vector is empty, which is how the tests require totals to be absent from earlier sheets.
    std::vector<std::string> texts;
    auto [from, to] = objects.equal_range(name);
    for (auto it = from; it != to; ++it)
        texts.push_back(it->second);
    return texts;
}

// The parameter "sqlite" or "postgres" chooses the database that both the host and the test's own
// expected values read.
class VelmoHost : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // For PostgreSQL, NQ_NEED_POSTGRES provides host. Storing it in computer makes
        // exportDocument pass --server. For SQLite computer stays empty, and the test reads the
        // file named by VELMO_DATABASE.
        if (std::string(GetParam()) == "postgres") {
            NQ_NEED_POSTGRES(host);
            computer = host;
            db = platform::openPostgresDatabase(host);
        } else {
            db = platform::openSqliteDatabase(std::getenv("VELMO_DATABASE"));
        }
        // The folder name carries the process id, so test processes running at the same time never
        // share output files. TearDown removes it with everything inside.
        folder = fs::temp_directory_path() / ("nq_velmo_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code overload makes cleanup report failure through ec instead of throwing out
        // of TearDown.
        fs::remove_all(folder, ec);
    }

    // velmo-host --doc DOC [--server HOST] --pdf OUT
    Outcome exportDocument(const std::string& docNo, const std::string& out,
                           const std::string& host = kVelmoDir + "/velmo-host")
    {
        // --pdf takes the output path whatever its extension. The tests pass .nqp to get a
        // prepared report, and other extensions select other formats.
        std::string command =
            shellQuoted(host) + " --doc " + shellQuoted(docNo) + " --pdf " + shellQuoted(out);
        if (!computer.empty())
            command += " --server " + shellQuoted(computer);
        return run(command);
    }

    std::vector<std::string> pdfPages(const std::string& pdf)
    {
        // -layout keeps each printed row on one text line, and "-" sends the text to stdout.
        // EXPECT rather than ASSERT lets the caller's page-count check still report.
        Outcome text = run("pdftotext -layout -enc UTF-8 " + shellQuoted(pdf) + " -");
        EXPECT_EQ(text.status, 0) << text.out;
        return splitPages(text.out);
    }

    Json preparedDump(const std::string& nqp)
    {
        Outcome dump = run(shellQuoted(std::string(NQ_BINARY_DIR) + "/tools/nqreport/nqreport") +
                           " prepared dump " + shellQuoted(nqp));
        // The output is parsed as JSON whole. Because run merges stderr into it, any diagnostic
        // printed by nqreport would make the parse fail.
        EXPECT_EQ(dump.status, 0) << dump.out;
        return Json::parse(dump.out);
    }

    // Server passed to the host with --server; empty for SQLite.
    std::string computer;
    std::unique_ptr<platform::SqlDatabase> db;
    fs::path folder;
};

} // namespace

TEST_P(VelmoHost, EachSheetOfTheDocumentPrintsItsRowsAndTheLastTheTotalsInThePdf)
{
    for (const DocumentCase& c : kDocuments) {
        SCOPED_TRACE(c.docNo);
        const ExpectedDocument e = expectedDocument(*db, std::stod(c.docNo));
        ASSERT_EQ(e.pages.size(), c.sheets);
        // Every document reuses the same path, so each export overwrites the previous one.
        const std::string pdf = (folder / "doc.pdf").string();
        Outcome r = exportDocument(c.docNo, pdf);
        ASSERT_EQ(r.status, 0) << r.out;

        std::vector<std::string> pages = pdfPages(pdf);
        ASSERT_EQ(pages.size(), c.sheets);
        for (size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            const bool last = p + 1 == pages.size();
            // The page's lines as pdftotext lays them out, blanks removed.
            std::vector<std::string> lines;
            std::stringstream in(pages[p]);
            for (std::string line; std::getline(in, line);)
                lines.push_back(withoutBlanks(line));
            // hasLine needs one whole blank-free line to match exactly. linesWith counts the lines
            // that contain the text anywhere.
            auto hasLine = [&](const std::string& wanted) {
                return std::find(lines.begin(), lines.end(), wanted) != lines.end();
            };
            auto linesWith = [&](const std::string& part) {
                return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
                    return l.find(part) != std::string::npos;
                });
            };
            const ExpectedPage& page = e.pages[p];
            // Every product code of the demo data starts with 530: one line per printed row.
            EXPECT_EQ(linesWith("530"), long(page.codes.size()));
            for (size_t i = 0; i < page.codes.size(); ++i) {
                // Expected row line: the serial number continues across sheets (p * 8 + i + 1, so
                // the first row of page 2 is 9), then code, name, quantity, price and amount run
                // together because blanks were removed. An empty price simply disappears from the
                // line.
                const std::string row = std::to_string(p * 8 + i + 1) + page.codes[i] +
                                        page.names[i] + page.quantities[i] + page.prices[i] +
                                        page.amounts[i];
                EXPECT_TRUE(hasLine(row)) << row;
            }
            // Every sheet, the last one included, carries its own subtotal of quantity and amount.
            EXPECT_TRUE(hasLine("本页小计" + grouped(page.quantity, 0) + grouped(page.amount, 2)));
            // The document's totals and its amount in capitals, on its last sheet only.
            EXPECT_EQ(hasLine("合计" + grouped(e.quantity, 0) + grouped(e.amount, 2)), last);
            // The count makes sure that the total appears exactly once on the last sheet and not
            // at all on earlier ones.
            EXPECT_EQ(linesWith("合计"), last ? 1 : 0);
            EXPECT_EQ(hasLine("金额大写人民币" + capitals(e.amount)), last) << capitals(e.amount);
            EXPECT_EQ(linesWith("金额大写"), last ? 1 : 0);
            // Page 2 of 3 must hold "第2页共3页" on exactly one line.
            EXPECT_EQ(
                linesWith("第" + std::to_string(p + 1) + "页共" + std::to_string(c.sheets) + "页"),
                1);
            // The document number heads every sheet, the 16-digit number included.
            EXPECT_EQ(linesWith("调拨单号:" + std::string(c.docNo)), 1);
            EXPECT_TRUE(hasLine("云南省红河州烟草公司"));
            EXPECT_EQ(linesWith("1899"), 0);
        }
    }
}

TEST_P(VelmoHost, EachSheetOfTheDocumentPrintsItsRowsAndTheLastTheTotalsInThePreparedPages)
{
    for (const DocumentCase& c : kDocuments) {
        SCOPED_TRACE(c.docNo);
        const ExpectedDocument e = expectedDocument(*db, std::stod(c.docNo));
        ASSERT_EQ(e.pages.size(), c.sheets);
        // The .nqp extension makes the host write a prepared report instead of a PDF.
        const std::string nqp = (folder / "doc.nqp").string();
        Outcome r = exportDocument(c.docNo, nqp);
        ASSERT_EQ(r.status, 0) << r.out;

        const Json dump = preparedDump(nqp);
        const Json::Array& pages = dump.find("Pages")->asArray("Pages");
        ASSERT_EQ(pages.size(), c.sheets);
        using Texts = std::vector<std::string>;
        for (size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            const bool last = p + 1 == pages.size();
            const auto objects = printedObjects(pages[p]);
            const ExpectedPage& page = e.pages[p];
            // The vectors are compared whole, so the row count and the row order are both checked,
            // not only the values.
            EXPECT_EQ(textsOf(objects, "RowCode"), page.codes);
            EXPECT_EQ(textsOf(objects, "RowName"), page.names);
            EXPECT_EQ(textsOf(objects, "RowQty"), page.quantities);
            EXPECT_EQ(textsOf(objects, "RowPrice"), page.prices);
            EXPECT_EQ(textsOf(objects, "RowAmount"), page.amounts);
            EXPECT_EQ(textsOf(objects, "SubtotalQty"), Texts{grouped(page.quantity, 0)});
            EXPECT_EQ(textsOf(objects, "SubtotalAmount"), Texts{grouped(page.amount, 2)});
            // Texts{} means the object must be missing entirely, not merely empty.
            EXPECT_EQ(textsOf(objects, "TotalQty"), last ? Texts{grouped(e.quantity, 0)} : Texts{});
            EXPECT_EQ(textsOf(objects, "TotalAmount"),
                      last ? Texts{grouped(e.amount, 2)} : Texts{});
            EXPECT_EQ(textsOf(objects, "CapitalAmount"),
                      last ? Texts{"人民币 " + capitals(e.amount)} : Texts{});
            EXPECT_EQ(textsOf(objects, "PageOf"), Texts{"第 " + std::to_string(p + 1) + " 页 共 " +
                                                        std::to_string(c.sheets) + " 页"});
            EXPECT_EQ(textsOf(objects, "DocNo"), Texts{"调拨单号: " + std::string(c.docNo)});
            // A missing date or voucher leaves just the label and its trailing space, as in "凭证号:
            // ".
            EXPECT_EQ(textsOf(objects, "BizDate"), Texts{"业务日期: " + e.bizDate});
            EXPECT_EQ(textsOf(objects, "OutDate"), Texts{"出库日期: " + e.outDate});
            EXPECT_EQ(textsOf(objects, "InDate"), Texts{"入库日期: " + e.inDate});
            EXPECT_EQ(textsOf(objects, "Voucher"), Texts{"凭证号: " + e.voucher});
        }
    }
}

TEST_P(VelmoHost, NumberNamingNoDocumentSaysSoAndWritesNothing)
{
    // No such document, not a number, a document without rows, no number at all, and
    // numbers made of SQL, which must neither find rows nor change any.
    const char* const numbers[] = {
        "99999999",
        "abc",
        "20240006",
        "",
        "20240001 OR 1=1",
        "20240001; DELETE FROM xstykfp2",
        "20240001' OR '1'='1",
    };
    // Each number, including the empty one, must end with status 1, a warning that quotes the
    // number exactly, and no output file.
    for (const char* docNo : numbers) {
        SCOPED_TRACE(docNo);
        const fs::path pdf = folder / "none.pdf";
        Outcome r = exportDocument(docNo, pdf.string());
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("警告: 调拨单 " + std::string(docNo) + " 不存在或没有明细!"),
                  std::string::npos)
            << r.out;
        EXPECT_FALSE(fs::exists(pdf));
    }
    // After the SQL-shaped numbers, document 20240001 must still hold its 17 rows, so none of them
    // deleted anything.
    platform::SqlResult rows =
        db->query("SELECT COUNT(*) FROM xstykfp2 WHERE dhao00 = $1", {nq::Variant(20240001.0)});
    EXPECT_EQ(rows.rows.at(0).at(0).toInteger(), 17);
}

// Each TEST_P of VelmoHost runs once per server: first against SQLite, then against PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Servers, VelmoHost, ::testing::Values("sqlite", "postgres"));

// A folder of its own for each test of the host alone, removed afterwards.
class VelmoHostAlone : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The prefix differs from VelmoHost's, so the two suites never share a folder within one
        // process.
        folder = fs::temp_directory_path() / ("nq_velmo_alone_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    std::vector<std::string> filesIn(const fs::path& dir)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        // Sorted so that the comparison does not depend on directory iteration order.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

TEST_F(VelmoHostAlone, TemplateThatDoesNotLoadWritesNothing)
{
    // The host and module copied to a folder whose template is missing, or is no template.
    struct Case {
        const char* name;
        const char* content; // nullptr: no template file
        int status;
        std::string message;
    };
    // The template is looked up beside the copied host. Each expected message ends with this path
    // on its second line.
    const fs::path templatePath = folder / "nq_xstykfp.nqf";
    const Case cases[] = {
        {"missing", nullptr, 1, "警告: 报表调用失败!\n" + templatePath.string()},
        {"damaged", "not a template", 2, "错误: 不支持的NQF格式\n" + templatePath.string()},
        {"empty", "", 2, "错误: 不支持的NQF格式\n" + templatePath.string()},
    };
    // The host and module are copied once. Only the template beside them changes from case to
    // case.
    for (const char* file : {"velmo-host", "libVelmoMvPRT.so"})
        fs::copy_file(kVelmoDir + "/" + file, folder / file, fs::copy_options::overwrite_existing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first keeps the previous case's file from lingering. An empty content
        // still writes a file, while nullptr leaves none; a missing template gives status 1 and an
        // unreadable one gives 2.
        fs::remove(templatePath);
        if (c.content)
            std::ofstream(templatePath, std::ios::binary) << c.content;
        const fs::path pdf = folder / "out.pdf";
        Outcome r = run(shellQuoted((folder / "velmo-host").string()) + " --doc 20240001 --pdf " +
                        shellQuoted(pdf.string()));
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(pdf));
    }
}

TEST_F(VelmoHostAlone, DocumentPrintsOnceWhateverTheCompanyTableHolds)
{
    // Copies of the demo database with no company and with a second one.
    struct Case {
        const char* name;
        const char* change;
        std::string company;
    };
    const Case cases[] = {
        {"no company", "DELETE FROM gsxx", ""},
        {"two companies",
         "INSERT INTO gsxx (gsdm00, gsmc00) VALUES ('0002', '云南省昆明市烟草公司')",
         "云南省红河州烟草公司"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path database = folder / "velmo.db";
        // Each case gets a fresh copy of the demo database, so the first case's DELETE does not
        // carry into the second.
        fs::copy_file(std::getenv("VELMO_DATABASE"), database,
                      fs::copy_options::overwrite_existing);
        platform::openSqliteDatabase(database.string(), true)->executeScript(c.change);
        const fs::path nqp = folder / "doc.nqp";
        // VELMO_DATABASE is set for the child only and points the host at the changed copy.
        Outcome r = run("VELMO_DATABASE=" + shellQuoted(database.string()) + " " +
                        shellQuoted(kVelmoDir + "/velmo-host") + " --doc 20240001 --pdf " +
                        shellQuoted(nqp.string()));
        ASSERT_EQ(r.status, 0) << r.out;
        Outcome dump = run(shellQuoted(std::string(NQ_BINARY_DIR) + "/tools/nqreport/nqreport") +
                           " prepared dump " + shellQuoted(nqp.string()));
        ASSERT_EQ(dump.status, 0) << dump.out;
        const Json parsed = Json::parse(dump.out);
        const Json::Array& pages = parsed.find("Pages")->asArray("Pages");
        ASSERT_EQ(pages.size(), 3u);
        size_t rows = 0;
        for (const Json& page : pages) {
            const auto objects = printedObjects(page);
            rows += objects.count("RowCode");
            // Every sheet shows the company name. With no company it is empty; with two companies
            // it is the demo's company, not the one added.
            EXPECT_EQ(textsOf(objects, "CompanyName"), std::vector<std::string>{c.company});
        }
        // Counted over all sheets: 17 rows, so a second company row does not print the goods
        // twice.
        EXPECT_EQ(rows, 17u);
    }
}

TEST_F(VelmoHostAlone, OutputIsWrittenWholeOrNotAtAllAndErrorsNameTheFile)
{
    const std::string host = shellQuoted(kVelmoDir + "/velmo-host");
    // Written: the file alone, no temporary file left beside it.
    for (const char* name : {"doc.pdf", "doc.nqp"}) {
        Outcome r = run(host + " --doc 20240005 --pdf " + shellQuoted((folder / name).string()));
        EXPECT_EQ(r.status, 0) << r.out;
    }
    // Exactly the two outputs are present, so no temporary file is left beside them.
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"doc.nqp", "doc.pdf"}));

    // An empty name is an error of the command line, before any window could open.
    Outcome empty = run("timeout 120 " + host + " --doc 20240005 --pdf ''");
    EXPECT_EQ(empty.status, 2) << empty.out;
    EXPECT_NE(empty.out.find("--pdf needs a file name"), std::string::npos) << empty.out;

    // A folder that does not exist, and a name that is a folder.
    const fs::path missingFolder = folder / "no such folder" / "doc.pdf";
    // A directory whose name ends in .pdf, so writing to it must fail.
    const fs::path aFolder = folder / "a folder.pdf";
    fs::create_directory(aFolder);
    for (const fs::path& target : {missingFolder, aFolder}) {
        SCOPED_TRACE(target.string());
        Outcome r = run(host + " --doc 20240005 --pdf " + shellQuoted(target.string()));
        EXPECT_EQ(r.status, 2) << r.out;
        // "无法创建文件" or "无法写入文件", as the preview says it.
        EXPECT_NE(r.out.find("错误: 无法"), std::string::npos) << r.out;
        // The error quotes the path in double quotes.
        EXPECT_NE(r.out.find("\"" + target.string() + "\""), std::string::npos) << r.out;
    }
    // The failed write leaves the directory in place and creates no file anywhere in the folder.
    EXPECT_TRUE(fs::is_directory(aFolder));
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"a folder.pdf", "doc.nqp", "doc.pdf"}));
}

// Every word of a PDF with its box ("x0 y0 x1 y1 text"), as pdftotext -bbox gives them.
std::vector<std::pair<std::string, std::array<double, 4>>> pdfWords(const fs::path& pdf)
{
    std::vector<std::pair<std::string, std::array<double, 4>>> words;
    // -bbox writes an HTML page with one <word> element per line. Lines without one, or whose four
    // coordinates do not parse, are skipped.
    std::istringstream html(run("pdftotext -bbox " + shellQuoted(pdf.string()) + " -").out);
    for (std::string line; std::getline(html, line);) {
        const size_t at = line.find("<word ");
        std::array<double, 4> box{};
        if (at == std::string::npos ||
            std::sscanf(line.c_str() + at,
                        "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &box[0],
                        &box[1], &box[2], &box[3]) != 4)
            continue;
        // The word's text lies between the end of the opening tag and "</word>".
        const size_t from = line.find('>', at) + 1;
        words.emplace_back(line.substr(from, line.find("</word>") - from), box);
    }
    return words;
}

TEST_F(VelmoHostAlone, TheExportAndNqreportPrintWriteTheSameGlyphs)
{
    const std::string host = shellQuoted(kVelmoDir + "/velmo-host");
    const fs::path exported = folder / "export.pdf";
    const fs::path nqp = folder / "export.nqp";
    const fs::path printed = folder / "printed.pdf";
    // The same document is written once as a PDF and once as a prepared report, which nqreport
    // print then turns into a second PDF.
    for (const fs::path& out : {exported, nqp}) {
        Outcome r = run(host + " --doc 20240001 --pdf " + shellQuoted(out.string()));
        ASSERT_EQ(r.status, 0) << r.out;
    }
    Outcome r =
        run(shellQuoted(std::string(NQ_BINARY_DIR) + "/tools/nqreport/nqreport") + " print " +
            shellQuoted(nqp.string()) + " --pdf " + shellQuoted(printed.string()));
    ASSERT_EQ(r.status, 0) << r.out;

    const auto a = pdfWords(exported);
    const auto b = pdfWords(printed);
    // More than 50 words, so two empty PDFs cannot pass as equal.
    ASSERT_GT(a.size(), 50u);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].first, b[i].first);
        for (int edge = 0; edge < 4; ++edge)
            EXPECT_NEAR(a[i].second[edge], b[i].second[edge], 0.1) << a[i].first;
    }
}

TEST_F(VelmoHostAlone, ModuleExportsOnlyItsThreeFunctions)
{
    // nm -D --defined-only lists the exported dynamic symbols as "address type name". Only type T,
    // defined in the text section, is kept; nm sorts by name, which fixes the expected order.
    Outcome r = run("nm -D --defined-only " + shellQuoted(kVelmoDir + "/libVelmoMvPRT.so"));
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> functions;
    std::stringstream in(r.out);
    std::string address, kind, name;
    while (in >> address >> kind >> name)
        if (kind == "T")
            functions.push_back(name);
    EXPECT_EQ(functions,
              (std::vector<std::string>{"ExportVelmoMv", "PrintVelmoMv", "ShowVelmoMvForm"}));
}

TEST_F(VelmoHostAlone, ServerThatNeverAnswersEndsTheCallWithItsName)
{
    // A server computer whose database port takes connections and never answers.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    // getsockname reads back the port that was chosen.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    // The host's settings give connecting one second.
    const fs::path config = folder / "config";
    fs::create_directories(config / "Nequor");
    // The settings file is written under the folder that XDG_CONFIG_HOME points to in the command
    // below.
    std::ofstream(config / "Nequor" / "Velmo.ini") << "[RemoteConnection]\nConnectTimeout=1\n";

    const fs::path pdf = folder / "doc.pdf";
    Outcome r = run("XDG_CONFIG_HOME=" + shellQuoted(config.string()) +
                    " PGPORT=" + std::to_string(ntohs(address.sin_port)) + " timeout 120 " +
                    shellQuoted(kVelmoDir + "/velmo-host") +
                    " --doc 20240001 --server 127.0.0.1 --pdf " + shellQuoted(pdf.string()));
    ::close(listener);
    EXPECT_EQ(r.status, 2) << r.out;
    // The error names the server and the one-second limit from the settings.
    EXPECT_NE(r.out.find("错误: 无法连接数据库服务器 127.0.0.1: 1 秒内没有应答"), std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(pdf));
}

std::string readAll(const fs::path& path)
{
    // Reads the whole file in binary mode. A missing file gives an empty string, so the prefix
    // checks below then fail.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST_F(VelmoHostAlone, TheExportTakesItsFormatFromTheExtension)
{
    const std::string host = shellQuoted(kVelmoDir + "/velmo-host");
    for (const char* name :
         {"doc.pdf", "doc.txt", "doc.xlsx", "doc.html", "doc.csv", "doc.png", "doc.svg"}) {
        // One export per extension, each of which must succeed.
        Outcome r = run(host + " --doc 20240001 --pdf " + shellQuoted((folder / name).string()));
        ASSERT_EQ(r.status, 0) << name << ": " << r.out;
    }
    EXPECT_TRUE(readAll(folder / "doc.html").starts_with("<!DOCTYPE html>"));
    // An xlsx file is a ZIP archive, and ZIP files begin with "PK".
    EXPECT_TRUE(readAll(folder / "doc.xlsx").starts_with("PK"));
    // The three sheets as numbered page images.
    for (const char* name : {"doc-001.png", "doc-002.png", "doc-003.png"})
        EXPECT_TRUE(readAll(folder / name).starts_with("\x89PNG\r\n\x1a\n")) << name;
    for (const char* name : {"doc-001.svg", "doc-002.svg", "doc-003.svg"})
        EXPECT_NE(readAll(folder / name).find("调拨单号"), std::string::npos) << name;
    EXPECT_FALSE(fs::exists(folder / "doc-004.png"));

    // The text rows read as the PDF's rows, page after page.
    std::vector<std::string> pdfRows, textRows;
    Outcome pdf =
        run("pdftotext -layout -enc UTF-8 " + shellQuoted((folder / "doc.pdf").string()) + " -");
    ASSERT_EQ(pdf.status, 0) << pdf.out;
    std::stringstream pdfText(pdf.out);
    // Non-empty PDF lines without blanks, in page order, for comparison with the text and CSV
    // exports.
    for (std::string line; std::getline(pdfText, line);)
        if (!withoutBlanks(line).empty())
            pdfRows.push_back(withoutBlanks(line));
    // Each goods row: its product code and its last figure, the amount.
    std::vector<std::pair<std::string, std::string>> goods;
    std::stringstream text(readAll(folder / "doc.txt"));
    for (std::string line; std::getline(text, line);) {
        if (withoutBlanks(line).empty())
            continue;
        textRows.push_back(withoutBlanks(line));
        std::vector<std::string> fields;
        std::stringstream row(line);
        // Text fields are separated by tabs. A goods row has its product code in the second field
        // and its amount in the last.
        for (std::string field; std::getline(row, field, '\t');)
            fields.push_back(field);
        if (fields.size() > 3 && fields[1].starts_with("530"))
            goods.emplace_back(fields[1], fields.back());
    }
    // The text export, with blanks removed, must match the PDF line for line.
    EXPECT_EQ(textRows, pdfRows);
    ASSERT_EQ(goods.size(), 17u);

    // The CSV's records too, its quoted fields (amounts with commas) taken whole.
    std::vector<std::string> csvRows;
    std::stringstream csv(readAll(folder / "doc.csv"));
    for (std::string line; std::getline(csv, line);) {
        std::string fields;
        bool quoted = false;
        // A doubled quote inside a quoted field becomes one quote, a single quote toggles quoting,
        // and a comma counts as a separator only outside quotes. Separators are dropped, so the
        // field "10,133.75" stays 10,133.75 and the record reads like the blank-free PDF line.
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"')
                fields += line[++i];
            else if (line[i] == '"')
                quoted = !quoted;
            else if (line[i] != ',' || quoted)
                fields += line[i];
        }
        if (!withoutBlanks(fields).empty())
            csvRows.push_back(withoutBlanks(fields));
    }
    EXPECT_EQ(csvRows, pdfRows);

    // In the spreadsheet each goods row holds its amount as a number shown with
    // thousands separators and two decimals, the rows in the order printed.
    Outcome sheet =
        run("python3 " +
            shellQuoted(std::string(NQ_SOURCE_DIR) + "/tests/output/export/xlsx_reader.py") + " " +
            shellQuoted((folder / "doc.xlsx").string()));
    ASSERT_EQ(sheet.status, 0) << sheet.out;
    std::map<int, std::string> codeOfRow;
    std::multimap<int, double> amountsOfRow;
    std::stringstream cells(sheet.out);
    for (std::string line; std::getline(cells, line);) {
        std::stringstream words(line);
        std::string what, ref, kind, value, format;
        words >> what >> ref >> kind >> value >> format;
        if (what != "cell")
            continue;
        // The row number comes from the digits of the cell reference, so "E12" gives 12.
        const int row = std::stoi(ref.substr(ref.find_first_of("0123456789")));
        // The product code cell is recognised by its value whatever its kind, because the code may
        // be stored as a number.
        if (value.starts_with("530")) // the product code, a number as any other
            codeOfRow[row] = value;
        if (kind == "n" && format == "#,##0.00")
            amountsOfRow.emplace(row, std::stod(value));
    }
    // std::map iterates by row number, so spreadsheet rows pair with the goods in printed order.
    ASSERT_EQ(codeOfRow.size(), goods.size());
    auto good = goods.begin();
    for (const auto& [row, code] : codeOfRow) {
        EXPECT_EQ(code, good->first) << "row " << row;
        std::string printed = good->second;
        // "10,133.75" becomes 10133.75 and must equal the value of one of that row's cells
        // formatted with #,##0.00.
        std::erase(printed, ',');
        const double amount = std::stod(printed);
        const auto [from, to] = amountsOfRow.equal_range(row);
        EXPECT_TRUE(std::any_of(from, to, [&](const auto& a) { return a.second == amount; }))
            << code << " " << good->second;
        ++good;
    }
}
