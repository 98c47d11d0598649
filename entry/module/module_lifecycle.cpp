#include "entry/module/module_lifecycle.h"

#include "designer/designer_editors.h"
#include "designer/edit_prepared_page.h"
#include "engine/core/engine_state.h"
#include "engine/expr/expr_engine.h"
#include "engine/expr/expr_globals.h"
#include "engine/model/addin_registry.h"
#include "engine/model/controls/dialog_controls.h"
#include "engine/model/controls/dialog_session.h"
#include "engine/model/expression_hooks.h"
#include "engine/model/function_library_registry.h"
#include "engine/model/rich_view.h"
#include "engine/output/qt/dialog_window.h"
#include "engine/output/qt/preview_form.h"
#include "engine/output/qt/rich_form.h"
#include "engine/output/qt/show_report.h"
#include "engine/printer/printer_model.h"
#include "entry/print_entry.h"
#include "platform/measuring_canvas.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_rich_text.h"
#include "platform/qt/qt_settings.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_translations.h"
#include "platform/qt/qt_ui.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "servers/application_servers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace velmo {
namespace {

struct ModuleGlobals {
    std::unique_ptr<platform::QtUi> ui;
    std::unique_ptr<platform::QtSettings> settings;
    std::unique_ptr<platform::QtPrinterSystem> printers;
    platform::Services previousServices;
    std::unique_ptr<platform::QtCanvas> measuringCanvas;
    std::unique_ptr<platform::QtRichTextEngine> richText;
    nq::QtDialogPresenter dialogWindows; // dialog pages ask in windows
    nq::TnqDialogPresenter* previousDialogs = nullptr;
    QPointer<QWidget> applicationWindow;
};

std::unique_ptr<ModuleGlobals>& globals()
{
    static std::unique_ptr<ModuleGlobals> instance;
    return instance;
}

// Called by Qt while the application object is destroyed: the module's Qt objects must
// not outlive it.
void stopWithApplication()
{
    stopModule();
}

std::string hostTitle()
{
    return platform::fromQString(QGuiApplication::applicationDisplayName());
}

} // namespace

bool startModule()
{
    if (globals())
        return true;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;

    // Fontconfig reads its configuration when the first font is matched; a host that has
    // drawn text before loading the module keeps the system's configuration alone.
    platform::installFontConfiguration();
    // Qt's own dialogs (file names, printer set-up) in Chinese, like the module's.
    platform::installQtTranslations();

    auto g = std::make_unique<ModuleGlobals>();
    g->ui = std::make_unique<platform::QtUi>();
    g->settings = std::make_unique<platform::QtSettings>();
    g->printers = std::make_unique<platform::QtPrinterSystem>();
    g->previousServices =
        platform::installServices({g->ui.get(), g->settings.get(), g->printers.get()});
    nq::startPrinterModel(g->printers.get());

    nq::resetEngineState();
    nq::resetExprGlobals();
    nq::StartExpressionEngine();

    nq::registerDialogControls();
    nq::registerDesignerEditors();
    g->previousDialogs = nq::installDialogPresenter(&g->dialogWindows);

    // The application servers are reached through their class registration, as the
    // platform's connections find them.
    servers::registerApplicationServers();

    g->measuringCanvas = platform::QtCanvas::createMeasuring();
    platform::installMeasuringCanvas(g->measuringCanvas.get());
    // The rich text object, laid out over the same fonts.
    g->richText = std::make_unique<platform::QtRichTextEngine>();
    platform::installRichTextEngine(g->richText.get());
    nq::registerRichObject();
    nq::installRichTextEditorWindow(nullptr);

    platform::settings().setRoot("Software\\Nequor\\" + hostTitle());
    // The preview's "编辑页" opens a built page in the designer.
    nq::SetPreparedPageEditor(nq::EditPreparedPage);

    globals() = std::move(g);
    qAddPostRoutine(stopWithApplication);
    return true;
}

void stopModule()
{
    std::unique_ptr<ModuleGlobals> g = std::move(globals());
    if (!g)
        return;
    qRemovePostRoutine(stopWithApplication);
    entry::clearEntryState();

    nq::SetPreparedPageEditor({});
    nq::installRichEditor(nullptr);
    platform::installRichTextEngine(nullptr);
    g->richText.reset();
    platform::installMeasuringCanvas(nullptr);
    g->measuringCanvas.reset();
    platform::QtCanvas::dropFontCache();

    nq::installDialogPresenter(g->previousDialogs);
    nq::addInRegistry().clear();
    nq::functionLibraryRegistry().clear();
    nq::resetExpressionHooks();
    nq::resetExprGlobals();
    nq::resetEngineState();

    nq::stopPrinterModel();
    platform::installServices(g->previousServices);
}

bool moduleStarted()
{
    return globals() != nullptr;
}

void setApplicationWindow(QWidget* window)
{
    if (!globals())
        return;
    globals()->applicationWindow = window;
    globals()->ui->setParent(window);
    nq::SetOwnerWindow(window);
    nq::installRichTextEditorWindow(window);
}

QWidget* applicationWindow()
{
    return globals() ? globals()->applicationWindow.data() : nullptr;
}

platform::QtPrinterSystem& modulePrinters()
{
    return *globals()->printers;
}

} // namespace velmo
