#pragma once
// A throwaway PostgreSQL server for tests: initdb into a temporary folder, started on
// a free port of 127.0.0.1 with password authentication, stopped and removed at the
// end. The client environment (PGPORT, PGUSER, PGDATABASE, PGPASSFILE) is set so that
// libpq finds it the standard way.

#include <memory>
#include <string>

namespace nqtest {

class PostgresServer {
public:
    // Starts a server with one database `database` (schema and data not loaded);
    // nullptr with `whyNot` set when the PostgreSQL binaries are not installed.
    static std::unique_ptr<PostgresServer> start(const std::string& database, std::string& whyNot);
    ~PostgresServer();

    int port() const { return port_; }
    const std::string& folder() const { return folder_; }
    const std::string& passwordFile() const { return passFile_; }

private:
    PostgresServer() = default;
    std::string bin_;
    std::string folder_;
    std::string passFile_;
    std::string runAs_; // prefix that runs a command as the server's user (when we are root)
    int port_ = 0;
    bool running_ = false;
};

} // namespace nqtest
