/*
 * Builds the print form's parts in its constructor: two remote connections, each given a server
 * class id and program id; four client tables, each bound to one connection and a provider name;
 * the report; two report datasets over cds_ChgBody and cds_company; and the rich-text object.
 * Every part is created with the form and its component name. The initializers pass earlier
 * members to later ones: a table needs its connection, a report dataset its table. They work only
 * because the header declares the members in this same order, so reordering the declarations would
 * hand uninitialised pointers on.
 */
#include "entry/print_form.h"

#include "engine/build/report_db_dataset.h"
#include "engine/model/report.h"
#include "engine/model/rich_view.h"
#include "entry/chg_body_fields.h"
#include "platform/client_dataset.h"
#include "platform/remote_connection.h"
#include "servers/application_servers.h"

namespace entry {
namespace {

platform::RemoteConnection* connection(platform::Component* form, const char* name,
                                       const char* classId, const char* progId)
{
    auto* c = new platform::RemoteConnection(form, name);
    c->setServerGuid(classId);
    c->setServerName(progId);
    return c;
}

platform::ClientDataSet* clientTable(platform::Component* form, const char* name,
                                     platform::PacketProvider* server, const char* provider)
{
    // The connection serves as the table's packet provider, and the provider name picks which
    // provider on that server sends the rows; cds_ChgBody and cds_ChgBody_x read the same provider
    // but get different field definitions below.
    auto* table = new platform::ClientDataSet(form, name);
    table->setRemoteServer(server);
    table->setProviderName(provider);
    return table;
}

nq::TnqDBDataSet* reportDataset(platform::Component* form, const char* name,
                                platform::DbDataSet* table)
{
    auto* dataset = new nq::TnqDBDataSet(form, name);
    dataset->SetDataSet(table);
    return dataset;
}

nq::TnqReport* reportComponent(platform::Component* form)
{
    auto* report = new nq::TnqReport(form, "nqReport1");
    report->InitialZoom = nq::pzDefault;
    // A bit set: the preview shows exactly these seven buttons.
    report->PreviewButtons =
        nq::pbZoom | nq::pbLoad | nq::pbSave | nq::pbPrint | nq::pbFind | nq::pbHelp | nq::pbExit;
    return report;
}

} // namespace

Tfm_VelmoMvPrint::Tfm_VelmoMvPrint()
    : platform::Form("fm_VelmoMvPrint"),
      DCOMConnection1(connection(this, "DCOMConnection1", servers::kTransferServerClassId,
                                 servers::kTransferServerProgId)),
      DCOMConnection3(connection(this, "DCOMConnection3", servers::kCompanyServerClassId,
                                 servers::kCompanyServerProgId)),
      cds_ChgBody(clientTable(this, "cds_ChgBody", DCOMConnection1, "dsp_ChgBody_fr")),
      cds_company(clientTable(this, "cds_company", DCOMConnection3, "DataSetProvider_CompanyAll")),
      cds_ChgHeader(clientTable(this, "cds_ChgHeader", DCOMConnection1, "dsp_ChgHeader")),
      cds_ChgBody_x(clientTable(this, "cds_ChgBody_x", DCOMConnection1, "dsp_ChgBody_fr")),
      nqReport1(reportComponent(this)),
      nqDBDataSet1(reportDataset(this, "nqDBDataSet1", cds_ChgBody)),
      nqDBDataSet3(reportDataset(this, "nqDBDataSet3", cds_company)),
      nqRichObject1(new nq::TnqRichObject(this, "nqRichObject1"))
{
    // Runs after every part exists; cds_company gets no field definitions here, so its fields come
    // from what its provider sends.
    defineChgBodyFields(*cds_ChgBody);
    defineChgHeaderFields(*cds_ChgHeader);
    defineChgBodyXFields(*cds_ChgBody_x);
}

// The owned components go with the form, last created first: the report datasets and
// the report before the tables they read, the tables before their connections.
Tfm_VelmoMvPrint::~Tfm_VelmoMvPrint() = default;

} // namespace entry
