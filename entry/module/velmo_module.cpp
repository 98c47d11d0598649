// The exported functions of libVelmoMvPRT.so and the module's load and unload.

#include "entry/module/velmo_module.h"

#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/controls/dialog_session.h"
#include "engine/output/qt/show_report.h"
#include "entry/module/module_lifecycle.h"
#include "entry/module/report_output.h"
#include "entry/print_entry.h"
#include "entry/print_form.h"
#include "entry/print_form_window.h"
#include "platform/gbk_codec.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "platform/ui.h"

#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <cstdio>
#include <exception>
#include <string>

namespace {

std::string argument(const char* text)
{
    return text ? std::string(text) : std::string();
}

// Nothing may leave the exported function, not even a failing message box.
void showError(const std::string& message) noexcept
{
    try {
        platform::ui().messageBox(message, nq::text(nq::TextId::ErrorCaption),
                                  platform::MessageIcon::Error, platform::MessageButtons::Ok);
    } catch (...) {
        std::fprintf(stderr, "PrintVelmoMv: %s\n", platform::gbkToUtf8(message).c_str());
    }
}

// Without an application object nothing can be shown; the host is told on stderr.
bool started(const char* function) noexcept
{
    try {
        if (velmo::startModule())
            return true;
        std::fprintf(stderr, "%s: the host has no application object\n", function);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: the module did not start: %s\n", function, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: the module did not start\n", function);
    }
    return false;
}

bool hasError(const platform::ScriptedUi& ui)
{
    for (const platform::ScriptedUi::Message& m : ui.messages)
        if (m.icon == platform::MessageIcon::Error)
            return true;
    return false;
}

// The messages a call without windows collected, in the terminal's encoding.
void writeMessages(const platform::ScriptedUi& ui)
{
    for (const platform::ScriptedUi::Message& m : ui.messages)
        std::fprintf(stderr, "%s: %s\n", platform::gbkToUtf8(m.caption).c_str(),
                     platform::gbkToUtf8(m.text).c_str());
}

// Makes the call's user interface the scripted one and puts the windowed one back.
struct BatchUiScope {
    platform::ScriptedUi ui;
    platform::UiScope scope{ui};
};

// Loaded into a host without its application object yet, the module starts at the
// first call instead.
__attribute__((constructor)) void onLoad()
{
    try {
        velmo::startModule();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "libVelmoMvPRT.so: the module did not start: %s\n", e.what());
    }
}

__attribute__((destructor)) void onUnload()
{
    try {
        velmo::stopModule();
    } catch (...) {
        std::fprintf(stderr, "libVelmoMvPRT.so: the module did not stop cleanly\n");
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) void
PrintVelmoMv(uintptr_t appHandle, const char* docNo, const char* serverComputer)
{
    if (!started("PrintVelmoMv"))
        return;
    try {
        velmo::setApplicationWindow(appHandle ? QWidget::find(WId(appHandle)) : nullptr);
        entry::printDocument(argument(docNo), argument(serverComputer),
                             [](nq::TnqReport& report) { nq::ShowReport(report); });
    } catch (const std::exception& e) {
        showError(e.what());
    } catch (...) {
        showError("Unknown error");
    }
}

extern "C" __attribute__((visibility("default"))) int
ExportVelmoMv(const char* docNo, const char* serverComputer, const char* outPath)
{
    if (!started("ExportVelmoMv"))
        return VelmoExportFailed;
    BatchUiScope batch;
    // No window: dialog pages close with their stored values, or fail naming the page.
    nq::TnqAnsweringPresenter storedValues;
    nq::TnqDialogPresenterScope dialogs(storedValues);
    int result = VelmoExportNothing;
    try {
        const std::string path = argument(outPath);
        // Checked before anything runs: without a name the pages could only go to a file
        // dialog, and there is no window to ask in.
        if (path.empty())
            throw nq::Error("No output file named");
        entry::printDocument(argument(docNo), argument(serverComputer), [&](nq::TnqReport& report) {
            if (velmo::buildPages(report) == 0)
                return;
            velmo::writePages(report, path);
            result = VelmoExportWritten;
        });
    } catch (const std::exception& e) {
        batch.ui.messages.push_back({e.what(), nq::text(nq::TextId::ErrorCaption),
                                     platform::MessageIcon::Error, platform::MessageButtons::Ok});
        result = VelmoExportFailed;
    } catch (...) {
        batch.ui.messages.push_back({"Unknown error", nq::text(nq::TextId::ErrorCaption),
                                     platform::MessageIcon::Error, platform::MessageButtons::Ok});
        result = VelmoExportFailed;
    }
    // A run that failed was reported in a message box and left no page.
    if (result == VelmoExportNothing && hasError(batch.ui))
        result = VelmoExportFailed;
    writeMessages(batch.ui);
    return result;
}

extern "C" __attribute__((visibility("default"))) void
ShowVelmoMvForm(uintptr_t appHandle, const char* docNo, const char* serverComputer)
{
    if (!started("ShowVelmoMvForm"))
        return;
    try {
        velmo::setApplicationWindow(appHandle ? QWidget::find(WId(appHandle)) : nullptr);
        std::unique_ptr<entry::Tfm_VelmoMvPrint> form =
            entry::fetchDocument(argument(docNo), argument(serverComputer));
        // Button1Click: a print call for this computer and no document number, owned by
        // the module's application window.
        auto button1 = [] {
            QWidget* owner = velmo::applicationWindow();
            PrintVelmoMv(owner ? uintptr_t(owner->winId()) : 0, "", "");
        };
        QPointer<entry::PrintFormWindow> window =
            new entry::PrintFormWindow(std::move(form), button1, velmo::applicationWindow());
        QEventLoop loop;
        QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
        window->show();
        loop.exec();
    } catch (const std::exception& e) {
        showError(e.what());
    } catch (...) {
        showError("Unknown error");
    }
}
