#pragma once
// A provider's rows: a query whose result columns are, in order, the provider's fields.

#include "platform/client_dataset.h"
#include "platform/sql_database.h"

#include <string_view>
#include <vector>

namespace servers {

platform::DataPacket runProvider(platform::SqlDatabase& db, std::vector<platform::FieldDef> fields,
                                 std::string_view sql, const std::vector<nq::Variant>& params);

} // namespace servers
