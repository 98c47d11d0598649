#pragma once
// What the report component does with a preview: show its built pages, build and show,
// print them. The print entry calls these; they need the Qt application.

class QWidget;

namespace nq {

class TnqReport;

// The window that owns the preview and progress windows: the host application's main
// window once the module knows it, otherwise whatever window is active.
void SetOwnerWindow(QWidget* window);
QWidget* OwnerWindow();

// Shows the report's prepared pages: in a preview window (modal when ModalPreview, the
// call then returns when it closes) or in the report's Preview component. Nothing when
// there are no pages.
void ShowBuiltPages(TnqReport& report);

// Builds the report under the progress window, then shows it. False when the build was
// cancelled or failed (nothing is shown then).
bool ShowReport(TnqReport& report);

} // namespace nq
