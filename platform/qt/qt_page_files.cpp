#include "platform/qt/qt_page_files.h"

#include "engine/core/errors.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_translations.h"

#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QString>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

void createApplication()
{
    installFontConfiguration();
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        // Qt wants a private runtime folder and warns on every start without one.
        const std::string folder = "/tmp/runtime-" + std::to_string(getuid());
        mkdir(folder.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 0);
    }
    static int argc = 1;
    static char name[] = "nqreport";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

} // namespace

void ensureGuiApplication()
{
    if (!QGuiApplication::instance())
        createApplication();
    installQtTranslations();
}

struct PdfFile::Private {
    QPdfWriter writer;
    std::unique_ptr<QtCanvas> canvas;
    bool finished = false;

    explicit Private(const QString& path) : writer(path) {}
};

PdfFile::PdfFile(const std::string& path, int dpi)
    : d(std::make_unique<Private>(QString::fromUtf8(path.data(), qsizetype(path.size()))))
{
    d->writer.setResolution(dpi);
    d->writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    d->writer.setCreator(QStringLiteral("nqreport"));
}

PdfFile::~PdfFile()
{
    finish();
}

int PdfFile::dpi() const
{
    return d->writer.resolution();
}

Canvas& PdfFile::beginPage(double widthMm, double heightMm)
{
    const QPageSize size(QSizeF(widthMm, heightMm), QPageSize::Millimeter);
    const QPageLayout layout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    if (!d->canvas) {
        d->writer.setPageLayout(layout);
        d->canvas = std::make_unique<QtCanvas>(d->writer);
        return *d->canvas;
    }
    d->writer.setPageLayout(layout);
    if (!d->canvas->newPage())
        throw nq::Error("Cannot start another PDF page");
    return *d->canvas;
}

void PdfFile::finish()
{
    if (d->finished)
        return;
    d->finished = true;
    d->canvas.reset();
}

void savePng(const QtCanvas& canvas, const std::string& path)
{
    const QImage* image = canvas.image();
    if (!image || !image->save(QString::fromUtf8(path.data(), qsizetype(path.size())), "PNG"))
        throw nq::Error("Cannot write the image " + path);
}

} // namespace platform
