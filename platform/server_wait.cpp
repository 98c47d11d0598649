#include "platform/server_wait.h"

#include <utility>

namespace platform {
namespace {

ServerWaitCheck& installedCheck()
{
    static ServerWaitCheck check;
    return check;
}

} // namespace

ServerWaitCheck setServerWaitCheck(ServerWaitCheck check)
{
    return std::exchange(installedCheck(), std::move(check));
}

bool serverWaitStopped()
{
    // A copy: the check may let events run that install another one.
    const ServerWaitCheck check = installedCheck();
    return check && check();
}

} // namespace platform
