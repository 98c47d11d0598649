#pragma once
// What the expression layer asks of the layers above it while a report runs: the band
// engine, the text layout, the progress window and dialog pages install these when the
// engine starts. Without them the engine behaves as if nothing is running: no default
// dataset, no progress window, no band to show.

#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class DbDataSet;
}

namespace nq {

class TnqView;

struct TnqRunHooks {
    // The database dataset bare field names refer to (the data band being printed).
    std::function<platform::DbDataSet*()> DefaultDataSet;
    // The width a text object's text needs (CALCWIDTH); without it, its Width.
    std::function<int32_t(TnqView& view)> TextWidth;
    // SHOWBAND: print the band of that name on the active page now.
    std::function<void(const std::string& bandName)> ShowBand;
    // PROGRESS: show the text in the progress window and let pending events run.
    std::function<void(const std::string& text)> ShowProgress;
    // MODALRESULT on a dialog page: a non-zero result closes it.
    std::function<void(int32_t result)> SetModalResult;
};

TnqRunHooks& runHooks();

} // namespace nq
