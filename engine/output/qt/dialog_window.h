#pragma once
// The window of a dialog page (TnqDialogForm): the page's caption, colour, bounds and
// border, a Qt widget for each of its controls showing the control's values and writing
// the user's changes back, clicks running the controls' scripts, Enter and Esc pressing
// the default and cancel buttons. QtDialogPresenter shows it modally during a build.

#include "engine/model/controls/dialog_session.h"

#include <QDialog>
#include <memory>
#include <vector>

namespace nq {

class TnqStdControl;
class DialogControlPeer;

class TnqDialogForm : public QDialog {
public:
    TnqDialogForm(TnqDialogSession& session, QWidget* parent);
    ~TnqDialogForm() override;

    // The widget showing that control, or nullptr.
    QWidget* WidgetOf(const TnqStdControl& control) const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    TnqDialogSession& session_;
    std::vector<std::unique_ptr<DialogControlPeer>> peers_;
};

class QtDialogPresenter : public TnqDialogPresenter {
public:
    int32_t ShowModal(TnqDialogSession& session) override;
};

} // namespace nq
