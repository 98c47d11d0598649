#pragma once
// What the expression layer asks of the layers above it while a report runs. The
// report run installs every one of them, all in one place, for as long as it lasts;
// a hook added here is installed there too. Without them the engine behaves as if
// nothing is running: no default dataset, no progress window, no band to show.

#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class DbDataSet;
}

namespace nq {

struct TnqRunHooks {
    // The database dataset bare field names refer to (the data band being printed).
    std::function<platform::DbDataSet*()> DefaultDataSet;
    // SHOWBAND: print the band of that name on the active page now.
    std::function<void(const std::string& bandName)> ShowBand;
    // PROGRESS: show the text in the progress window and let pending events run.
    std::function<void(const std::string& text)> ShowProgress;
    // Asked each time a running script jumps back: lets the progress window's events
    // run now and then (not at every jump), so that Cancel is seen in a loop that
    // never ends.
    std::function<void()> PollCancel;
    // MODALRESULT on a dialog page: a non-zero result closes its window.
    std::function<void(int32_t result)> SetModalResult;
};

TnqRunHooks& runHooks();

} // namespace nq
