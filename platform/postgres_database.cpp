#include "engine/core/string_table.h"
#include "platform/db_dataset.h"
#include "platform/gbk_codec.h"
#include "platform/server_wait.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/sql_database.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <limits>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

// "N 秒内没有应答"
std::string noAnswerWithin(std::chrono::seconds limit)
{
    return std::to_string(limit.count()) + " " + nq::text(nq::TextId::NoAnswerWithin);
}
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

using Clock = std::chrono::steady_clock;

// How long a cancel request may take. The request is a connection of its own that waits
// for the server to close it; a server that stopped answering never does.
constexpr std::chrono::seconds kCancelGrace{2};

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using ResultHandle = std::unique_ptr<PGresult, ResultDeleter>;

struct ConnectionDeleter {
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
using ConnectionHandle = std::unique_ptr<PGconn, ConnectionDeleter>;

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

std::chrono::seconds timeoutSetting(const char* key, std::chrono::seconds fallback)
{
    const int seconds = settings().readInt(kServerTimeoutSection, key, 0);
    return seconds > 0 ? std::chrono::seconds(seconds) : fallback;
}

// Asks the server to stop the statement it works on. PQcancel waits without limit for
// the server to close the request's connection, so it runs in a child process that is
// killed when the grace time is over: a stalled server cannot hold the caller. PQcancel
// is safe where only async-signal-safe calls are allowed, as in a child of a process
// with threads.
void cancelStatement(PGconn* conn)
{
    PGcancel* cancel = PQgetCancel(conn);
    if (!cancel)
        return;
    const pid_t child = ::fork();
    if (child == 0) {
        char error[256];
        ::_exit(PQcancel(cancel, error, sizeof error) ? 0 : 1);
    }
    if (child > 0) {
        const Clock::time_point deadline = Clock::now() + kCancelGrace;
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(child, &status, WNOHANG);
            if (done == child || (done < 0 && errno != EINTR))
                break; // ended (or reaped already where children are not waited for)
            if (Clock::now() >= deadline) {
                ::kill(child, SIGKILL);
                while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
                }
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    PQfreeCancel(cancel);
}

class PostgresDatabase : public SqlDatabase {
public:
    PostgresDatabase(const std::string& host, const ServerTimeouts& timeouts);

    SqlResult query(std::string_view sql, const std::vector<nq::Variant>& params) override;
    void executeScript(std::string_view sql) override;

private:
    // Why a wait on the server ended without an answer.
    enum class WaitEnd { TimedOut, Stopped };
    struct WaitEnded {
        WaitEnd why;
    };

    // Waits until the server's socket is ready for `events`, until `deadline`; throws
    // WaitEnded when the deadline passes or the wait check asks to stop.
    void waitForSocket(short events, Clock::time_point deadline);
    // Sends what `send` queues and collects every result of it.
    template <typename Send> std::vector<ResultHandle> run(Send send);

    std::string host_;
    ServerTimeouts timeouts_;
    ConnectionHandle conn_;
};

PostgresDatabase::PostgresDatabase(const std::string& host, const ServerTimeouts& timeouts)
    : host_(host), timeouts_(timeouts)
{
    const auto failed = [this](const std::string& why) {
        conn_.reset();
        return DatabaseError(nq::text(nq::TextId::ServerCannotConnect) + " " + host_ + ": " + why);
    };
    // Only the host is ours; everything else comes from the client environment and
    // the password file, so no credentials pass through this program.
    const char* database = std::getenv("PGDATABASE");
    const char* keywords[] = {"host", "dbname", "client_encoding", nullptr};
    const char* values[] = {host.c_str(), database && *database ? database : "velmo", "UTF8",
                            nullptr};
    // Connecting step by step keeps the wait in our hands: bounded by the connect
    // timeout, and open to the wait check.
    conn_.reset(PQconnectStartParams(keywords, values, 0));
    if (!conn_)
        throw failed("out of memory");
    const Clock::time_point deadline = Clock::now() + timeouts_.connect;
    PostgresPollingStatusType step = PGRES_POLLING_WRITING;
    while (step != PGRES_POLLING_OK) {
        if (step == PGRES_POLLING_FAILED || PQstatus(conn_.get()) == CONNECTION_BAD)
            throw failed(trimmedMessage(PQerrorMessage(conn_.get())));
        try {
            waitForSocket(step == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline);
        } catch (const WaitEnded& end) {
            throw failed(end.why == WaitEnd::TimedOut ? noAnswerWithin(timeouts_.connect)
                                                      : nq::text(nq::TextId::Cancelled));
        }
        step = PQconnectPoll(conn_.get());
    }
    // Sending never blocks either: a server that stops reading is waited for like one
    // that stops answering.
    PQsetnonblocking(conn_.get(), 1);
}

void PostgresDatabase::waitForSocket(short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            throw WaitEnded{WaitEnd::TimedOut};
        pollfd socket{PQsocket(conn_.get()), events, 0};
        if (socket.fd < 0)
            throw DatabaseError(nq::text(nq::TextId::DatabaseServer) + " " + host_ + " " +
                                nq::text(nq::TextId::ConnectionLost) + ": " +
                                trimmedMessage(PQerrorMessage(conn_.get())));
        const int ready = ::poll(&socket, 1, int(std::min(left, kServerWaitInterval).count()));
        if (ready > 0)
            return; // ready, or closed: libpq reads what happened
        if (ready < 0 && errno != EINTR)
            throw DatabaseError("Cannot wait for the database server on " + host_ + ": " +
                                std::strerror(errno));
        if (serverWaitStopped())
            throw WaitEnded{WaitEnd::Stopped};
    }
}

template <typename Send> std::vector<ResultHandle> PostgresDatabase::run(Send send)
{
    if (!conn_)
        throw DatabaseError(nq::text(nq::TextId::DatabaseServer) + " " + host_ + " " +
                            nq::text(nq::TextId::ConnectionClosed));
    PGconn* conn = conn_.get();
    const auto lost = [&] {
        return DatabaseError(nq::text(nq::TextId::DatabaseServer) + " " + host_ + " " +
                             nq::text(nq::TextId::ConnectionLost) + ": " +
                             trimmedMessage(PQerrorMessage(conn)));
    };
    const Clock::time_point deadline = Clock::now() + timeouts_.statement;
    if (!send(conn))
        throw lost();
    std::vector<ResultHandle> results;
    try {
        for (int flushed; (flushed = PQflush(conn)) != 0;) {
            if (flushed < 0)
                throw lost();
            waitForSocket(POLLIN | POLLOUT, deadline);
            if (!PQconsumeInput(conn))
                throw lost();
        }
        for (;;) {
            while (PQisBusy(conn)) {
                waitForSocket(POLLIN, deadline);
                if (!PQconsumeInput(conn))
                    throw lost();
            }
            ResultHandle result(PQgetResult(conn));
            if (!result)
                break;
            results.push_back(std::move(result));
        }
    } catch (const WaitEnded& end) {
        // The statement may still run on the server: ask it to stop, and give up the
        // connection, whose state is no longer known.
        cancelStatement(conn);
        conn_.reset();
        if (end.why == WaitEnd::Stopped)
            throw DatabaseError(nq::text(nq::TextId::ServerWaitCancelled) + " " + host_);
        throw DatabaseError(nq::text(nq::TextId::DatabaseServer) + " " + host_ + " " +
                            noAnswerWithin(timeouts_.statement));
    }
    return results;
}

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

    const std::string statement(sql);
    std::vector<ResultHandle> results = run([&](PGconn* conn) {
        return PQsendQueryParams(conn, statement.c_str(), int(params.size()), nullptr,
                                 values.data(), nullptr, nullptr, 0);
    });
    if (results.empty())
        throw DatabaseError("The query failed: no result from the database server on " + host_);
    for (const ResultHandle& r : results) {
        const ExecStatusType status = PQresultStatus(r.get());
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            throw DatabaseError("The query failed: " +
                                trimmedMessage(PQresultErrorMessage(r.get())));
    }
    const PGresult* r = results.back().get();

    SqlResult result;
    int columns = PQnfields(r);
    for (int c = 0; c < columns; ++c) {
        result.columns.push_back(utf8ToGbk(PQfname(r, c)));
        result.types.push_back(columnType(PQftype(r, c)));
    }
    for (int row = 0, rows = PQntuples(r); row < rows; ++row) {
        std::vector<nq::Variant> values;
        values.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(r, row, c)) {
                values.push_back(nq::Variant::null());
                continue;
            }
            values.push_back(
                readValue(PQgetvalue(r, row, c), PQgetlength(r, row, c), PQftype(r, c)));
        }
        result.rows.push_back(std::move(values));
    }
    return result;
}

void PostgresDatabase::executeScript(std::string_view sql)
{
    const std::string text(sql);
    // One result per statement; the first that failed ended the script.
    for (const ResultHandle& r :
         run([&](PGconn* conn) { return PQsendQuery(conn, text.c_str()); })) {
        const ExecStatusType status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw DatabaseError("The script failed: " +
                                trimmedMessage(PQresultErrorMessage(r.get())));
    }
}

} // namespace

ServerTimeouts serverTimeouts()
{
    const ServerTimeouts defaults;
    return {timeoutSetting("ConnectTimeout", defaults.connect),
            timeoutSetting("StatementTimeout", defaults.statement)};
}

std::unique_ptr<SqlDatabase> openPostgresDatabase(const std::string& host)
{
    return std::make_unique<PostgresDatabase>(host, serverTimeouts());
}

} // namespace platform
