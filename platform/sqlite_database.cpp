/*
 * Implements SqlDatabase on the SQLite C library. A connection opens its file in the constructor
 * and closes it in the destructor. query and queryReadOnly each prepare exactly one statement,
 * held by the Statement guard; bind and run then convert between Variants in GBK and SQLite values
 * in UTF-8. executeScript hands a whole script to sqlite3_exec. queryReadOnly is reached only
 * through querySqliteReadOnly, on a fresh read-only connection, and it also narrows that
 * connection and installs an authorizer before preparing.
 */
#include "platform/db_dataset.h"
#include "platform/gbk_codec.h"
#include "platform/sql_database.h"

#include <limits>
#include <sqlite3.h>

namespace platform {
namespace {

class SqliteDatabase : public SqlDatabase {
public:
    SqliteDatabase(const std::string& path, bool writable, bool create)
    {
        int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
        // CREATE is added only to a writable open, so create without writable still fails on a
        // missing file.
        if (writable && create)
            flags |= SQLITE_OPEN_CREATE;
        // sqlite3_open_v2 can leave a handle even when it fails; that handle carries the message
        // and must still be closed. A null handle means SQLite could not allocate one.
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw DatabaseError(utf8ToGbk("Cannot open database " + path + ": " + message));
        }
    }
    ~SqliteDatabase() override { sqlite3_close(db_); }

    SqlResult query(std::string_view sql, const std::vector<nq::Variant>& params) override;
    void executeScript(std::string_view sql) override;
    SqlResult queryReadOnly(std::string_view sql);

private:
    SqlResult run(sqlite3_stmt* stmt);
    // Reads the connection's latest error, so it must be called straight after the SQLite call
    // that failed.
    [[noreturn]] void fail(const char* what) const
    {
        throw DatabaseError(std::string(what) + ": " + utf8ToGbk(sqlite3_errmsg(db_)));
    }
    void bind(sqlite3_stmt* stmt, const std::vector<nq::Variant>& params) const;

    sqlite3* db_ = nullptr;
};

// Finalizes the prepared statement on every exit, including the throws from bind and run;
// finalizing a null statement does nothing.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

void SqliteDatabase::bind(sqlite3_stmt* stmt, const std::vector<nq::Variant>& params) const
{
    int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != int(params.size()))
        throw DatabaseError("The statement takes " + std::to_string(expected) + " parameters, " +
                            std::to_string(params.size()) + " given");
    // Parameters are looked up by name because SQLite numbers $N parameters by their first
    // appearance. In "... $2 ... $1", the name $1 has index 2, and params[0] still goes there.
    for (size_t i = 0; i < params.size(); ++i) {
        std::string name = "$" + std::to_string(i + 1);
        int index = sqlite3_bind_parameter_index(stmt, name.c_str());
        // The count already matches here, so this catches gaps: text using $1 and $3 with two
        // values has no $2.
        if (index == 0)
            throw DatabaseError("The statement has no parameter " + name);
        const nq::Variant& v = params[i];
        int rc = SQLITE_OK;
        switch (v.kind()) {
        case nq::VariantKind::Empty:
        case nq::VariantKind::Null:
            rc = sqlite3_bind_null(stmt, index);
            break;
        case nq::VariantKind::Integer:
            rc = sqlite3_bind_int(stmt, index, v.integer());
            break;
        case nq::VariantKind::Boolean:
            rc = sqlite3_bind_int(stmt, index, v.boolean() ? 1 : 0);
            break;
        case nq::VariantKind::Float:
        case nq::VariantKind::Currency:
            rc = sqlite3_bind_double(stmt, index, v.toFloat());
            break;
        case nq::VariantKind::DateTime:
        case nq::VariantKind::String: {
            // Date-times go as their text form in UTF-8. SQLITE_TRANSIENT makes SQLite copy the
            // bytes, since text ends with this case.
            std::string text = gbkToUtf8(v.toText());
            rc = sqlite3_bind_text(stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            fail("Cannot bind a parameter");
    }
}

SqlResult SqliteDatabase::query(std::string_view sql, const std::vector<nq::Variant>& params)
{
    Statement s;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), int(sql.size()), &s.stmt, &tail) != SQLITE_OK)
        fail("Cannot prepare the query");
    // A text holding only blanks or comments prepares with SQLITE_OK to a null statement.
    if (!s.stmt)
        throw DatabaseError("The query is empty");
    // Only blanks and semicolons may follow the first statement. "SELECT 1; SELECT 2" is refused
    // before anything has been stepped.
    for (const char* p = tail; p && p < sql.data() + sql.size(); ++p)
        if (*p != ' ' && *p != '\n' && *p != '\r' && *p != '\t' && *p != ';')
            throw DatabaseError("A query must be a single statement");
    bind(s.stmt, params);
    return run(s.stmt);
}

// Statements of a query from outside may read and compute, nothing else: no writing,
// attaching, pragmas or transactions. Statements without a code of their own here
// (VACUUM) are caught by sqlite3_stmt_readonly.
bool allowedWhileReading(int action, const char* function)
{
    // SQLITE_READ is asked for each column read, SQLITE_SELECT for each SELECT, and
    // SQLITE_RECURSIVE lets WITH RECURSIVE through.
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return true;
    case SQLITE_FUNCTION:
        // These two reach into the process itself.
        return sqlite3_stricmp(function, "load_extension") != 0 &&
               sqlite3_stricmp(function, "fts3_tokenizer") != 0;
    default:
        return false;
    }
}

// Records any denial in the flag it is given, so queryReadOnly can tell a refused statement from
// one that fails to prepare for another reason; SQLite turns SQLITE_DENY into a prepare error.
int onlyReading(void* denied, int action, const char*, const char* function, const char*,
                const char*)
{
    const int answer = allowedWhileReading(action, function) ? SQLITE_OK : SQLITE_DENY;
    if (answer == SQLITE_DENY)
        *static_cast<bool*>(denied) = true;
    return answer;
}

SqlResult SqliteDatabase::queryReadOnly(std::string_view sql)
{
    // Defensive mode and switching off extension loading, the FTS3 tokenizer and the trusted
    // schema narrow what the statement and the file's own schema can reach, beyond what the
    // authorizer decides.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    bool denied = false;
    sqlite3_set_authorizer(db_, onlyReading, &denied);
    const std::string refused =
        "The query may only be a single SELECT or WITH statement that reads";
    // SQLite's own parser splits the text; only blanks, comments and empty statements
    // may follow the one statement.
    Statement s;
    const char* const end = sql.data() + sql.size();
    const char* rest = sql.data();
    // Each pass prepares the next statement from the rest of the text. For "SELECT 1; -- note",
    // the first pass holds SELECT 1; the second finds only the comment, gets a null statement and
    // a tail at the end, and the loop stops.
    while (rest < end) {
        sqlite3_stmt* next = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db_, rest, int(end - rest), &next, &tail);
        // A prepare error after one statement is already held is reported as a second statement,
        // whether it comes from a syntax error or a denial.
        if (rc != SQLITE_OK && s.stmt)
            throw DatabaseError(refused + ": there is more than one statement");
        if (rc != SQLITE_OK && denied)
            throw DatabaseError(refused);
        if (rc != SQLITE_OK)
            fail("Cannot prepare the query");
        // A second real statement is refused even when it would be allowed alone.
        if (next && s.stmt) {
            sqlite3_finalize(next);
            throw DatabaseError(refused + ": there is more than one statement");
        }
        if (next)
            s.stmt = next;
        // A tail that does not advance would loop forever, so it ends the scan.
        if (!tail || tail <= rest)
            break;
        rest = tail;
    }
    if (!s.stmt)
        throw DatabaseError("The query is empty");
    if (!sqlite3_stmt_readonly(s.stmt))
        throw DatabaseError(refused + ": it would write");
    // What has no result columns is no query, even where it changes nothing here.
    if (sqlite3_column_count(s.stmt) == 0)
        throw DatabaseError(refused + ": it gives no columns");
    return run(s.stmt);
}

SqlResult SqliteDatabase::run(sqlite3_stmt* stmt)
{
    SqlResult result;
    // Columns and types are filled before stepping, so a query with no rows still returns its
    // column names, each with type Unknown.
    int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c)
        result.columns.push_back(utf8ToGbk(sqlite3_column_name(stmt, c)));
    result.types.assign(size_t(columns), SqlColumnType::Unknown);

    for (;;) {
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail("The query failed");
        std::vector<nq::Variant> row;
        row.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            SqlColumnType& type = result.types[size_t(c)];
            // A column's type joins its non-null values. Integer then Float gives Float, Float
            // then Integer stays Float, and any other mix, such as Integer then Text, gives Text.
            auto widen = [&type](SqlColumnType t) {
                if (type == SqlColumnType::Unknown)
                    type = t;
                else if (type == SqlColumnType::Integer && t == SqlColumnType::Float)
                    type = t;
                else if (type != t &&
                         !(type == SqlColumnType::Float && t == SqlColumnType::Integer))
                    type = SqlColumnType::Text;
            };
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: {
                sqlite3_int64 v = sqlite3_column_int64(stmt, c);
                // Integers outside 32 bits become doubles and make the column Float, so 3000000000
                // arrives as 3.0e9.
                if (v >= std::numeric_limits<int32_t>::min() &&
                    v <= std::numeric_limits<int32_t>::max()) {
                    row.emplace_back(int(v));
                    widen(SqlColumnType::Integer);
                } else {
                    row.emplace_back(double(v));
                    widen(SqlColumnType::Float);
                }
                break;
            }
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(stmt, c));
                widen(SqlColumnType::Float);
                break;
            case SQLITE_TEXT: {
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                const std::string_view utf8(text, size_t(sqlite3_column_bytes(stmt, c)));
                int replaced = 0;
                // utf8ToGbk counts the characters it had to replace. For any such cell the UTF-8
                // original is kept under rows.size(), the index this row takes once it is pushed.
                row.emplace_back(utf8ToGbk(utf8, replaced));
                if (replaced)
                    result.lostTexts.push_back({result.rows.size(), size_t(c), std::string(utf8)});
                widen(SqlColumnType::Text);
                break;
            }
            case SQLITE_BLOB: {
                auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, c));
                int size = sqlite3_column_bytes(stmt, c);
                // A zero-length blob can come back as a null pointer, hence the empty source text.
                row.emplace_back(std::string(bytes ? bytes : "", size_t(size)));
                // A blob sets the column to Blob directly, over whatever earlier rows gave.
                type = SqlColumnType::Blob;
                break;
            }
            default:
                // SQLITE_NULL: the cell is null and leaves the column type as it was.
                row.push_back(nq::Variant::null());
                break;
            }
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

void SqliteDatabase::executeScript(std::string_view sql)
{
    // Copied into a std::string because sqlite3_exec needs a terminated text; it runs the
    // statements in turn and stops at the first error.
    std::string text(sql);
    char* error = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        // The message is allocated by SQLite and must be released with sqlite3_free.
        sqlite3_free(error);
        throw DatabaseError("The script failed: " + message);
    }
}

} // namespace

std::unique_ptr<SqlDatabase> openSqliteDatabase(const std::string& path, bool writable, bool create)
{
    return std::make_unique<SqliteDatabase>(path, writable, create);
}

SqlResult querySqliteReadOnly(const std::string& path, std::string_view query)
{
    // A fresh read-only connection for each call, so the narrowed settings and the authorizer set
    // by queryReadOnly end with it.
    SqliteDatabase db(path, false, false);
    return db.queryReadOnly(query);
}

} // namespace platform
