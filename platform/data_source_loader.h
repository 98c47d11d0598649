#pragma once
// Tables for batch runs: a CSV file with a header row (UTF-8; column types inferred:
// integer, float, date "yyyy-mm-dd[ hh:mm:ss]", else string) or an SQLite query
// ("sqlite:PATH?query=SELECT ..."), loaded into an open in-memory dataset.

#include "platform/client_dataset.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

std::unique_ptr<ClientDataSet> loadDataSource(std::string_view spec, Component* owner = nullptr,
                                              std::string name = {});

// The pieces, for callers that have the text or the database already.
DataPacket readCsv(std::string_view utf8Text);
DataPacket readSqliteQuery(const std::string& path, std::string_view query);

} // namespace platform
