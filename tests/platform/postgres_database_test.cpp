/*
 * Tests how the PostgreSQL connection waits. The timeouts come from the settings installed for the
 * test, or their defaults. A server that never answers ends the connect or the statement after the
 * timeout with a message naming the host, and ServerWaitScope's check can end either wait early.
 * StalledServer listens on a loopback port; each test points PGPORT at that port and restores the
 * caller's settings and PGPORT afterwards.
 */
#include "platform/db_dataset.h"
#include "platform/gbk_codec.h"
#include "platform/server_wait.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/sql_database.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

// A database server on the loopback that stops answering. It takes one connection and,
// when asked to, gets through the start-up of the PostgreSQL protocol (no encryption,
// no password); after that it reads nothing and says nothing. Further connections (a
// cancel request) wait in its queue unanswered.
class StalledServer {
public:
    // Binds port 0 on the loopback, so the system picks a free port, and getsockname reads back
    // which.
    explicit StalledServer(bool answersStartup)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("no loopback socket for the stalled server");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, answersStartup] { serve(answersStartup); });
    }
    // stop_ makes the serving thread's polling loop return within one 50 ms poll, so join does not
    // hang. The accepted client socket stays open until then, so the client sees silence rather
    // than a closed connection.
    ~StalledServer()
    {
        stop_ = true;
        thread_.join();
        if (client_ >= 0)
            ::close(client_);
        ::close(listener_);
    }

    int port() const { return port_; }

private:
    // Waits for `fd` to be readable, giving up when the server stops.
    bool readable(int fd)
    {
        // Polls in 50 ms steps so that a stop request is noticed even if fd never becomes
        // readable.
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0)
                return true;
        }
        return false;
    }
    bool readAll(void* buffer, size_t size)
    {
        auto* at = static_cast<char*>(buffer);
        while (size > 0) {
            if (!readable(client_))
                return false;
            const ssize_t n = ::read(client_, at, size);
            if (n <= 0)
                return false;
            at += n;
            size -= size_t(n);
        }
        return true;
    }
    void send(const std::string& bytes) { (void)!::write(client_, bytes.data(), bytes.size()); }

    void serve(bool answersStartup)
    {
        // Without answersStartup it accepts and returns at once: the client is connected but never
        // hears the start-up reply.
        if (!readable(listener_) || (client_ = ::accept(listener_, nullptr, nullptr)) < 0 ||
            !answersStartup)
            return;
        for (;;) {
            uint32_t head[2];
            if (!readAll(head, sizeof head))
                return;
            // The first word is the message length including itself, so the body is that length
            // minus the 8 bytes already read. The second word selects encryption request or
            // start-up.
            std::string rest(ntohl(head[0]) - sizeof head, '\0');
            if (!readAll(rest.data(), rest.size()))
                return;
            const uint32_t code = ntohl(head[1]);
            if (code == 80877103 || code == 80877104) { // encryption requests: refused
                send("N");
                continue;
            }
            using namespace std::string_literals;
            send("R\0\0\0\x08\0\0\0\0"s             // authenticated
                 "K\0\0\0\x0C\0\0\0\x01\0\0\0\x02"s // key for cancelling
                 "Z\0\0\0\x05I"s);                  // ready for a statement
            return;
        }
    }

    int listener_ = -1;
    int client_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class PostgresWaits : public ::testing::Test {
protected:
    void SetUp() override
    {
        // installServices returns the services it replaces; they are put back in TearDown, as is
        // PGPORT.
        previous_ = installServices({nullptr, &settings, nullptr});
        if (const char* port = std::getenv("PGPORT"))
            previousPort_ = port;
    }
    void TearDown() override
    {
        installServices(previous_);
        if (previousPort_.empty())
            ::unsetenv("PGPORT");
        else
            ::setenv("PGPORT", previousPort_.c_str(), 1);
    }

    void setTimeouts(int connect, int statement)
    {
        settings.writeInt(kServerTimeoutSection, "ConnectTimeout", connect);
        settings.writeInt(kServerTimeoutSection, "StatementTimeout", statement);
    }
    void useServer(const StalledServer& server)
    {
        ::setenv("PGPORT", std::to_string(server.port()).c_str(), 1);
    }

    // The message of the error the call raised (empty: none).
    template <typename Call> static std::string errorOf(Call call)
    {
        // Only DatabaseError is caught; its GBK message is converted to UTF-8 to compare with the
        // expected texts.
        try {
            call();
        } catch (const DatabaseError& error) {
            return gbkToUtf8(error.what());
        }
        return {};
    }

    MemorySettings settings;
    Services previous_;
    std::string previousPort_;
};

} // namespace

TEST_F(PostgresWaits, TimeoutsComeFromTheSettingsOrTheirDefaults)
{
    struct Case {
        const char* connect; // nullptr: not set
        const char* statement;
        int connectSeconds;
        int statementSeconds;
    };
    // Only whole positive numbers are taken: "0", "-5", "abc", "" and "1.5" fall back to 10
    // seconds for connecting and 60 for statements, while "99999" is kept as given.
    const Case cases[] = {
        {nullptr, nullptr, 10, 60}, {"3", "7", 3, 7},      {"0", "-5", 10, 60},
        {"abc", "", 10, 60},        {"2", nullptr, 2, 60}, {"1.5", "99999", 10, 99999},
    };
    for (const Case& c : cases) {
        // Both keys are removed first so that no case inherits a value from the one before.
        settings.remove(kServerTimeoutSection, "ConnectTimeout");
        settings.remove(kServerTimeoutSection, "StatementTimeout");
        if (c.connect)
            settings.write(kServerTimeoutSection, "ConnectTimeout", c.connect);
        if (c.statement)
            settings.write(kServerTimeoutSection, "StatementTimeout", c.statement);
        const ServerTimeouts t = serverTimeouts();
        EXPECT_EQ(t.connect.count(), c.connectSeconds) << (c.connect ? c.connect : "unset");
        EXPECT_EQ(t.statement.count(), c.statementSeconds) << (c.statement ? c.statement : "unset");
    }
}

// The server accepts but never answers the start-up, so the 1-second connect timeout ends the
// wait.
TEST_F(PostgresWaits, ServerThatNeverAnswersTheConnectionTimesOut)
{
    StalledServer server(false);
    useServer(server);
    setTimeouts(1, 60);
    EXPECT_EQ(errorOf([] { openPostgresDatabase("127.0.0.1"); }),
              "无法连接数据库服务器 127.0.0.1: 1 秒内没有应答");
}

TEST_F(PostgresWaits, StatementThatIsNeverAnsweredTimesOutAndGivesUpTheConnection)
{
    StalledServer server(true);
    useServer(server);
    setTimeouts(10, 1);
    // Connecting succeeds with the 10-second timeout, since the server answers the start-up; only
    // the statement then goes unanswered.
    std::unique_ptr<SqlDatabase> db = openPostgresDatabase("127.0.0.1");
    EXPECT_EQ(errorOf([&] { db->query("SELECT 1", {nq::Variant(1)}); }),
              "数据库服务器 127.0.0.1 1 秒内没有应答");
    // After the timeout the connection is given up, so the next call fails at once with a
    // different message instead of waiting again.
    EXPECT_EQ(errorOf([&] { db->executeScript("SELECT 1; SELECT 2"); }),
              "数据库服务器 127.0.0.1 的连接已因没有应答而关闭");
}

TEST_F(PostgresWaits, WaitCheckEndsConnectingAndStatements)
{
    // Long timeouts: only the check can end these waits early.
    setTimeouts(30, 30);
    bool armed = false;
    int asked = 0;
    // The check returns true only on its third call while armed. asked == 3 then shows that the
    // wait kept asking until told to stop, and asked no more after that.
    ServerWaitScope scope([&] { return armed && ++asked == 3; });
    {
        StalledServer server(false);
        useServer(server);
        armed = true;
        EXPECT_EQ(errorOf([] { openPostgresDatabase("127.0.0.1"); }),
                  "无法连接数据库服务器 127.0.0.1: 已取消");
        EXPECT_EQ(asked, 3);
    }
    armed = false;
    asked = 0;
    // armed is false while connecting here, so the check cannot cancel the connection, only the
    // statement that follows.
    StalledServer server(true);
    useServer(server);
    std::unique_ptr<SqlDatabase> db = openPostgresDatabase("127.0.0.1");
    armed = true;
    EXPECT_EQ(errorOf([&] { db->query("SELECT 1"); }), "已取消等待数据库服务器 127.0.0.1");
    EXPECT_EQ(asked, 3);
}
