#pragma once
// The embeddable preview (TnqPreview): a panel a host form places in its own layout and
// assigns to the report's Preview. It owns a hidden preview window and borrows its page
// area, and its toolbar when ShowToolbar is set.

#include <QFrame>
#include <functional>
#include <memory>

class QMenu;

namespace nq {

class TnqPreviewForm;
class TnqReport;

class TnqPreview : public QFrame {
public:
    explicit TnqPreview(QWidget* parent = nullptr);
    ~TnqPreview() override;

    enum class ScrollBars { None, Horizontal, Vertical, Both };
    void SetScrollBars(ScrollBars bars);
    bool ShowToolbar = false;
    std::function<void(TnqPreview& sender, int pageNo)> OnPageChanged;
    // The host's popup menu, offered on a right click instead of the preview's own.
    QMenu* PopupMenu = nullptr;

    void Connect(TnqReport& report);
    void Disconnect();
    int CurrentPage() const;
    TnqPreviewForm& Window() const { return *form_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<TnqPreviewForm> form_;
    QWidget* wheelHost_ = nullptr;
};

} // namespace nq
