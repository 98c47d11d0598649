/*
 * A modal progress window with two centred text lines and a Cancel button. Run binds the report
 * and installs a server-wait hook that pumps events and returns Stopped. It then starts the work
 * inside the dialog's modal loop and returns whether the dialog ended accepted. The work ends the
 * loop through Close. Cancel, Escape and the close box all set the report's Stopped flag and
 * reject.
 */
#include "engine/output/qt/progress_form.h"

#include "engine/core/string_table.h"
#include "engine/model/report.h"
#include "platform/qt/qt_text.h"
#include "platform/server_wait.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace nq {

class TnqProgressForm::Dialog : public QDialog {
public:
    explicit Dialog(QWidget* parent) : QDialog(parent)
    {
        setModal(true);
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        first.setAlignment(Qt::AlignCenter);
        second.setAlignment(Qt::AlignCenter);
        first.setMinimumWidth(260);
        cancel.setText(platform::toQString(text(TextId::Cancel)));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(&first);
        layout->addWidget(&second);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(&cancel);
        buttons->addStretch();
        layout->addLayout(buttons);
        QObject::connect(&cancel, &QPushButton::clicked, this, [this] {
            if (report)
                report->Stopped = true;
            reject();
        });
    }

    QLabel first;
    QLabel second;
    QPushButton cancel;
    TnqReport* report = nullptr;

protected:
    void reject() override
    {
        // Escape and the close box cancel too.
        if (report)
            report->Stopped = true;
        QDialog::reject();
    }
};

TnqProgressForm::TnqProgressForm(QWidget* parent) : dialog_(std::make_unique<Dialog>(parent)) {}

TnqProgressForm::~TnqProgressForm() = default;

QWidget* TnqProgressForm::Window() const
{
    return dialog_.get();
}

bool TnqProgressForm::Run(TnqReport& report, const std::function<void()>& start)
{
    // The report pointer is held only for the length of Run and cleared after exec returns.
    dialog_->report = &report;
    // A wait on a database server during the run lets Cancel through too.
    platform::ServerWaitScope serverWait([this, &report] {
        ProcessEvents();
        return report.Stopped;
    });
    // The work begins once the window shows, inside its modal loop.
    QTimer::singleShot(0, dialog_.get(), [start] { start(); });
    const int result = dialog_->exec();
    dialog_->report = nullptr;
    // Close(true) yields Accepted and so true; Cancel and Close(false) yield false.
    return result == QDialog::Accepted;
}

void TnqProgressForm::Close(bool ok)
{
    if (ok)
        dialog_->accept();
    else
        dialog_->done(QDialog::Rejected);
}

void TnqProgressForm::SetCaption(const std::string& caption)
{
    dialog_->setWindowTitle(platform::toQString(caption));
}

void TnqProgressForm::SetFirstLine(const std::string& text)
{
    dialog_->first.setText(platform::toQString(text));
}

void TnqProgressForm::SetSecondLine(const std::string& text)
{
    dialog_->second.setText(platform::toQString(text));
}

bool TnqProgressForm::SetShown(bool shown)
{
    const bool was = dialog_->isVisible();
    // The widget's own visibility: hiding the dialog as a dialog would end the modal loop
    // the build runs in.
    dialog_->QWidget::setVisible(shown);
    // The old visibility is returned so the caller can restore it.
    return was;
}

void TnqProgressForm::ProcessEvents()
{
    // Lets the dialog repaint and take Cancel clicks while the work runs on this thread.
    QCoreApplication::processEvents();
}

} // namespace nq
