/*
 * Runs the same application-server tests against an SQLite file and a test PostgreSQL server,
 * chosen by the suite parameter. A test builds RemoteConnection objects bound to the transfer or
 * company server and calls TranPara2 with a document number, which selects that document on that
 * connection. It then opens a ClientDataSet over a named provider and checks the rows it receives.
 * SetUp registers the servers; for the postgres parameter it also sets the computer name, or skips
 * or fails through NQ_NEED_POSTGRES. Plain tests cover the embedded database path, PostgreSQL
 * credentials and statement timeout, and document-number parsing.
 */
#include "engine/core/date_time.h"
#include "entry/chg_body_fields.h"
#include "platform/gbk_codec.h"
#include "platform/remote_connection.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "server_databases.h"
#include "servers/application_servers.h"
#include "servers/transfer_server.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;
using nq::Variant;

namespace {

// The servers on this computer (SQLite) or on the test PostgreSQL server.
class ApplicationServers : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // Registration comes before any connection is made, so the class ids and ProgIDs set on
        // the connections below name known servers.
        servers::registerApplicationServers();
        if (std::string(GetParam()) == "postgres") {
            // The macro declares `host` and ends SetUp with a skip or failure when no server could
            // be started; for sqlite `computer` stays empty.
            NQ_NEED_POSTGRES(host);
            computer = host;
        }
    }

    // A connection set up as the print form's DCOMConnection1 or DCOMConnection3.
    std::unique_ptr<RemoteConnection> transferServer()
    {
        // Both helpers set class id, ProgID and computer name. The computer name is empty under
        // sqlite and the PostgreSQL host under postgres.
        auto c = std::make_unique<RemoteConnection>(&form, "DCOMConnection1");
        c->setServerGuid(servers::kTransferServerClassId);
        c->setServerName(servers::kTransferServerProgId);
        c->setComputerName(computer);
        return c;
    }
    std::unique_ptr<RemoteConnection> companyServer()
    {
        auto c = std::make_unique<RemoteConnection>(&form, "DCOMConnection3");
        c->setServerGuid(servers::kCompanyServerClassId);
        c->setServerName(servers::kCompanyServerProgId);
        c->setComputerName(computer);
        return c;
    }

    // The body rows of a document as cds_ChgBody receives them.
    std::unique_ptr<ClientDataSet> body(RemoteConnection& server, const std::string& docNo)
    {
        // TranPara2 selects the document on this connection. The data set then reads that
        // selection through dsp_ChgBody_fr, with the print form's fields defined up front rather
        // than taken from the provider.
        std::vector<Variant> args{Variant(docNo)};
        server.callMethod("TranPara2", args);
        auto cds = std::make_unique<ClientDataSet>(nullptr, "cds_ChgBody");
        entry::defineChgBodyFields(*cds);
        cds->setRemoteServer(&server);
        cds->setProviderName("dsp_ChgBody_fr");
        cds->open();
        return cds;
    }

    // The component that owns the connections made by the helpers, named like the print form they
    // stand in for.
    Component form{nullptr, "fm_VelmoMvPrint"};
    std::string computer;
};

// Expected texts are written here in UTF-8 and converted, because the data sets deliver their
// strings in GBK.
std::string gbk(const char* utf8)
{
    return utf8ToGbk(utf8);
}

} // namespace

TEST_P(ApplicationServers, BodyProviderDeliversTheSelectedDocumentInPrintOrder)
{
    auto server = transferServer();
    server->connect();
    auto cds = body(*server, "20240001");
    ASSERT_EQ(cds->recordCount(), 17);
    double quantity = 0, amount = 0;
    // `row` counts from 1 and must equal XHAO00, so rows arrive in print order; COUNT repeats the
    // row total (17) on every row.
    for (int row = 1; !cds->eof(); cds->next(), ++row) {
        EXPECT_EQ(cds->text(cds->requireField("DHAO00")), "20240001");
        EXPECT_EQ(cds->value("XHAO00").toFloat(), row);
        EXPECT_EQ(cds->value("COUNT").toFloat(), 17);
        quantity += cds->value("SL0000").toFloat();
        amount += cds->value("JE0000").toFloat();
        EXPECT_TRUE(cds->value("flag").isNull());
    }
    // The totals on the first row must equal the sums of the quantity and amount columns over all
    // 17 rows just read.
    cds->first();
    EXPECT_DOUBLE_EQ(cds->value("SLHJ00").toFloat(), quantity);
    EXPECT_DOUBLE_EQ(cds->value("JEHJ00").toFloat(), amount);
    EXPECT_EQ(cds->text(cds->requireField("YWRYMC")), gbk("王芳"));
    EXPECT_EQ(cds->text(cds->requireField("YCCKMC")), gbk("总库"));
    EXPECT_EQ(cds->text(cds->requireField("YRCKMC")), gbk("城西中转库"));
    EXPECT_EQ(cds->text(cds->requireField("SPMC00")), gbk("云烟软珍品"));
    EXPECT_EQ(cds->text(cds->requireField("BEIZHU")), gbk("月初调拨，按件交接"));
    // The date arrives as a DateTime whose float value is the day number plus the fraction of the
    // day, here 9:12.
    EXPECT_EQ(cds->value("YWRQ00").kind(), nq::VariantKind::DateTime);
    EXPECT_DOUBLE_EQ(cds->value("YWRQ00").toFloat(),
                     nq::encodeDate(2024, 3, 4) + nq::encodeTime(9, 12, 0));
}

TEST_P(ApplicationServers, ChineseNamesOfEveryLengthArriveWhole)
{
    auto server = transferServer();
    // There is no connect() here: the method call and open() work on a connection that was not
    // connected explicitly.
    auto cds = body(*server, "20240003");
    ASSERT_EQ(cds->recordCount(), 15);
    // Row n of this document holds an n-character name and each character is two bytes in GBK,
    // e.g. row 3 must be 6 bytes, so any truncation shows.
    for (int chars = 1; !cds->eof(); cds->next(), ++chars)
        EXPECT_EQ(cds->text(cds->requireField("SPMC00")).size(), size_t(2 * chars)) << chars;
    cds->first();
    EXPECT_EQ(cds->text(cds->requireField("YCCKMC")), gbk("烟草商业企业现代物流配送中心库"));
    // 15 characters, 2 bytes each.
    EXPECT_EQ(cds->text(cds->requireField("YCCKMC")).size(), 30u);
    EXPECT_EQ(cds->text(cds->requireField("YWRYMC")), gbk("司马光明"));
}

TEST_P(ApplicationServers, DocumentNumbersSelectOnlyWhatTheyName)
{
    struct Case {
        const char* docNo;
        int rows;
    };
    // Only plain numbers select rows, and surrounding spaces are allowed. Text around or after the
    // number, quotes, statement separators, hex and exponent forms all select nothing and raise no
    // error.
    const Case cases[] = {
        {"20240002", 8},
        {" 20240005 ", 1},
        {"20240006", 0}, // a header without rows
        {"99999999", 0},
        {"", 0},
        {"20240001 OR 1=1", 0},
        {"20240001; DELETE FROM xstykfp2", 0},
        {"20240001' OR '1'='1", 0},
        {"0x1321C21", 0},
        {"1e10", 0},
    };
    auto server = transferServer();
    for (const Case& c : cases)
        EXPECT_EQ(body(*server, c.docNo)->recordCount(), c.rows) << c.docNo;
    // Rereading 20240001 after every case above still gives 17 rows, so none of those inputs
    // altered the data.
    EXPECT_EQ(body(*server, "20240001")->recordCount(), 17); // nothing was changed
}

TEST_P(ApplicationServers, SelectionBelongsToTheConnection)
{
    auto first = transferServer();
    auto second = transferServer();
    std::vector<Variant> a{Variant("20240001")}, b{Variant("20240004")};
    first->callMethod("TranPara2", a);
    // The method name matches regardless of case.
    second->callMethod("tranpara2", b);
    ClientDataSet cds(nullptr, "cds_ChgBody");
    entry::defineChgBodyFields(cds);
    cds.setProviderName("dsp_ChgBody_fr");
    // The same data set, switched between connections, receives each connection's own selection:
    // 17 rows and then 9.
    cds.setRemoteServer(first.get());
    cds.open();
    EXPECT_EQ(cds.recordCount(), 17);
    cds.close();
    cds.setRemoteServer(second.get());
    cds.open();
    EXPECT_EQ(cds.recordCount(), 9);
    cds.close();

    // A new server object after reconnecting knows no document; so does one whose
    // computer name changed.
    second->disconnect();
    cds.open();
    EXPECT_EQ(cds.recordCount(), 0);
    cds.close();
    // The new name always differs from the current one: "other-host" under sqlite, where it is
    // empty, and empty under postgres. Changing it leaves the connection disconnected.
    first->setComputerName(computer.empty() ? "other-host" : "");
    EXPECT_FALSE(first->connected());
}

TEST_P(ApplicationServers, HeaderAndCompanyProviders)
{
    auto server = transferServer();
    std::vector<Variant> args{Variant("20240003")};
    server->callMethod("TranPara2", args);
    // fetchPacket returns the raw packet without a data set; the selected document's header is a
    // single row whose field 11 is BEIZHU.
    DataPacket header = server->fetchPacket("dsp_ChgHeader");
    ASSERT_EQ(header.rows.size(), 1u);
    EXPECT_EQ(header.fields[11].name, "BEIZHU");
    EXPECT_EQ(header.rows[0][11].string(), gbk("名称最长的单据"));

    auto company = companyServer();
    ClientDataSet cds(nullptr, "cds_company");
    cds.setRemoteServer(company.get());
    cds.setProviderName("DataSetProvider_CompanyAll");
    cds.open(); // no fields of its own: it takes the provider's
    ASSERT_EQ(cds.recordCount(), 1);
    EXPECT_EQ(cds.text(cds.requireField("GSMC00")), gbk("云南省红河州烟草公司"));
    // Opening the data set through the provider connected the company server.
    EXPECT_TRUE(company->connected());
}

TEST_P(ApplicationServers, UnknownNamesFail)
{
    auto server = transferServer();
    std::vector<Variant> none;
    // An unknown method, TranPara2 without its argument, an unknown provider, and TranPara2 on the
    // company server each raise DatabaseError.
    EXPECT_THROW(server->callMethod("TranPara3", none), DatabaseError);
    EXPECT_THROW(server->callMethod("TranPara2", none), DatabaseError);
    EXPECT_THROW(server->fetchPacket("dsp_Nothing"), DatabaseError);
    std::vector<Variant> args{Variant("1")};
    EXPECT_THROW(companyServer()->callMethod("TranPara2", args), DatabaseError);

    RemoteConnection unknown(nullptr, "DCOMConnection9");
    unknown.setServerName("nobody.server");
    // Only an unknown ProgID is set, so connect fails.
    EXPECT_THROW(unknown.connect(), DatabaseError);
    // The class id wins over the ProgID.
    unknown.setServerGuid(servers::kCompanyServerClassId);
    unknown.setComputerName(computer);
    EXPECT_NO_THROW(unknown.connect());
    EXPECT_NO_THROW(unknown.fetchPacket("DataSetProvider_CompanyAll"));
}

// Each test runs twice, named after its parameter, e.g.
// Databases/ApplicationServers.UnknownNamesFail/sqlite.
INSTANTIATE_TEST_SUITE_P(Databases, ApplicationServers, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

TEST(EmbeddedDatabase, MissingFileFailsAtConnect)
{
    servers::registerApplicationServers();
    // getenv may return null, so an unset variable is saved as an empty string.
    std::string saved = std::getenv("VELMO_DATABASE") ? std::getenv("VELMO_DATABASE") : "";
    ::setenv("VELMO_DATABASE", "/nonexistent/velmo.db", 1);
    RemoteConnection c(nullptr, "DCOMConnection1");
    c.setServerName(servers::kTransferServerProgId);
    // Connecting must fail when the database file is missing.
    EXPECT_THROW(c.connect(), DatabaseError);
    ::setenv("VELMO_DATABASE", saved.c_str(), 1);
    // The failed connect must not have created the file.
    EXPECT_FALSE(std::filesystem::exists("/nonexistent/velmo.db"));
}

TEST(PostgresDatabase, CredentialsComeOnlyFromThePasswordFile)
{
    NQ_NEED_POSTGRES(host);
    // NQ_NEED_POSTGRES has started the server, and starting it set PGPASSFILE, so getenv is not
    // null here.
    std::string passFile = std::getenv("PGPASSFILE");
    ::setenv("PGPASSFILE", "/nonexistent/pgpass", 1);
    // PostgresServer::start unset PGPASSWORD, so with the password file unreadable no credentials
    // remain and opening fails.
    EXPECT_THROW(openPostgresDatabase(host), DatabaseError);
    ::setenv("PGPASSFILE", passFile.c_str(), 1);
    EXPECT_NO_THROW(openPostgresDatabase(host));
}

TEST(PostgresDatabase, StatementTimeoutCancelsTheStatementOnTheServer)
{
    NQ_NEED_POSTGRES(host);
    // Restore puts back the previous services when the test ends, even after a failed expectation;
    // installServices returns the services it replaced.
    MemorySettings settings;
    struct Restore {
        Services previous;
        ~Restore() { installServices(previous); }
    } restore{installServices({nullptr, &settings, nullptr})};
    settings.writeInt(kServerTimeoutSection, "StatementTimeout", 1);

    std::unique_ptr<SqlDatabase> db = openPostgresDatabase(host);
    std::string message;
    try {
        // The one-second timeout interrupts the 60-second sleep, and the DatabaseError text is
        // captured.
        db->query("SELECT pg_sleep(60)");
    } catch (const DatabaseError& error) {
        message = error.what();
    }
    // The message comes in GBK and is converted before it is compared; it names the host and the
    // 1-second limit.
    EXPECT_EQ(platform::gbkToUtf8(message), "数据库服务器 " + host + " 1 秒内没有应答");

    // The server was asked to stop it: it does not sleep on for the rest of the minute.
    std::unique_ptr<SqlDatabase> watcher = openPostgresDatabase(host);
    double sleeping = -1;
    // At most 100 looks, 50 ms apart, so about five seconds in all; `sleeping` starts at -1 so the
    // first look always runs, and the loop stops once the count is 0.
    for (int look = 0; look < 100 && sleeping != 0; ++look) {
        if (look > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sleeping = watcher
                       ->query("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND "
                               "query = 'SELECT pg_sleep(60)'")
                       .rows.at(0)
                       .at(0)
                       .toFloat();
    }
    EXPECT_EQ(sleeping, 0);
}

TEST(DocumentNumber, OnlyPlainNumbersNameADocument)
{
    // Spaces around the number and one decimal point are accepted; signs, exponents, hex, inner
    // spaces, trailing characters, several dots, a lone dot and empty text give no value.
    EXPECT_EQ(servers::parseDocumentNumber(" 20240001 "), 20240001.0);
    EXPECT_EQ(servers::parseDocumentNumber("12.5"), 12.5);
    for (const char* text : {"", " ", "-1", "1e3", "abc", "1 2", "1;", "0x10", "1.2.3", "."})
        EXPECT_FALSE(servers::parseDocumentNumber(text).has_value()) << text;
}
