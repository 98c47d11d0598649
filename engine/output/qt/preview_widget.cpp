/*
 * Builds the embeddable preview frame around a preview form that it owns. The constructor makes
 * the form a child window and forwards its page changes to OnPageChanged. Connect moves the form's
 * page panel, and the toolbar when ShowToolbar is set, into this frame's layout, then binds the
 * report. It also filters the host window's wheel events into form scrolling. Disconnect and the
 * destructor undo the binding and the filter.
 */
#include "engine/output/qt/preview_widget.h"

#include "engine/output/qt/preview_form.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace nq {

TnqPreview::TnqPreview(QWidget* parent) : QFrame(parent), form_(std::make_unique<TnqPreviewForm>())
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    form_->SetChildWindow(true);
    form_->SetWheelStep(3);
    // The lambda captures this safely, since form_ is owned here and destroyed with the frame.
    form_->SetPageChanged([this](int pageNo) {
        if (OnPageChanged)
            OnPageChanged(*this, pageNo);
    });
}

TnqPreview::~TnqPreview()
{
    // The filter comes off the host before this object dies, so the host no longer calls into it.
    if (wheelHost_)
        wheelHost_->removeEventFilter(this);
    Disconnect();
}

void TnqPreview::SetScrollBars(ScrollBars bars)
{
    form_->VerticalBar()->setVisible(bars == ScrollBars::Vertical || bars == ScrollBars::Both);
    form_->HorizontalBar()->setVisible(bars == ScrollBars::Horizontal || bars == ScrollBars::Both);
}

void TnqPreview::Connect(TnqReport& report)
{
    auto* box = static_cast<QVBoxLayout*>(layout());
    form_->SetToolbarInWindow(false);
    // The parent checks mean repeated Connect calls do not insert the widgets again. The toolbar
    // goes first, and the panel below it with stretch 1.
    if (ShowToolbar && form_->Toolbar()->parentWidget() != this)
        box->insertWidget(0, form_->Toolbar());
    if (form_->Panel()->parentWidget() != this)
        box->addWidget(form_->Panel(), 1);
    form_->Panel()->show();
    form_->ConnectReport(report);
    form_->ApplyReportSettings();
    form_->ResetView(true);
    form_->SetPopupMenu(PopupMenu);
    // The host form's wheel moves the preview, three steps a notch.
    if (QWidget* host = window(); host && host != wheelHost_) {
        if (wheelHost_)
            wheelHost_->removeEventFilter(this);
        wheelHost_ = host;
        wheelHost_->installEventFilter(this);
    }
}

void TnqPreview::Disconnect()
{
    if (form_->Report())
        form_->DisconnectReport();
}

int TnqPreview::CurrentPage() const
{
    return form_->State().CurrentPage;
}

bool TnqPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Scrolling happens only while the form has pages. Each notch is 120 angle units, so 240 gives
    // 2 notches. A delta under 120 gives 0 and passes through to the host. Returning true keeps a
    // handled wheel event from the host.
    if (watched == wheelHost_ && event->type() == QEvent::Wheel && form_->Pages()) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const int notches = wheel->angleDelta().y() / 120;
        if (notches != 0) {
            form_->Wheel(notches, wheel->modifiers() & Qt::ControlModifier);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace nq
