#pragma once
// The platform services the engine reaches: installed once by the application at
// start-up (windowed ones by the module and the host, batch ones by nqreport and
// tests). Until something is installed, a scripted Ui and in-memory settings answer.

namespace platform {

class Ui;
class Settings;
class PrinterSystem;

struct Services {
    Ui* ui = nullptr;
    Settings* settings = nullptr;
    PrinterSystem* printers = nullptr; // nullptr: no printer installed
};

// Replaces the installed services; returns the previous ones so scopes can restore them.
Services installServices(const Services& services);
const Services& installedServices();

Ui& ui();
Settings& settings();
PrinterSystem* printers();

// Answers the user through `ui` while it lives (a batch run's scripted one, say) and
// then gives the previous one back; the other services are left as they are.
class UiScope {
public:
    explicit UiScope(Ui& ui);
    ~UiScope();
    UiScope(const UiScope&) = delete;
    UiScope& operator=(const UiScope&) = delete;

private:
    Ui* previous_;
};

} // namespace platform
