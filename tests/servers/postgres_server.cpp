/*
 * Starts and stops a private PostgreSQL server for tests by driving the installed initdb and
 * pg_ctl through the shell. start() finds the binaries and makes a temporary folder. It
 * initialises a cluster whose superuser password comes from a short-lived file, starts it on a
 * free loopback port, writes a password file, sets the client environment variables and creates
 * the requested database. When the process runs as root, the folder and commands are handed to
 * another account. The destructor stops the server only if it was started, then removes the
 * folder.
 */
#include "postgres_server.h"

#include "platform/sql_database.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace nqtest {
namespace {

// The newest installed server's bin folder, or empty.
std::string findServerBinaries()
{
    // Picks the greatest matching path in string order. A missing /usr/lib/postgresql sets `ec`
    // instead of throwing, and an empty string comes back.
    std::string best;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        fs::path bin = entry.path() / "bin";
        if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl") && bin.string() > best)
            best = bin.string();
    }
    return best;
}

int freePort()
{
    // Binding port 0 on loopback lets the system choose an unused port, which getsockname reads
    // back. The socket is closed before returning, so the server can bind the port itself.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("no free port");
    int port = ntohs(addr.sin_port);
    ::close(s);
    return port;
}

void run(const std::string& command)
{
    // Any nonzero status from the shell, including a failing command, throws with the command
    // text.
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

const char* const kPassword = "nq-test-secret";

} // namespace

std::unique_ptr<PostgresServer> PostgresServer::start(const std::string& database,
                                                      std::string& whyNot)
{
    std::string bin = findServerBinaries();
    if (bin.empty()) {
        whyNot = "PostgreSQL server binaries (initdb, pg_ctl) are not installed";
        return nullptr;
    }
    // The constructor is private, so the object is created here with new.
    std::unique_ptr<PostgresServer> server(new PostgresServer);
    server->bin_ = bin;
    // mkdtemp replaces the X's in place, so `folder` holds the real name afterwards.
    char folder[] = "/tmp/nq_pg_XXXXXX";
    if (!::mkdtemp(folder))
        throw std::runtime_error("mkdtemp failed");
    server->folder_ = folder;

    // The server refuses to run as root: then it runs as the postgres account.
    const passwd* owner = nullptr;
    // An effective uid of 0 means root. The postgres account is tried first and nobody second.
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam("postgres");
        if (!user)
            user = ::getpwnam("nobody");
        if (!user)
            throw std::runtime_error("no account to run the test database server as");
        // The folder is made owner-only and then given to that account, so the server can write
        // its data there.
        fs::permissions(folder, fs::perms::owner_all);
        if (::chown(folder, user->pw_uid, user->pw_gid) != 0)
            throw std::runtime_error("chown failed");
        server->runAs_ = std::string("runuser -u ") + user->pw_name + " -- ";
        owner = user;
    }

    // initdb reads the superuser's password from a file it can read; gone right after.
    const std::string dir = server->folder_;
    // The password file is given to the server's account too, so initdb can read it.
    std::ofstream(dir + "/pw") << kPassword << "\n";
    if (owner && ::chown((dir + "/pw").c_str(), owner->pw_uid, owner->pw_gid) != 0)
        throw std::runtime_error("chown failed");
    // Commands start in the folder: the server's account may not enter our working directory.
    const std::string here = "cd " + dir + " && ";
    // Creates the cluster with superuser velmo, SCRAM password authentication, UTF8 and no locale.
    // If this throws, running_ is still false, so the destructor only removes the folder and the
    // password file with it.
    run(here + server->runAs_ + bin + "/initdb -D " + dir +
        "/data -U velmo -A scram-sha-256 --pwfile=" + dir + "/pw -E UTF8 --no-locale >" + dir +
        "/initdb.log 2>&1");
    fs::remove(dir + "/pw");

    server->port_ = freePort();
    // -w waits until the server accepts connections. It listens on loopback only and puts its Unix
    // socket in the folder.
    run(here + server->runAs_ + bin + "/pg_ctl -D " + dir + "/data -l " + dir +
        "/server.log -w -o \"-p " + std::to_string(server->port_) +
        " -c listen_addresses=127.0.0.1 -k " + dir + "\" start >" + dir + "/pg_ctl.log 2>&1");
    // Set only after pg_ctl start succeeded, so the destructor never tries to stop a server that
    // did not start.
    server->running_ = true;

    // Credentials through the standard password file only.
    server->passFile_ = dir + "/pgpass";
    // Format host:port:database:user:password, where * matches any database.
    std::ofstream(server->passFile_)
        << "127.0.0.1:" << server->port_ << ":*:velmo:" << kPassword << "\n";
    // libpq ignores a password file that others can read, hence owner read and write only.
    fs::permissions(server->passFile_, fs::perms::owner_read | fs::perms::owner_write);
    ::setenv("PGPORT", std::to_string(server->port_).c_str(), 1);
    ::setenv("PGUSER", "velmo", 1);
    ::setenv("PGPASSFILE", server->passFile_.c_str(), 1);
    ::unsetenv("PGPASSWORD");
    ::setenv("PGDATABASE", "postgres", 1);
    // The new database is created over a connection to the postgres database; only then does
    // PGDATABASE point at it.
    platform::openPostgresDatabase("127.0.0.1")->executeScript("CREATE DATABASE " + database);
    ::setenv("PGDATABASE", database.c_str(), 1);
    return server;
}

PostgresServer::~PostgresServer()
{
    // Fast shutdown, waiting for it to finish; the result is not checked.
    if (running_)
        std::system(
            (runAs_ + bin_ + "/pg_ctl -D " + folder_ + "/data -m fast -w stop >/dev/null 2>&1")
                .c_str());
    std::error_code ec;
    // The error-code overload keeps the destructor from throwing.
    fs::remove_all(folder_, ec);
}

} // namespace nqtest
