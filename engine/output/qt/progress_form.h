#pragma once
// The progress window (TnqProgressForm): a small modal dialog centred on the screen with
// two text lines and "取消". The work runs inside the dialog's own modal loop, a report
// building or a print job, and Cancel stops it after the page at hand, or ends a wait
// on a database server.

#include "engine/build/build_progress.h"

#include <memory>

class QWidget;

namespace nq {

class TnqProgressForm : public TnqBuildProgress {
public:
    explicit TnqProgressForm(QWidget* parent = nullptr);
    ~TnqProgressForm() override;

    bool Run(TnqReport& report, const std::function<void()>& start) override;
    void Close(bool ok) override;
    void SetCaption(const std::string& caption) override;
    void SetFirstLine(const std::string& text) override;
    void SetSecondLine(const std::string& text) override;
    void ProcessEvents() override;
    bool SetShown(bool shown) override;

    // The dialog itself, for tests that press its button.
    QWidget* Window() const;

private:
    class Dialog;
    std::unique_ptr<Dialog> dialog_;
};

} // namespace nq
