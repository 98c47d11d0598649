// One print call against the application servers over SQLite and PostgreSQL, with a
// presenter that looks at the loaded report instead of showing it.

#include "../servers/server_databases.h"
#include "engine/build/report_db_dataset.h"
#include "engine/core/string_table.h"
#include "engine/model/report.h"
#include "entry/print_entry.h"
#include "platform/client_dataset.h"
#include "platform/gbk_codec.h"
#include "platform/remote_connection.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "servers/application_servers.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using nq::Variant;

namespace {

namespace fs = std::filesystem;

// What the presenter saw of the body rows after numbering.
struct BodyRow {
    // flag is the document number's text followed by the 0-based page index. slsum and jesum are
    // the running sums that numbering writes, pnum is the 1-based page, and pcount is the number
    // of pages of the document, as the seventeen-row test checks.
    std::string flag;
    double quantity = 0;
    double slsum = 0;
    double jesum = 0;
    int pnum = 0;
    int pcount = 0;
};

// Every TEST_P below runs once with "sqlite" and once with "postgres" as its parameter. computer,
// templateDir and ui are per-test state shared by the print helper and the tests.
class PrintEntry : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        servers::registerApplicationServers();
        // With sqlite, computer stays empty and is passed to the calls as the server name as it
        // is. With postgres it takes the host that NQ_NEED_POSTGRES names.
        if (std::string(GetParam()) == "postgres") {
            NQ_NEED_POSTGRES(host);
            computer = host;
        }
        // The scripted UI records each message in ui.messages instead of showing it. The services
        // it replaces are kept in previous_ and put back in TearDown.
        previous_ = platform::installServices({&ui, nullptr, nullptr});
        // A directory per process id keeps concurrent runs apart. The trailing slash matters
        // because paths are built by plain concatenation, as in templateDir + kTemplateFileName.
        templateDir =
            (fs::temp_directory_path() / ("nq_entry_" + std::to_string(::getpid()))).string() + "/";
        fs::create_directories(templateDir);
        // An empty report with one page is saved as the template so that a call can load it. The
        // two template tests remove or overwrite this file.
        nq::TnqReport report;
        report.Pages.Add();
        report.SaveToFile(templateDir + entry::kTemplateFileName);
    }
    void TearDown() override
    {
        platform::installServices(previous_);
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(templateDir, ec);
    }

    // Runs the call; the presenter records the body rows as the report would read them.
    bool print(const std::string& docNo)
    {
        // Both are reset because a test may call print several times, as the loop over bad numbers
        // does. ui.messages is not reset here, so callers clear it themselves.
        rows.clear();
        presented = false;
        return entry::printDocument(
            docNo, computer,
            [this](nq::TnqReport& report) {
                presented = true;
                loadedFrom = report.FileName;
                // The ASSERT_ macros here only leave the lambda, so a failure records an error and
                // leaves rows empty, which the later size checks then report.
                auto* form = entry::entryState().PrintForm.get();
                ASSERT_NE(form, nullptr);
                ASSERT_EQ(report.owner(), form);
                // The report's body dataset must be cds_ChgBody itself, so the rows read below are
                // the ones numbering wrote.
                platform::DbDataSet& body = form->nqDBDataSet1->GetDataSet();
                ASSERT_EQ(&body, form->cds_ChgBody);
                for (body.first(); !body.eof(); body.next())
                    rows.push_back({body.text(body.requireField("flag")),
                                    body.value("SL0000").toFloat(), body.value("slsum").toFloat(),
                                    body.value("jesum").toFloat(),
                                    int(body.value("pnum").toInteger()),
                                    int(body.value("pcount").toInteger())});
            },
            templateDir);
    }

    std::string computer;
    std::string templateDir;
    platform::ScriptedUi ui;
    bool presented = false;
    std::string loadedFrom;
    std::vector<BodyRow> rows;

private:
    platform::Services previous_;
};

} // namespace

// With 8 rows per page, 17 rows give pages of 8, 8 and 1 rows.
TEST_P(PrintEntry, SeventeenRowDocumentIsNumberedIntoThreePagesBeforeTheReportShows)
{
    ASSERT_TRUE(print("20240001"));
    EXPECT_TRUE(presented);
    EXPECT_EQ(loadedFrom, templateDir + "nq_xstykfp.nqf");
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(rows.size(), 17u);

    double pageQuantity[3] = {};
    // Row index i lands on page i / 8. For example, index 8 (row 9) is on page 1, so its flag ends
    // in 1, its pnum is 2, and its slsum restarts from its own quantity; pageQuantity holds the
    // running sum expected for that page.
    for (size_t i = 0; i < rows.size(); ++i) {
        const int page = int(i / 8);
        pageQuantity[page] += rows[i].quantity;
        EXPECT_EQ(rows[i].flag, "20240001" + std::to_string(page)) << "row " << i + 1;
        EXPECT_EQ(rows[i].pnum, page + 1) << "row " << i + 1;
        EXPECT_EQ(rows[i].pcount, 3) << "row " << i + 1;
        EXPECT_DOUBLE_EQ(rows[i].slsum, pageQuantity[page]) << "row " << i + 1;
    }
    // The last row of each page carries the page's subtotal; the third page has one row.
    EXPECT_DOUBLE_EQ(rows[16].slsum, rows[16].quantity);
    // After the call the entry state keeps the number and server it was given but has released the
    // form.
    EXPECT_EQ(entry::entryState().DocNo, "20240001");
    EXPECT_EQ(entry::entryState().ServerComputer, computer);
    EXPECT_EQ(entry::entryState().PrintForm, nullptr) << "the form is freed when the call ends";
}

// The form fetched for looking at a document: its body rows numbered as a call numbers
// them, the alternative body view and the header rows fetched too, and no call's form.
TEST_P(PrintEntry, TheFormToLookAtHoldsTheDocumentsFetchedRows)
{
    // fetchDocument hands the form to the caller instead of storing it in the entry state, and the
    // flag of the first row shows the body was already numbered at fetch time.
    std::unique_ptr<entry::Tfm_VelmoMvPrint> form = entry::fetchDocument("20240001", computer);
    EXPECT_EQ(entry::entryState().PrintForm, nullptr);
    ASSERT_TRUE(form->cds_ChgBody->active());
    EXPECT_EQ(form->cds_ChgBody->recordCount(), 17);
    form->cds_ChgBody->first();
    EXPECT_EQ(form->cds_ChgBody->text(form->cds_ChgBody->requireField("flag")), "202400010");
    ASSERT_TRUE(form->cds_ChgBody_x->active());
    EXPECT_EQ(form->cds_ChgBody_x->recordCount(), 17);
    ASSERT_TRUE(form->cds_ChgHeader->active());
    EXPECT_EQ(form->cds_ChgHeader->recordCount(), 1);
    // The header's DHAO00 carries the document number as a float.
    EXPECT_EQ(form->cds_ChgHeader->value("DHAO00").toFloat(), 20240001.0);
}

TEST_P(PrintEntry, NumberNamingNoDocumentWarnsAndShowsNothing)
{
    // No such document, a document without rows, and numbers made of SQL, which must
    // neither find rows nor change any.
    const char* const numbers[] = {
        "99999999",
        "20240006",
        "20240001 OR 1=1",
        "20240001; DELETE FROM xstykfp2; --",
        "20240001' OR '1'='1",
        "0 UNION SELECT * FROM xstykfp2",
        "20240001); DROP TABLE xstykfp2; --",
    };
    // Each number must return false without calling the presenter and must leave exactly one
    // warning. The print of 20240001 afterwards still finding 17 rows shows that none of the
    // numbers altered the table.
    for (const char* docNo : numbers) {
        SCOPED_TRACE(docNo);
        ui.messages.clear();
        EXPECT_FALSE(print(docNo));
        EXPECT_FALSE(presented);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, entry::noDocumentText(docNo));
        EXPECT_EQ(ui.messages[0].caption, nq::text(nq::TextId::WarningCaption));
        EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Warning);
        EXPECT_EQ(entry::entryState().PrintForm, nullptr);
    }
    // The warning text is a fixed sentence around the number, converted to GBK.
    EXPECT_EQ(entry::noDocumentText("abc"), platform::utf8ToGbk("调拨单 abc 不存在或没有明细!"));
    ASSERT_TRUE(print("20240001"));
    EXPECT_EQ(rows.size(), 17u) << "the document survived";
}

TEST_P(PrintEntry, MissingTemplateWarnsAndShowsNothing)
{
    // Without the template, print returns false and leaves one Ok warning that joins the
    // call-failure text and the full path with a newline.
    fs::remove(templateDir + entry::kTemplateFileName);
    EXPECT_FALSE(print("20240001"));
    EXPECT_FALSE(presented);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, nq::text(nq::TextId::ReportCallFailed) + "\n" + templateDir +
                                       entry::kTemplateFileName);
    EXPECT_EQ(ui.messages[0].caption, nq::text(nq::TextId::WarningCaption));
    EXPECT_EQ(ui.messages[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(entry::entryState().PrintForm, nullptr);
}

TEST_P(PrintEntry, TemplateThatDoesNotLoadIsAnErrorNamingTheFile)
{
    const std::string path = templateDir + entry::kTemplateFileName;
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs("not a template", f);
        std::fclose(f);
    }
    // Loading a file that is not a template makes printDocument throw instead of warn. what()
    // joins the unsupported-template text and the path with a newline, and nothing reaches the UI.
    try {
        print("20240001");
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), nq::text(nq::TextId::UnsupportedTemplate) + "\n" + path);
    }
    EXPECT_FALSE(presented);
    EXPECT_TRUE(ui.messages.empty()) << "the error is the caller's to show, once";
    EXPECT_EQ(entry::entryState().PrintForm, nullptr);
}

// The parameter only selects the database in SetUp; every other step is the same for both
// instances.
INSTANTIATE_TEST_SUITE_P(Servers, PrintEntry, ::testing::Values("sqlite", "postgres"));

TEST(PrintEntryServers, UnreachableServerIsAnErrorForTheCaller)
{
    // A connection failure is not turned into a warning: printDocument throws, the presenter never
    // runs, and the form is still freed.
    servers::registerApplicationServers();
    platform::ScriptedUi ui;
    platform::Services previous = platform::installServices({&ui, nullptr, nullptr});
    bool presented = false;
    // Nothing listens on port 1 of this computer.
    ::setenv("PGCONNECT_TIMEOUT", "2", 1);
    // PGPORT is saved and restored so that later PostgreSQL tests in the same process reach their
    // usual port.
    const char* port = std::getenv("PGPORT");
    std::string savedPort = port ? port : "";
    ::setenv("PGPORT", "1", 1);
    EXPECT_THROW(
        entry::printDocument("20240001", "127.0.0.1", [&](nq::TnqReport&) { presented = true; }),
        std::exception);
    if (savedPort.empty())
        ::unsetenv("PGPORT");
    else
        ::setenv("PGPORT", savedPort.c_str(), 1);
    EXPECT_FALSE(presented);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(entry::entryState().PrintForm, nullptr);
    platform::installServices(previous);
}

TEST(PrintForm, HoldsTheConnectionsTablesAndReportComponentsTheTemplateNames)
{
    // Constructing the form registers it globally under its name, and every component below can be
    // found by its name.
    entry::Tfm_VelmoMvPrint form;
    EXPECT_EQ(form.name(), "fm_VelmoMvPrint");
    EXPECT_EQ(platform::findGlobalForm("fm_VelmoMvPrint"), &form);
    struct Expected {
        const char* name;
        platform::Component* component;
    };
    const Expected parts[] = {
        {"DCOMConnection1", form.DCOMConnection1},
        {"DCOMConnection3", form.DCOMConnection3},
        {"cds_ChgBody", form.cds_ChgBody},
        {"cds_company", form.cds_company},
        {"cds_ChgHeader", form.cds_ChgHeader},
        {"cds_ChgBody_x", form.cds_ChgBody_x},
        {"nqReport1", form.nqReport1},
        {"nqDBDataSet1", form.nqDBDataSet1},
        {"nqDBDataSet3", form.nqDBDataSet3},
        {"nqRichObject1", form.nqRichObject1},
    };
    for (const Expected& p : parts)
        EXPECT_EQ(form.findComponent(p.name), p.component) << p.name;

    EXPECT_EQ(form.DCOMConnection1->serverGuid(), "{6E25FF49-62E2-4C81-8832-D7EB82A5FE42}");
    EXPECT_EQ(form.DCOMConnection1->serverName(), "quorvex.coquorvex");
    EXPECT_EQ(form.DCOMConnection3->serverGuid(), "{19D455E5-E340-4D1D-9435-4443515DDE6D}");
    EXPECT_EQ(form.DCOMConnection3->serverName(), "VelmoMISServer.CoCompanyInfo");
    // Nothing connects while the form is built: no computer is set, and, as the loop below checks,
    // no table is open.
    EXPECT_EQ(form.DCOMConnection1->computerName(), "");
    EXPECT_FALSE(form.DCOMConnection1->connected());

    struct Table {
        platform::ClientDataSet* table;
        platform::RemoteConnection* server;
        const char* provider;
        int fields;
    };
    // Both body tables use the same provider with different field sets of 33 and 15 fields.
    // cds_company defines no fields, so the fields it has once opened come from the provider, as
    // the next test shows.
    const Table tables[] = {
        {form.cds_ChgBody, form.DCOMConnection1, "dsp_ChgBody_fr", 33},
        {form.cds_company, form.DCOMConnection3, "DataSetProvider_CompanyAll", 0},
        {form.cds_ChgHeader, form.DCOMConnection1, "dsp_ChgHeader", 19},
        {form.cds_ChgBody_x, form.DCOMConnection1, "dsp_ChgBody_fr", 15},
    };
    for (const Table& t : tables) {
        EXPECT_EQ(t.table->remoteServer(), t.server) << t.table->name();
        EXPECT_EQ(t.table->providerName(), t.provider) << t.table->name();
        EXPECT_EQ(t.table->fieldCount(), t.fields) << t.table->name();
        EXPECT_FALSE(t.table->active()) << t.table->name();
    }
    // nqDBDataSet1 feeds the report from the body table, and nqDBDataSet3 feeds it from the
    // company table.
    EXPECT_EQ(form.nqDBDataSet1->DataSet(), form.cds_ChgBody);
    EXPECT_EQ(form.nqDBDataSet3->DataSet(), form.cds_company);

    EXPECT_EQ(form.nqReport1->InitialZoom, nq::pzDefault);
    EXPECT_EQ(form.nqReport1->PreviewButtons, nq::pbZoom | nq::pbLoad | nq::pbSave | nq::pbPrint |
                                                  nq::pbFind | nq::pbHelp | nq::pbExit);
    EXPECT_TRUE(form.nqReport1->ModalPreview);
    EXPECT_FALSE(form.nqReport1->StoreInDFM);
}

TEST(PrintForm, CompanyTableTakesTheFieldsTheProviderDelivers)
{
    servers::registerApplicationServers();
    entry::Tfm_VelmoMvPrint form;
    // Init opens cds_company through the servers registered above; GSMC00 is then present even
    // though the table itself defines no fields.
    form.nqDBDataSet3->Init();
    ASSERT_TRUE(form.cds_company->active());
    EXPECT_GE(form.cds_company->recordCount(), 1);
    EXPECT_GE(form.cds_company->fieldIndex("GSMC00"), 0);
    form.nqDBDataSet3->Exit();
}
