// nqdesigner: the report designer on its own, for template authors. It opens a template
// in its binary form (.nqf) or its JSON form (.json, saved back as JSON); --data and
// --link give it tables as `nqreport build` does, so that fields and the preview work.

#include "designer/designer_editors.h"
#include "designer/designer_form.h"
#include "designer/edit_prepared_page.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/expr/expr_engine.h"
#include "engine/model/controls/dialog_controls.h"
#include "engine/model/report.h"
#include "engine/model/rich_view.h"
#include "engine/output/qt/preview_form.h"
#include "engine/output/qt/show_report.h"
#include "engine/printer/printer_model.h"
#include "platform/components.h"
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
#include "tools/nqdesigner/json_format.h"
#include "tools/nqreport/build_command.h"
#include "tools/nqreport/cli_text.h"
#include "tools/nqreport/template_command.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <cstring>
#include <iostream>

namespace {

constexpr const char* kUsage =
    "usage: nqdesigner [TEMPLATE.nqf|TEMPLATE.json] [--data NAME=SOURCE]... "
    "[--link NAME.FIELD=MASTER.FIELD]...\n";

// Command-line settings: the template path, the tables and links handed to addData, and the
// optional screenshot target.
struct Options {
    std::string file;
    nqreport::BuildOptions data;
    std::string screenshot; // a PNG of the window once it shows, then the program ends
};

// Splits at the first separator, so "a.b.c" at '.' gives "a" and "b.c". A missing separator or an
// empty side at either end gives nullopt.
std::optional<std::pair<std::string, std::string>> split(const std::string& text, char at)
{
    const size_t i = text.find(at);
    if (i == std::string::npos || i == 0 || i + 1 == text.size())
        return std::nullopt;
    return std::pair{text.substr(0, i), text.substr(i + 1)};
}

// Returns false on an unknown dash option, a second template path, an option without its value or
// a malformed pair, and main then prints the usage. Each value option consumes the argument after
// it.
bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Checked before any branch below, so argv[++i] never reads past argc.
        if ((arg == "--data" || arg == "--link" || arg == "--screenshot") && i + 1 >= argc)
            return false;
        if (arg == "--data") {
            const auto pair = split(argv[++i], '=');
            if (!pair)
                return false;
            options.data.data.push_back(*pair);
        } else if (arg == "--link") {
            const auto pair = split(argv[++i], '=');
            // "D.F=M.G" splits at '=' and then each side at '.', so both sides need a name and a
            // field.
            const auto detail = pair ? split(pair->first, '.') : std::nullopt;
            const auto master = pair ? split(pair->second, '.') : std::nullopt;
            if (!detail || !master)
                return false;
            options.data.links.push_back({*detail, *master});
        } else if (arg == "--screenshot") {
            options.screenshot = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else if (options.file.empty()) {
            options.file = arg;
        } else {
            return false;
        }
    }
    return true;
}

// The designer and the floating windows it shows (the viewer, the field list), each
// where it stands on the screen.
QPixmap designerPicture(QWidget& designer)
{
    std::vector<QWidget*> windows{&designer};
    for (QWidget* child : designer.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A child that is a window is not painted by the designer's own grab, so each is grabbed
        // on its own; popup menus are left out.
        if (child->isWindow() && child->isVisible() && !qobject_cast<QMenu*>(child))
            windows.push_back(child);
    }
    QRect all;
    for (QWidget* w : windows)
        all |= w->geometry();
    // The picture spans the union of all window rectangles in screen coordinates, and gaps between
    // the windows stay dark gray.
    QPixmap picture(all.size());
    picture.fill(Qt::darkGray);
    QPainter painter(&picture);
    for (QWidget* w : windows)
        painter.drawPixmap(w->geometry().topLeft() - all.topLeft(), w->grab());
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    // Bad arguments exit with status 2 before any Qt or engine set-up.
    if (!parse(argc, argv, options)) {
        std::cerr << kUsage;
        return 2;
    }
    platform::installFontConfiguration();
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("nqdesigner");
    platform::installQtTranslations();

    platform::QtUi ui;
    platform::QtSettings settings;
    platform::QtPrinterSystem printers;
    platform::installServices({&ui, &settings, &printers});
    platform::settings().setRoot("Software\\Nequor\\nqdesigner");
    nq::startPrinterModel(&printers);
    nq::resetEngineState();
    nq::StartExpressionEngine();
    // Dialog pages offer their controls on the object toolbar.
    nq::registerDialogControls();
    nq::registerDesignerEditors();
    // The canvas is installed by raw pointer while this unique_ptr owns it, and it is uninstalled
    // near the end of main before the pointer is destroyed.
    const std::unique_ptr<platform::QtCanvas> measuring = platform::QtCanvas::createMeasuring();
    platform::installMeasuringCanvas(measuring.get());
    // Rich text objects are offered on the object toolbar and laid out over the same fonts.
    platform::QtRichTextEngine richText;
    platform::installRichTextEngine(&richText);
    nq::registerRichObject();
    nq::SetPreparedPageEditor(nq::EditPreparedPage);

    platform::Component form(nullptr, "nqdesignerForm");
    // The report is created with the form as its owner and is not deleted here.
    auto* report = new nq::TnqReport(&form, "nqReport1");
    int status = 0;
    try {
        std::vector<std::string> warnings;
        // Tables go onto the form before the template loads. A failing --data or template ends the
        // program with status 1 before any window shows.
        nqreport::addData(form, options.data, warnings);
        for (const std::string& warning : warnings)
            std::cerr << "nqdesigner: warning: " << warning << '\n';
        if (!options.file.empty()) {
            nqdesigner::openStartTemplate(*report, options.file);
        }
    } catch (const std::exception& e) {
        std::cerr << "nqdesigner: " << nqreport::toTerminal(e.what()) << '\n';
        return 1;
    }

    {
        // The designer lives in this block, so it is destroyed before the engine hooks below are
        // removed.
        nq::TnqDesignerForm designer(*report);
        nq::SetOwnerWindow(&designer);
        ui.setParent(&designer);
        designer.AddTemplateFormat(nqdesigner::jsonTemplateFormat());
        designer.show();
        if (!options.screenshot.empty()) {
            // Half a second after the window shows, the picture is saved and the designer is
            // closed, which ends app.exec().
            QTimer::singleShot(500, &designer, [&] {
                if (!designerPicture(designer).save(
                        QString::fromLocal8Bit(options.screenshot.c_str()), "PNG")) {
                    std::cerr << "nqdesigner: cannot write " << options.screenshot << '\n';
                    // A failed save sets status 1, and the exit code of exec does not override it.
                    status = 1;
                }
                designer.Document().SetModified(false);
                designer.close();
            });
        }
        const int result = app.exec();
        if (status == 0)
            status = result;
        // Cleared while the designer still exists, so neither the owner window nor the UI parent
        // points at it after the block ends.
        nq::SetOwnerWindow(nullptr);
        ui.setParent(nullptr);
    }
    // Hooks are removed in the reverse order of their installation, before main's locals are
    // destroyed.
    nq::SetPreparedPageEditor({});
    platform::installRichTextEngine(nullptr);
    platform::installMeasuringCanvas(nullptr);
    nq::stopPrinterModel();
    return status;
}
