/*
 * Shows a report's prepared pages through Qt. The pages go to the report's own Preview component,
 * to a modal preview form, or to a modeless form that deletes itself when it closes. ShowReport
 * first builds the pages under a progress window and then shows them. During the build, dialog
 * pages are answered in Qt windows unless the caller had already installed a presenter. The
 * remembered owner window is the parent of both the preview and the progress windows.
 */
#include "engine/output/qt/show_report.h"

#include "engine/build/prepared_pages_sink.h"
#include "engine/core/engine_state.h"
#include "engine/core/string_table.h"
#include "engine/model/controls/dialog_session.h"
#include "engine/model/report.h"
#include "engine/output/qt/dialog_window.h"
#include "engine/output/qt/preview_form.h"
#include "engine/output/qt/preview_widget.h"
#include "engine/output/qt/progress_form.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"
#include "platform/qt/qt_text.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace nq {
namespace {

QPointer<QWidget>& ownerWindow()
{
    // QPointer turns null once its widget is destroyed, so OwnerWindow falls back to the active
    // window instead of returning a destroyed one.
    static QPointer<QWidget> window;
    return window;
}

// A report shown in windows asks its dialog pages in windows too, unless its caller put
// a presenter of its own in place (answers given beforehand, a test).
class DialogWindowsScope {
public:
    // Installing nullptr is how the presenter already in place is read. The constructor then puts
    // that presenter back, or puts windows_ in when there was none, and the destructor restores
    // what was found.
    DialogWindowsScope() : given_(installDialogPresenter(nullptr))
    {
        installDialogPresenter(given_ ? given_ : &windows_);
    }
    ~DialogWindowsScope() { installDialogPresenter(given_); }
    DialogWindowsScope(const DialogWindowsScope&) = delete;
    DialogWindowsScope& operator=(const DialogWindowsScope&) = delete;

private:
    TnqDialogPresenter* given_;
    QtDialogPresenter windows_;
};

} // namespace

void SetOwnerWindow(QWidget* window)
{
    ownerWindow() = window;
}

QWidget* OwnerWindow()
{
    return ownerWindow() ? ownerWindow().data() : QApplication::activeWindow();
}

void ShowBuiltPages(TnqReport& report)
{
    EngineState& state = engineState();
    // The state is set before the page check, so even a report with no pages is left active in
    // printing mode.
    state.ActiveReport = &report;
    state.OuterReport = &report;
    state.DocumentMode = DocumentModeKind::Printing;
    if (!report.PreparedPages || report.PreparedPages->Count() == 0)
        return;

    std::string caption = text(TextId::PreviewCaption);
    if (!report.Title.empty())
        caption += " - " + report.Title;

    if (report.Preview) {
        report.Preview->Connect(report);
        return;
    }
    QWidget* host = OwnerWindow();
    if (report.ModalPreview) {
        // The form lives on the stack, so this branch returns only once ShowWindow's modal window
        // has closed.
        TnqPreviewForm form(host);
        form.setWindowTitle(platform::toQString(caption));
        form.ShowWindow(report);
        return;
    }
    // A modeless preview lives until its window closes.
    auto* form = new TnqPreviewForm(host);
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (report.MDIPreview)
        form->setWindowState(Qt::WindowNoState);
    form->setWindowTitle(platform::toQString(caption));
    form->ShowWindow(report);
    // Lets the new modeless window appear before control returns to the caller.
    QApplication::processEvents();
}

bool ShowReport(TnqReport& report)
{
    // Declared before the build so that dialog pages asked during BuildPages use windows. The
    // previous presenter comes back on either return.
    DialogWindowsScope dialogs;
    TnqProgressForm progress(OwnerWindow());
    if (!BuildPages(report, &progress))
        return false;
    ShowBuiltPages(report);
    return true;
}

} // namespace nq
