/*
 * Registers the two servers with the platform, each under its ProgID and class id. Each comes with
 * a factory that hands the given database connection to a new server object.
 */
#include "servers/application_servers.h"

#include "servers/company_info_server.h"
#include "servers/transfer_server.h"

namespace servers {

void registerApplicationServers()
{
    platform::registerServerClass({kTransferServerProgId, kTransferServerClassId,
                                   [](std::unique_ptr<platform::SqlDatabase> db) {
                                       // The factory takes ownership of the connection and moves
                                       // it into the server it returns.
                                       return std::make_unique<TransferServer>(std::move(db));
                                   }});
    platform::registerServerClass({kCompanyServerProgId, kCompanyServerClassId,
                                   [](std::unique_ptr<platform::SqlDatabase> db) {
                                       return std::make_unique<CompanyInfoServer>(std::move(db));
                                   }});
}

} // namespace servers
