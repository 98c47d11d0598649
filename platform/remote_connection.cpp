/*
 * Keeps a process-wide registry of server classes and connects a RemoteConnection to one of them.
 * Connecting looks the class up by class id or ProgID, opens the database for the computer name
 * and passes it to the class's factory, whose AppServer the connection then owns. Method calls and
 * packet fetches reach it through server(), which connects on first use.
 */
#include "platform/remote_connection.h"

#include "engine/core/gbk_text.h"

#include <cstdlib>

namespace platform {
namespace {

std::vector<ServerClass>& serverClasses()
{
    // Constructed on first call, so a registration made from another static initialiser still
    // finds it ready.
    static std::vector<ServerClass> classes;
    return classes;
}

} // namespace

void registerServerClass(ServerClass serverClass)
{
    for (ServerClass& c : serverClasses())
        if (nq::sameText(c.classId, serverClass.classId)) {
            c = std::move(serverClass);
            return;
        }
    serverClasses().push_back(std::move(serverClass));
}

const ServerClass* findServerClass(std::string_view classId, std::string_view progId)
{
    // When several classes share a ProgID, the one registered first is found.
    for (const ServerClass& c : serverClasses())
        if (classId.empty() ? nq::sameText(c.progId, progId) : nq::sameText(c.classId, classId))
            return &c;
    return nullptr;
}

std::string embeddedDatabasePath()
{
    // Example: with VELMO_DATABASE and XDG_DATA_HOME unset and HOME=/home/u the result is
    // /home/u/.local/share/velmo/velmo.db; with none set it is relative to the working directory.
    if (const char* path = std::getenv("VELMO_DATABASE"); path && *path)
        return path;
    std::string dataHome;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        dataHome = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        dataHome = std::string(home) + "/.local/share";
    else
        dataHome = ".";
    return dataHome + "/velmo/velmo.db";
}

std::unique_ptr<SqlDatabase> openServerDatabase(const std::string& computerName)
{
    if (computerName.empty())
        return openSqliteDatabase(embeddedDatabasePath());
    return openPostgresDatabase(computerName);
}

RemoteConnection::RemoteConnection(Component* owner, std::string name)
    : PacketProvider(owner, std::move(name))
{
}

RemoteConnection::~RemoteConnection() = default;

void RemoteConnection::setComputerName(std::string computer)
{
    if (computer == computer_)
        return;
    // Dropping the server here makes the next call reconnect over the new computer's database.
    disconnect();
    computer_ = std::move(computer);
}

void RemoteConnection::connect()
{
    if (server_)
        return;
    const ServerClass* serverClass = findServerClass(classId_, progId_);
    if (!serverClass)
        throw DatabaseError(name() +
                            ": Class not registered: " + (classId_.empty() ? progId_ : classId_));
    // The factory takes ownership of the opened database; if lookup or creation throws, server_
    // stays empty and the next call tries again.
    server_ = serverClass->create(openServerDatabase(computer_));
}

void RemoteConnection::disconnect()
{
    server_.reset();
}

AppServer& RemoteConnection::server()
{
    connect();
    return *server_;
}

nq::Variant RemoteConnection::callMethod(std::string_view method, std::vector<nq::Variant>& args)
{
    return server().callMethod(method, args);
}

DataPacket RemoteConnection::fetchPacket(const std::string& providerName)
{
    return server().providerPacket(providerName);
}

} // namespace platform
