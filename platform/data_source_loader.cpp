/*
 * Builds an open ClientDataSet from a CSV file or from a read-only SQLite query, both by way of a
 * DataPacket. CSV text is split into records and converted cell by cell from UTF-8 to GBK, and
 * each column gets the narrowest type all its cells read as. SQLite columns take the result's
 * types, and text columns holding only dates become date-times. String fields are sized to their
 * widest value, and the packet is moved into a new dataset, which is then opened.
 */
#include "platform/data_source_loader.h"

#include "engine/core/gbk_text.h"
#include "platform/gbk_codec.h"
#include "platform/sql_database.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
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
    // A quote opens a quoted field only as the field's first character; elsewhere it is kept as
    // text, and text after a closing quote joins the same field.
    bool fieldStarted = false;
    auto endField = [&] {
        record.push_back(std::move(field));
        field.clear();
        fieldStarted = false;
    };
    auto endRecord = [&] {
        endField();
        // A record holding one empty field is a blank line and is dropped, so a line of just ""
        // also yields nothing.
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
            // A lone CR also ends a record, and CR LF counts as one break rather than a blank line
            // between two.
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
    // Ends a last record that has no line break after it; after a final break everything is empty
    // and nothing is added.
    if (fieldStarted || !field.empty() || !record.empty())
        endRecord();
    return records;
}

// A number as a cell writes it, in the plain form the conversions read: no sign "+",
// no group separators.
struct NumberText {
    std::string plain;
    bool integral = false; // no fraction and no exponent
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The cell read as a number, when the number keeps everything the text says: optional
// sign, digits (grouped in threes by commas, or not grouped), an optional fraction and
// an optional exponent. Codes with leading zeros ("007") and figures of more than 15
// significant digits (ID numbers) are no numbers: a double would print them otherwise.
std::optional<NumberText> readNumber(std::string_view s)
{
    NumberText number;
    size_t i = 0;
    // A leading "+" is accepted but not copied, so "+5" reads as plain "5".
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            number.plain += '-';
        ++i;
    }
    std::string whole;
    size_t group = 0; // digits since the last comma
    bool grouped = false;
    for (; i < s.size() && (isDigit(s[i]) || s[i] == ','); ++i) {
        if (s[i] == ',') {
            // The first group may have one to three digits and every later group exactly three.
            // "1,234,567" reads; "1234,567" fails at the comma and "12,34" fails below. A comma
            // with no digits before it also fails.
            if (whole.empty() || (grouped ? group != 3 : group > 3))
                return std::nullopt;
            grouped = true;
            group = 0;
        } else {
            whole += s[i];
            ++group;
        }
    }
    if (grouped && group != 3)
        return std::nullopt;
    // Rejects "007" but keeps "0" and "0.5".
    if (whole.size() > 1 && whole[0] == '0')
        return std::nullopt;
    std::string fraction;
    bool point = false;
    if (i < s.size() && s[i] == '.') {
        point = true;
        for (++i; i < s.size() && isDigit(s[i]); ++i)
            fraction += s[i];
    }
    // Either side of the point may be empty, as in ".5", but not both.
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    std::string exponent;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        exponent += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            exponent += s[i++];
        const size_t digits = i;
        for (; i < s.size() && isDigit(s[i]); ++i)
            exponent += s[i];
        if (i == digits)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;

    // Trailing fraction zeros and leading zeros are not significant, while trailing zeros of the
    // whole part are. "0.000120" gives "12", two digits. For an all-zero fraction,
    // find_last_not_of returns npos and npos + 1 wraps to 0, so the fraction adds nothing.
    std::string significant = whole + fraction.substr(0, fraction.find_last_not_of('0') + 1);
    significant.erase(0, significant.find_first_not_of('0'));
    if (significant.size() > 15)
        return std::nullopt;
    number.plain += whole;
    if (point)
        number.plain += '.' + fraction;
    number.plain += exponent;
    number.integral = !point && exponent.empty();
    return number;
}

std::optional<int> parseInteger(std::string_view s)
{
    std::optional<NumberText> number = readNumber(s);
    if (!number || !number->integral)
        return std::nullopt;
    const std::string& plain = number->plain;
    int v = 0;
    // A text that readNumber accepts but an int cannot hold, such as "3000000000", fails here, so
    // its column becomes Float instead.
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    if (ec != std::errc() || end != plain.data() + plain.size())
        return std::nullopt;
    return v;
}

std::optional<double> parseFloat(std::string_view s)
{
    std::optional<NumberText> number = readNumber(s);
    if (!number)
        return std::nullopt;
    const std::string& plain = number->plain;
    double v = 0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    if (ec != std::errc() || end != plain.data() + plain.size())
        return std::nullopt;
    return v;
}

// The narrowest type every non-empty text of the column reads as.
FieldType inferType(const std::vector<std::vector<std::string>>& records, size_t column)
{
    bool integer = true, number = true, date = true, any = false;
    // Row 0 is the header and is skipped. Empty cells do not vote, and a column with no non-empty
    // cell is String.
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
    // Integer is tried before Float because every integer text also reads as a float.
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
        // The width is at least 1 even when no value is a string. It counts bytes of the stored
        // string, so for CSV it counts GBK bytes.
        size_t width = 1;
        for (const auto& row : packet.rows)
            if (row[c].isString())
                width = std::max(width, row[c].string().size());
        packet.fields[c].size = int(width);
    }
}

// Messages name the file as given; `path` is UTF-8, messages GBK.
std::string readFile(const std::string& path)
{
    std::error_code error;
    // The error_code form reports failure through error and returns false instead of throwing, so
    // a missing path goes on to the open and is reported there.
    if (std::filesystem::is_directory(path, error))
        throw DatabaseError(utf8ToGbk("Cannot open " + path + ": it is a folder"));
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw DatabaseError(utf8ToGbk("Cannot open " + path + ": " + std::strerror(errno)));
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        throw DatabaseError(utf8ToGbk("Cannot read " + path));
    return content.str();
}

} // namespace

DataPacket readCsv(std::string_view utf8Text, std::vector<UnconvertibleText>* lost)
{
    // A leading UTF-8 byte-order mark is skipped so that it does not become part of the first
    // column's name.
    if (utf8Text.starts_with("\xEF\xBB\xBF"))
        utf8Text.remove_prefix(3);
    auto records = splitCsv(utf8Text);
    if (records.empty())
        throw DatabaseError("CSV: the header row is missing");
    size_t columns = records[0].size();
    // Row numbers in the message count the header as row 1, so the first data row is row 2.
    for (size_t r = 1; r < records.size(); ++r)
        if (records[r].size() != columns)
            throw DatabaseError("CSV: row " + std::to_string(r + 1) + " has " +
                                std::to_string(records[r].size()) + " fields, the header " +
                                std::to_string(columns));
    // Copied before the loop below rewrites every cell, the header included, to GBK, so lost
    // entries can name the column in UTF-8.
    const std::vector<std::string> utf8Names = records[0];
    for (size_t r = 0; r < records.size(); ++r) {
        for (size_t c = 0; c < columns; ++c) {
            std::string& cell = records[r][c];
            int replaced = 0;
            std::string gbk = utf8ToGbk(cell, replaced);
            if (replaced && lost)
                lost->push_back({int(r + 1), int(c + 1), utf8Names[c], cell});
            cell = std::move(gbk);
        }
    }

    DataPacket packet;
    for (size_t c = 0; c < columns; ++c) {
        if (records[0][c].empty())
            throw DatabaseError("CSV: column " + std::to_string(c + 1) + " has no name");
        for (size_t d = 0; d < c; ++d)
            if (nq::sameText(records[0][d], records[0][c]))
                throw DatabaseError("CSV: column name " + records[0][c] + " appears twice");
        packet.fields.push_back(FieldDef{records[0][c], inferType(records, c)});
    }
    // Each record goes once its row is made: a large file is not held twice.
    packet.rows.reserve(records.size() - 1);
    for (size_t r = 1; r < records.size(); ++r) {
        std::vector<nq::Variant> row;
        row.reserve(columns);
        for (size_t c = 0; c < columns; ++c)
            row.push_back(readCell(records[r][c], packet.fields[c].type));
        packet.rows.push_back(std::move(row));
        // Swapping with an empty vector releases the record's storage, which clear() would keep.
        std::vector<std::string>().swap(records[r]);
    }
    sizeStringFields(packet);
    return packet;
}

DataPacket readSqliteQuery(const std::string& path, std::string_view query,
                           std::vector<UnconvertibleText>* lost)
{
    SqlResult result;
    try {
        // A query error is rethrown with "sqlite:" and the path, in GBK, ahead of the original
        // message.
        result = querySqliteReadOnly(path, query);
    } catch (const DatabaseError& e) {
        throw DatabaseError(utf8ToGbk("sqlite:" + path) + ": " + e.what());
    }
    if (lost) {
        for (const SqlResult::LostText& text : result.lostTexts)
            lost->push_back({int(text.row + 1), int(text.column + 1),
                             gbkToUtf8(result.columns[text.column]), text.utf8});
    }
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
            // Null and other non-string values do not vote, so a Text column with no string value
            // at all also becomes DateTime.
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
                                              std::string name,
                                              std::vector<UnconvertibleText>* lost)
{
    DataPacket packet;
    if (spec.starts_with("sqlite:")) {
        std::string_view rest = spec.substr(7);
        // "sqlite:data.db?query=SELECT * FROM t" gives path "data.db" and query "SELECT * FROM t".
        // An empty path before "?query=" is rejected, and a spec without the prefix is a CSV path.
        size_t q = rest.find("?query=");
        if (q == std::string_view::npos || q == 0)
            throw DatabaseError("Expected sqlite:PATH?query=SELECT ...");
        packet = readSqliteQuery(std::string(rest.substr(0, q)), rest.substr(q + 7), lost);
    } else {
        const std::string path(spec);
        const std::string text = readFile(path);
        try {
            packet = readCsv(text, lost);
        } catch (const DatabaseError& e) {
            throw DatabaseError(utf8ToGbk(path) + ": " + e.what());
        }
    }
    // The new dataset has no fields of its own, so loadPacket gives it the packet's fields. With
    // no provider set, open() shows the loaded rows.
    auto dataSet = std::make_unique<ClientDataSet>(owner, std::move(name));
    dataSet->loadPacket(std::move(packet));
    dataSet->open();
    return dataSet;
}

} // namespace platform
