#pragma once
// Start-up and unload of the print module inside its host. Start-up makes everything
// the engine needs once: the font configuration, the platform's services over Qt (user
// interface, settings store, printers), the printer model, the engine's run state and
// expression engine with its function libraries, and the canvas text is measured on.
// The settings root becomes "Software\Nequor\" followed by the host's title. Unload
// frees it all in reverse order.
//
// Start-up needs the host's application object: it runs when the module is loaded into
// a host that has one, else at the first call. The module stops when it is unloaded or
// when the application object goes away, whichever comes first.

class QWidget;

namespace platform {
class QtPrinterSystem;
}

namespace velmo {

// Both may be called again: a started module stays started, a stopped one stopped.
// False when the host has no application object yet.
bool startModule();
void stopModule();
bool moduleStarted();

// The window that owns the module's windows and message boxes (the host's main window),
// or nullptr.
void setApplicationWindow(QWidget* window);
QWidget* applicationWindow();

// The system's printers as the started module sees them.
platform::QtPrinterSystem& modulePrinters();

} // namespace velmo
