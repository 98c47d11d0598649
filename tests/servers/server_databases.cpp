/*
 * Provides the server tests' databases through a gtest global environment registered during static
 * initialisation. Its SetUp builds an SQLite file from the repository's schema and demo SQL and
 * points VELMO_DATABASE at it. postgresComputer starts the PostgreSQL server on its first call and
 * loads the same SQL into it. It remembers the outcome of that single attempt (running, binaries
 * missing, or a start error) for every later call. TearDown stops the server and deletes the
 * SQLite folder.
 */
#include "server_databases.h"

#include "platform/sql_database.h"
#include "postgres_server.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace nqtest {
namespace {

class ServerDatabases : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The process id in the folder name keeps concurrently running test programs apart.
        folder_ =
            std::filesystem::temp_directory_path() / ("nq_servers_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::string path = (folder_ / "velmo.db").string();
        auto db = platform::openSqliteDatabase(path, true, true);
        db->executeScript(readSourceFile("servers/sql/schema.sql"));
        db->executeScript(readSourceFile("servers/sql/demo_data.sql"));
        ::setenv("VELMO_DATABASE", path.c_str(), 1);
    }
    void TearDown() override
    {
        // The server is stopped before the SQLite folder is removed.
        postgres.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    std::unique_ptr<PostgresServer> postgres;
    bool postgresTried = false;
    std::string whyNot;
    std::string startError;

private:
    std::filesystem::path folder_;
};

// gtest takes ownership of the environment and calls its SetUp before any test runs.
ServerDatabases* const databases =
    static_cast<ServerDatabases*>(::testing::AddGlobalTestEnvironment(new ServerDatabases));

} // namespace

std::string readSourceFile(const std::string& relativePath)
{
    // Paths are relative to NQ_SOURCE_DIR; binary mode keeps the SQL bytes as they are.
    std::ifstream in(std::string(NQ_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + relativePath);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string postgresComputer(std::string& whyNot)
{
    // Only the first call tries to start the server; later calls reuse the result, whatever it
    // was.
    if (!databases->postgresTried) {
        databases->postgresTried = true;
        try {
            databases->postgres = PostgresServer::start("velmo_test", databases->whyNot);
            if (databases->postgres) {
                auto db = platform::openPostgresDatabase("127.0.0.1");
                db->executeScript(readSourceFile("servers/sql/schema.sql"));
                db->executeScript(readSourceFile("servers/sql/demo_data.sql"));
            }
        } catch (const std::exception& e) {
            // Any exception while starting or loading is stored rather than thrown, and the check
            // below rethrows it on this call and every later one.
            databases->startError =
                std::string("the test database server did not start: ") + e.what();
        }
    }
    // Installed but broken is a failure, never a skip.
    if (!databases->startError.empty())
        throw std::runtime_error(databases->startError);
    whyNot = databases->whyNot;
    // Empty when the binaries were missing; `whyNot` then says so.
    return databases->postgres ? "127.0.0.1" : std::string();
}

} // namespace nqtest
