#pragma once
// The print form: the container of everything one print call works with. Two
// connections to the application servers, the client tables that receive the
// document's rows, the report datasets through which the report reads them and the
// report component. The entry creates it, uses its parts and frees it; it is never shown.

#include "engine/model/rich_view.h"
#include "platform/components.h"

#include <string>

namespace nq {
class TnqDBDataSet;
class TnqReport;
} // namespace nq

namespace platform {
class ClientDataSet;
class RemoteConnection;
} // namespace platform

namespace entry {

class Tfm_VelmoMvPrint : public platform::Form {
public:
    Tfm_VelmoMvPrint();
    ~Tfm_VelmoMvPrint() override;

    // The transfer-control server: the document's body and header rows, TranPara2.
    platform::RemoteConnection* const DCOMConnection1;
    // The company-information server.
    platform::RemoteConnection* const DCOMConnection3;

    platform::ClientDataSet* const cds_ChgBody;   // the body rows the report prints
    platform::ClientDataSet* const cds_company;   // opened by the report when it prints them
    platform::ClientDataSet* const cds_ChgHeader; // opened by nobody
    platform::ClientDataSet* const cds_ChgBody_x; // opened by nobody

    nq::TnqReport* const nqReport1;
    nq::TnqDBDataSet* const nqDBDataSet1; // over cds_ChgBody
    nq::TnqDBDataSet* const nqDBDataSet3; // over cds_company
    // The rich-text marker component: a name and a tag. The rich-text object class is
    // registered when the module starts, and again by this component.
    nq::TnqRichObject* const nqRichObject1;

    // The folder of the host executable, ending in its separator; the template lies there.
    std::string TemplateDir;
};

} // namespace entry
