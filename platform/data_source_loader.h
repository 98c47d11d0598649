#pragma once
// Tables for batch runs: a CSV file with a header row or an SQLite query
// ("sqlite:PATH?query=SELECT ..."), loaded into an open in-memory dataset. The query
// must be a single SELECT or WITH statement that only reads; the file is opened
// read-only. Errors name the source.
//
// A CSV file is UTF-8. Each column takes the narrowest type all its values read as:
// integer, float, date "yyyy-mm-dd[ hh:mm:ss]", else string. Numbers may group their
// digits by commas ("1,234.50"). A column stays string when reading it as numbers would
// change what it says: codes with leading zeros ("007") and figures of more than 15
// significant digits (ID numbers), which a double cannot print as written.

#include "platform/client_dataset.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A text of the source that GBK cannot hold; the table holds it with "?" for each
// character lost. Given as the source has it (UTF-8), so the user can find it.
struct UnconvertibleText {
    int row = 0;    // CSV: the record of the file, the header being row 1; SQLite: the result row
    int column = 0; // from 1
    std::string columnName;
    std::string text;
};

// `lost`, when given, collects the texts that GBK cannot hold; the load goes on.
std::unique_ptr<ClientDataSet> loadDataSource(std::string_view spec, Component* owner = nullptr,
                                              std::string name = {},
                                              std::vector<UnconvertibleText>* lost = nullptr);

// The pieces, for callers that have the text or the database already.
DataPacket readCsv(std::string_view utf8Text, std::vector<UnconvertibleText>* lost = nullptr);
DataPacket readSqliteQuery(const std::string& path, std::string_view query,
                           std::vector<UnconvertibleText>* lost = nullptr);

} // namespace platform
