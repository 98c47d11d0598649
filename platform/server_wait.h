#pragma once
// Waiting on a database server: connecting, or a statement the server has not answered
// yet. Such a wait asks the installed check at least every kServerWaitInterval; the
// check lets the user act (the progress window lets its Cancel through) and answers true
// to give the wait up. Without a check installed, only the wait's own time limit ends it.

#include <chrono>
#include <functional>

namespace platform {

inline constexpr std::chrono::milliseconds kServerWaitInterval{100};

using ServerWaitCheck = std::function<bool()>;

// Installs `check` (empty: none) and returns the one installed before, so that a scope
// can put it back.
ServerWaitCheck setServerWaitCheck(ServerWaitCheck check);

// Asks the installed check; false when there is none.
bool serverWaitStopped();

// Installs a check for as long as it lives.
class ServerWaitScope {
public:
    explicit ServerWaitScope(ServerWaitCheck check)
        : previous_(setServerWaitCheck(std::move(check)))
    {
    }
    ~ServerWaitScope() { setServerWaitCheck(std::move(previous_)); }
    ServerWaitScope(const ServerWaitScope&) = delete;
    ServerWaitScope& operator=(const ServerWaitScope&) = delete;

private:
    ServerWaitCheck previous_;
};

} // namespace platform
