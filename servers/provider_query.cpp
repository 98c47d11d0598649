/*
 * Runs a provider's SQL with its parameters and returns a data packet whose fields are the given
 * ones, in order. Each cell is converted for its field: ISO date-time text is parsed first, then
 * every value goes through fieldValue.
 */
#include "servers/provider_query.h"

namespace servers {

platform::DataPacket runProvider(platform::SqlDatabase& db, std::vector<platform::FieldDef> fields,
                                 std::string_view sql, const std::vector<nq::Variant>& params)
{
    platform::SqlResult result = db.query(sql, params);
    // Only the column count is checked. Columns are paired with fields by position and names are
    // never compared, so the query's select order must follow the field list.
    if (result.columns.size() != fields.size())
        throw platform::DatabaseError("The provider's query does not match its fields");
    platform::DataPacket packet;
    packet.rows.reserve(result.rows.size());
    for (auto& row : result.rows) {
        for (size_t c = 0; c < fields.size(); ++c) {
            nq::Variant& v = row[c];
            // SQLite keeps date-times as ISO texts; read them here, not in the user's locale.
            if (fields[c].type == platform::FieldType::DateTime && v.isString()) {
                auto dateTime = platform::parseIsoDateTime(v.string());
                // Text that is not an ISO date-time fails the whole packet rather than leaving a
                // string in a date-time field.
                if (!dateTime)
                    throw platform::DatabaseError("Field '" + fields[c].name +
                                                  "': not a date-time: " + v.string());
                v = nq::Variant::dateTime(*dateTime);
            }
            v = platform::fieldValue(fields[c], v);
        }
        packet.rows.push_back(std::move(row));
    }
    packet.fields = std::move(fields);
    return packet;
}

} // namespace servers
