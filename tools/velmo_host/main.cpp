// velmo-host: a small host of the print module. Without arguments it shows a window to
// print a transfer document; with --doc it prints that document at once and ends when
// the preview is closed; with --doc and --pdf it writes the document to a PDF file
// without any window (no display needed).

#include "tools/velmo_host/host_window.h"
#include "tools/velmo_host/print_module.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Options {
    std::string docNo;
    std::string server;
    std::string pdf;
    std::string module;
    bool docGiven = false;
    bool pdfGiven = false;
    bool form = false;
};

void usage()
{
    std::fputs(
        "usage: velmo-host [--doc NUMBER [--server HOST] [--pdf FILE]] [--form] [--module LIB]\n"
        "  no arguments      show the print window\n"
        "  --doc NUMBER      print that transfer document and end when the preview closes\n"
        "  --server HOST     computer of the application servers (default: this one)\n"
        "  --pdf FILE        write the document to FILE (PDF, or .nqp) without a window\n"
        "  --form            show the print form with the document's fetched rows\n"
        "  --module LIB      the print module (default: libVelmoMvPRT.so beside velmo-host)\n",
        stderr);
}

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        auto value = [&](std::string& target) {
            if (i + 1 >= argc)
                return false;
            target = argv[++i];
            return true;
        };
        if (std::strcmp(arg, "--doc") == 0) {
            if (!value(options.docNo))
                return false;
            options.docGiven = true;
        } else if (std::strcmp(arg, "--server") == 0) {
            if (!value(options.server))
                return false;
        } else if (std::strcmp(arg, "--pdf") == 0) {
            if (!value(options.pdf))
                return false;
            options.pdfGiven = true;
        } else if (std::strcmp(arg, "--form") == 0) {
            options.form = true;
        } else if (std::strcmp(arg, "--module") == 0) {
            if (!value(options.module))
                return false;
        } else {
            return false;
        }
    }
    return (!options.pdfGiven || options.docGiven) && !(options.form && options.pdfGiven);
}

bool haveDisplay()
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    // An empty name asks for a file all the same: never a preview instead.
    if (options.pdfGiven && options.pdf.empty()) {
        std::fputs("velmo-host: --pdf needs a file name\n", stderr);
        return 2;
    }
    // Writing a file needs no screen: without one, Qt draws off-screen.
    if (options.pdfGiven && !haveDisplay() && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmo-host"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmo"));

    // Loaded before any window exists, so the module's font set-up is in time.
    velmohost::PrintModule module(options.module.empty() ? velmohost::defaultModulePath()
                                                         : options.module);
    if (!module.loaded()) {
        std::fprintf(stderr, "velmo-host: %s\n", module.error().c_str());
        return 2;
    }

    if (options.pdfGiven)
        return module.exportTo(options.docNo, options.server, options.pdf);
    if (options.form) {
        if (!module.showForm(options.docNo, options.server)) {
            std::fputs("velmo-host: the module does not show its print form\n", stderr);
            return 2;
        }
        return 0;
    }

    velmohost::HostWindow window(module);
    window.show();
    if (options.docGiven) {
        window.setDocument(QString::fromStdString(options.docNo),
                           QString::fromStdString(options.server));
        QTimer::singleShot(0, &window, [&window] {
            window.print();
            QApplication::quit();
        });
    }
    return app.exec();
}
