#pragma once
// Connections to application servers. A server class is registered under its ProgID and
// class id; connecting creates one server object for the connection, over the database
// of the computer named: an empty name means this computer's embedded SQLite database,
// any other name the PostgreSQL server on that computer. The database is the transport.

#include "platform/client_dataset.h"
#include "platform/sql_database.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One server object: methods called by name, providers delivering their rows.
class AppServer {
public:
    virtual ~AppServer() = default;
    // Calls a method by name; arguments may be changed (passed by reference). A name the
    // server does not know raises DatabaseError "Unknown name".
    virtual nq::Variant callMethod(std::string_view name, std::vector<nq::Variant>& args) = 0;
    // All rows of a provider; an unknown provider raises DatabaseError.
    virtual DataPacket providerPacket(std::string_view provider) = 0;
};

struct ServerClass {
    std::string progId;  // "quorvex.coquorvex"
    std::string classId; // "{6E25FF49-...}"
    std::function<std::unique_ptr<AppServer>(std::unique_ptr<SqlDatabase>)> create;
};

// Registering a class again under the same class id replaces it.
void registerServerClass(ServerClass serverClass);
// By class id when given, otherwise by ProgID (both case-insensitive); nullptr if unknown.
const ServerClass* findServerClass(std::string_view classId, std::string_view progId);

// The embedded database: $VELMO_DATABASE, else velmo/velmo.db in the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share).
std::string embeddedDatabasePath();
// The database the servers of that computer work on.
std::unique_ptr<SqlDatabase> openServerDatabase(const std::string& computerName);

class RemoteConnection : public PacketProvider {
public:
    explicit RemoteConnection(Component* owner = nullptr, std::string name = {});
    ~RemoteConnection() override;

    void setServerGuid(std::string classId) { classId_ = std::move(classId); }
    void setServerName(std::string progId) { progId_ = std::move(progId); }
    const std::string& serverGuid() const { return classId_; }
    const std::string& serverName() const { return progId_; }
    // A different name on a connected connection disconnects it first.
    void setComputerName(std::string computer);
    const std::string& computerName() const { return computer_; }

    void connect();
    void disconnect();
    bool connected() const { return server_ != nullptr; }

    // Both connect first when not connected.
    nq::Variant callMethod(std::string_view name, std::vector<nq::Variant>& args);
    DataPacket fetchPacket(const std::string& providerName) override;

private:
    AppServer& server();

    std::string classId_;
    std::string progId_;
    std::string computer_;
    std::unique_ptr<AppServer> server_;
};

} // namespace platform
