#include "platform/db_dataset.h"
#include "platform/gbk_codec.h"
#include "platform/sql_database.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <limits>

namespace platform {
namespace {

// Type oids of the built-in types this layer reads.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

struct ResultHandle {
    PGresult* result;
    ~ResultHandle() { PQclear(result); }
};

std::string trimmedMessage(const char* message)
{
    std::string m = message ? message : "";
    while (!m.empty() && (m.back() == '\n' || m.back() == ' '))
        m.pop_back();
    return m;
}

std::string parameterText(const nq::Variant& v)
{
    switch (v.kind()) {
    case nq::VariantKind::Integer:
        return std::to_string(v.integer());
    case nq::VariantKind::Boolean:
        return v.boolean() ? "true" : "false";
    case nq::VariantKind::Float:
    case nq::VariantKind::Currency: {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", v.toFloat());
        return buffer;
    }
    default:
        return gbkToUtf8(v.toText());
    }
}

class PostgresDatabase : public SqlDatabase {
public:
    explicit PostgresDatabase(const std::string& host)
    {
        // Only the host is ours; everything else comes from the client environment and
        // the password file, so no credentials pass through this program.
        const char* database = std::getenv("PGDATABASE");
        const char* keywords[] = {"host", "dbname", "client_encoding", nullptr};
        const char* values[] = {host.c_str(), database && *database ? database : "velmo", "UTF8",
                                nullptr};
        conn_ = PQconnectdbParams(keywords, values, 0);
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            std::string message = conn_ ? trimmedMessage(PQerrorMessage(conn_)) : "out of memory";
            PQfinish(conn_);
            conn_ = nullptr;
            throw DatabaseError("Cannot connect to the database server on " + host + ": " +
                                message);
        }
    }
    ~PostgresDatabase() override { PQfinish(conn_); }

    SqlResult query(std::string_view sql, const std::vector<nq::Variant>& params) override;
    void executeScript(std::string_view sql) override;

private:
    PGconn* conn_ = nullptr;
};

SqlColumnType columnType(Oid type)
{
    switch (type) {
    case kBool:
        return SqlColumnType::Boolean;
    case kInt2:
    case kInt4:
        return SqlColumnType::Integer;
    case kInt8:
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return SqlColumnType::Float;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return SqlColumnType::DateTime;
    case kBytea:
        return SqlColumnType::Blob;
    default:
        return SqlColumnType::Text;
    }
}

nq::Variant readValue(const char* text, int length, Oid type)
{
    std::string_view s(text, size_t(length));
    switch (type) {
    case kBool:
        return nq::Variant(s == "t");
    case kInt2:
    case kInt4: {
        int v = 0;
        std::from_chars(s.data(), s.data() + s.size(), v);
        return nq::Variant(v);
    }
    case kInt8:
    case kFloat4:
    case kFloat8:
    case kNumeric: {
        double v = 0;
        std::from_chars(s.data(), s.data() + s.size(), v);
        return nq::Variant(v);
    }
    case kDate:
    case kTimestamp:
    case kTimestampTz: {
        // A time zone suffix ("+08") is not part of the wall-clock time we keep.
        std::string_view wallClock = s.substr(0, std::min(s.size(), s.find_first_of("+-Z", 19)));
        if (auto v = parseIsoDateTime(wallClock))
            return nq::Variant::dateTime(*v);
        throw DatabaseError("Unreadable date-time from the database: " + std::string(s));
    }
    case kBytea: {
        size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        if (!bytes)
            throw DatabaseError("Unreadable binary value from the database");
        std::string out(reinterpret_cast<char*>(bytes), size);
        PQfreemem(bytes);
        return nq::Variant(std::move(out));
    }
    default:
        return nq::Variant(utf8ToGbk(s));
    }
}

SqlResult PostgresDatabase::query(std::string_view sql, const std::vector<nq::Variant>& params)
{
    std::vector<std::string> texts;
    std::vector<const char*> values;
    for (const nq::Variant& p : params)
        texts.push_back(p.isNull() || p.isEmpty() ? std::string() : parameterText(p));
    for (size_t i = 0; i < params.size(); ++i)
        values.push_back(params[i].isNull() || params[i].isEmpty() ? nullptr : texts[i].c_str());

    std::string statement(sql);
    ResultHandle r{PQexecParams(conn_, statement.c_str(), int(params.size()), nullptr,
                                values.data(), nullptr, nullptr, 0)};
    ExecStatusType status = PQresultStatus(r.result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw DatabaseError("The query failed: " + trimmedMessage(PQresultErrorMessage(r.result)));

    SqlResult result;
    int columns = PQnfields(r.result);
    for (int c = 0; c < columns; ++c) {
        result.columns.push_back(utf8ToGbk(PQfname(r.result, c)));
        result.types.push_back(columnType(PQftype(r.result, c)));
    }
    for (int row = 0, rows = PQntuples(r.result); row < rows; ++row) {
        std::vector<nq::Variant> values;
        values.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(r.result, row, c)) {
                values.push_back(nq::Variant::null());
                continue;
            }
            values.push_back(readValue(PQgetvalue(r.result, row, c), PQgetlength(r.result, row, c),
                                       PQftype(r.result, c)));
        }
        result.rows.push_back(std::move(values));
    }
    return result;
}

void PostgresDatabase::executeScript(std::string_view sql)
{
    std::string text(sql);
    ResultHandle r{PQexec(conn_, text.c_str())};
    ExecStatusType status = PQresultStatus(r.result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw DatabaseError("The script failed: " + trimmedMessage(PQresultErrorMessage(r.result)));
}

} // namespace

std::unique_ptr<SqlDatabase> openPostgresDatabase(const std::string& host)
{
    return std::make_unique<PostgresDatabase>(host);
}

} // namespace platform
