#pragma once
// A connection to an SQL database: the embedded SQLite file or a PostgreSQL server.
// Statements take positional parameters written $1, $2, ... in both; values never
// become part of the SQL text. Texts cross this boundary as GBK on our side and UTF-8
// on the database's.

#include "engine/core/variant.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class SqlColumnType { Unknown, Integer, Float, Text, Boolean, DateTime, Blob };

struct SqlResult {
    std::vector<std::string> columns;
    // What the database declares for each column (SQLite: what the values were).
    std::vector<SqlColumnType> types;
    // Integers, floats, GBK texts, booleans, date-times; blobs as byte strings; nulls.
    std::vector<std::vector<nq::Variant>> rows;
    // Texts that GBK cannot hold, as the database has them (so far told by SQLite only):
    // the row and column index in `rows`, and the UTF-8 text.
    struct LostText {
        size_t row = 0;
        size_t column = 0;
        std::string utf8;
    };
    std::vector<LostText> lostTexts;
};

class SqlDatabase {
public:
    virtual ~SqlDatabase() = default;
    virtual SqlResult query(std::string_view sql, const std::vector<nq::Variant>& params = {}) = 0;
    // Several statements without parameters, as a schema or data file holds them.
    virtual void executeScript(std::string_view sql) = 0;
};

// Opens an SQLite database file; read-only unless asked otherwise. A missing file is
// an error even when writable, unless `create` is set.
std::unique_ptr<SqlDatabase> openSqliteDatabase(const std::string& path, bool writable = false,
                                                bool create = false);

// A query given from outside the program (a data source of a batch run) on an SQLite
// file opened read-only: a single SELECT or WITH statement that only reads. Anything
// else (writes, VACUUM INTO, ATTACH, pragmas, transactions, a second statement) is
// refused before it runs.
SqlResult querySqliteReadOnly(const std::string& path, std::string_view query);

// How long the database server on a named computer may keep us waiting. Kept in the
// settings store, section "RemoteConnection": "ConnectTimeout" (seconds, default 10)
// and "StatementTimeout" (seconds, default 60); a missing, unreadable or non-positive
// value takes the default.
struct ServerTimeouts {
    std::chrono::seconds connect{10};
    std::chrono::seconds statement{60};
};
inline constexpr const char* kServerTimeoutSection = "RemoteConnection";
ServerTimeouts serverTimeouts();

// Connects to PostgreSQL on `host`. Port, user, database and password come from the
// standard client environment (PGPORT, PGUSER, PGDATABASE, PGPASSFILE, ...) and the
// password file; the database defaults to "velmo" when PGDATABASE is not set.
// Connecting and every statement are bounded by serverTimeouts(), read here, and end
// early when the server wait check asks (platform/server_wait.h); either way the error
// names the server, and a statement left unanswered is cancelled on the server and its
// connection closed.
std::unique_ptr<SqlDatabase> openPostgresDatabase(const std::string& host);

// "yyyy-mm-dd", optionally followed by " hh:mm:ss" or "Thh:mm:ss" (with optional
// fractional seconds): the date-time as days since 1899-12-30.
std::optional<double> parseIsoDateTime(std::string_view text);

} // namespace platform
