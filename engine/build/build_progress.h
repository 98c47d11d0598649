#pragma once
// What a report run shows while it builds, and how the user stops it. The run happens
// inside Run, the way a modal progress window runs the build from its own message
// loop; Close ends it. The windowed implementation lives with the preview, the
// terminal one with nqreport.

#include <functional>
#include <string>

namespace nq {

class TnqReport;

class TnqBuildProgress {
public:
    virtual ~TnqBuildProgress() = default;

    // Shows the progress for `report` and calls `start` once it shows; returns when it
    // is closed, true when closed with OK. Cancel marks `report` as stopped and closes.
    virtual bool Run(TnqReport& report, const std::function<void()>& start) = 0;
    virtual void Close(bool ok) = 0;

    virtual void SetCaption(const std::string& caption) = 0;
    // The first line shows the page being built; the second what a script assigns to
    // PROGRESS.
    virtual void SetFirstLine(const std::string& text) = 0;
    virtual void SetSecondLine(const std::string& text) = 0;
    // Lets the user act: this is when Cancel can be pressed.
    virtual void ProcessEvents() = 0;
    // Hides or shows the progress while a dialog page asks the user; answers whether it
    // was shown before. A progress with nothing to hide answers false.
    virtual bool SetShown(bool) { return false; }
};

} // namespace nq
