#include "platform/data_source_loader.h"

#include "engine/core/gbk_text.h"
#include "platform/gbk_codec.h"
#include "platform/sql_database.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

namespace platform {
namespace {

// Splits CSV text into records of fields: fields separated by commas, records by LF or
// CR LF; a quoted field may hold commas, line breaks and doubled quotes.
std::vector<std::vector<std::string>> splitCsv(std::string_view text)
{
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    bool fieldStarted = false;
    auto endField = [&] {
        record.push_back(std::move(field));
        field.clear();
        fieldStarted = false;
    };
    auto endRecord = [&] {
        endField();
        if (!(record.size() == 1 && record[0].empty()))
            records.push_back(std::move(record));
        record.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == '"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            endRecord();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted)
        throw DatabaseError("CSV: a quoted field is not closed");
    if (fieldStarted || !field.empty() || !record.empty())
        endRecord();
    return records;
}

std::optional<int> parseInteger(std::string_view s)
{
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::optional<double> parseFloat(std::string_view s)
{
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    // Plain decimal notation only: no "inf", "nan" or hexadecimal forms.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E'))
            return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

// The narrowest type every non-empty text of the column reads as.
FieldType inferType(const std::vector<std::vector<std::string>>& records, size_t column)
{
    bool integer = true, number = true, date = true, any = false;
    for (size_t r = 1; r < records.size(); ++r) {
        const std::string& s = records[r][column];
        if (s.empty())
            continue;
        any = true;
        integer = integer && parseInteger(s).has_value();
        number = number && parseFloat(s).has_value();
        date = date && parseIsoDateTime(s).has_value();
    }
    if (!any)
        return FieldType::String;
    if (integer)
        return FieldType::Integer;
    if (number)
        return FieldType::Float;
    return date ? FieldType::DateTime : FieldType::String;
}

nq::Variant readCell(const std::string& s, FieldType type)
{
    if (s.empty())
        return nq::Variant::null();
    switch (type) {
    case FieldType::Integer:
        return nq::Variant(*parseInteger(s));
    case FieldType::Float:
        return nq::Variant(*parseFloat(s));
    case FieldType::DateTime:
        return nq::Variant::dateTime(*parseIsoDateTime(s));
    default:
        return nq::Variant(s);
    }
}

// A string field is as wide as its widest value.
void sizeStringFields(DataPacket& packet)
{
    for (size_t c = 0; c < packet.fields.size(); ++c) {
        if (packet.fields[c].type != FieldType::String)
            continue;
        size_t width = 1;
        for (const auto& row : packet.rows)
            if (row[c].isString())
                width = std::max(width, row[c].string().size());
        packet.fields[c].size = int(width);
    }
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw DatabaseError("Cannot open " + path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace

DataPacket readCsv(std::string_view utf8Text)
{
    if (utf8Text.starts_with("\xEF\xBB\xBF"))
        utf8Text.remove_prefix(3);
    auto records = splitCsv(utf8Text);
    if (records.empty())
        throw DatabaseError("CSV: the header row is missing");
    size_t columns = records[0].size();
    for (size_t r = 1; r < records.size(); ++r)
        if (records[r].size() != columns)
            throw DatabaseError("CSV: row " + std::to_string(r + 1) + " has " +
                                std::to_string(records[r].size()) + " fields, the header " +
                                std::to_string(columns));
    for (auto& record : records)
        for (auto& cell : record)
            cell = utf8ToGbk(cell);

    DataPacket packet;
    for (size_t c = 0; c < columns; ++c) {
        if (records[0][c].empty())
            throw DatabaseError("CSV: column " + std::to_string(c + 1) + " has no name");
        for (size_t d = 0; d < c; ++d)
            if (nq::sameText(records[0][d], records[0][c]))
                throw DatabaseError("CSV: column name " + records[0][c] + " appears twice");
        packet.fields.push_back(FieldDef{records[0][c], inferType(records, c)});
    }
    for (size_t r = 1; r < records.size(); ++r) {
        std::vector<nq::Variant> row;
        for (size_t c = 0; c < columns; ++c)
            row.push_back(readCell(records[r][c], packet.fields[c].type));
        packet.rows.push_back(std::move(row));
    }
    sizeStringFields(packet);
    return packet;
}

DataPacket readSqliteQuery(const std::string& path, std::string_view query)
{
    auto db = openSqliteDatabase(path);
    SqlResult result = db->query(query);
    DataPacket packet;
    for (size_t c = 0; c < result.columns.size(); ++c) {
        FieldType type = FieldType::String;
        switch (result.types[c]) {
        case SqlColumnType::Integer:
            type = FieldType::Integer;
            break;
        case SqlColumnType::Float:
            type = FieldType::Float;
            break;
        case SqlColumnType::Boolean:
            type = FieldType::Boolean;
            break;
        case SqlColumnType::DateTime:
            type = FieldType::DateTime;
            break;
        case SqlColumnType::Blob:
            type = FieldType::Blob;
            break;
        case SqlColumnType::Text: {
            // Texts that are all dates are dates.
            bool dates = true;
            for (const auto& row : result.rows)
                if (row[c].isString() && !parseIsoDateTime(row[c].string()))
                    dates = false;
            type = dates ? FieldType::DateTime : FieldType::String;
            break;
        }
        case SqlColumnType::Unknown:
            break;
        }
        packet.fields.push_back(FieldDef{result.columns[c], type});
    }
    packet.rows = std::move(result.rows);
    for (auto& row : packet.rows)
        for (size_t c = 0; c < row.size(); ++c)
            if (packet.fields[c].type == FieldType::DateTime && row[c].isString())
                row[c] = nq::Variant::dateTime(*parseIsoDateTime(row[c].string()));
    sizeStringFields(packet);
    return packet;
}

std::unique_ptr<ClientDataSet> loadDataSource(std::string_view spec, Component* owner,
                                              std::string name)
{
    DataPacket packet;
    if (spec.starts_with("sqlite:")) {
        std::string_view rest = spec.substr(7);
        size_t q = rest.find("?query=");
        if (q == std::string_view::npos || q == 0)
            throw DatabaseError("Expected sqlite:PATH?query=SELECT ...");
        packet = readSqliteQuery(std::string(rest.substr(0, q)), rest.substr(q + 7));
    } else {
        packet = readCsv(readFile(std::string(spec)));
    }
    auto dataSet = std::make_unique<ClientDataSet>(owner, std::move(name));
    dataSet->loadPacket(packet);
    dataSet->open();
    return dataSet;
}

} // namespace platform
