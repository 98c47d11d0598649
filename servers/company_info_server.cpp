/*
 * Serves company records from the gsxx table through one named provider and offers no callable
 * methods. The server owns the database connection it was built with and runs every request on it.
 */
#include "servers/company_info_server.h"

#include "engine/core/gbk_text.h"
#include "servers/provider_query.h"

namespace servers {

using platform::FieldType;

CompanyInfoServer::CompanyInfoServer(std::unique_ptr<platform::SqlDatabase> db) : db_(std::move(db))
{
}

// Every method name is refused, so any call reaches the caller as a DatabaseError.
nq::Variant CompanyInfoServer::callMethod(std::string_view name, std::vector<nq::Variant>&)
{
    throw platform::DatabaseError("Unknown name: " + std::string(name));
}

platform::DataPacket CompanyInfoServer::providerPacket(std::string_view provider)
{
    // Any other provider name is refused before the database is touched.
    if (!nq::sameText(provider, "DataSetProvider_CompanyAll"))
        throw platform::DatabaseError("Provider not found: " + std::string(provider));
    // Lists seven string fields in the same order as the SELECT's columns; the rows come sorted by
    // gsdm00, and the query takes no parameters.
    return runProvider(*db_,
                       {{"GSDM00", FieldType::String, 4},
                        {"GSMC00", FieldType::String, 60},
                        {"GSDZ00", FieldType::String, 80},
                        {"DHUA00", FieldType::String, 20},
                        {"SWDJH0", FieldType::String, 20},
                        {"KHYH00", FieldType::String, 60},
                        {"YHZH00", FieldType::String, 30}},
                       "SELECT gsdm00, gsmc00, gsdz00, dhua00, swdjh0, khyh00, yhzh00 "
                       "FROM gsxx ORDER BY gsdm00",
                       {});
}

} // namespace servers
