/*
 * Creates the Qt application on demand and writes drawn output into staged files. PdfFile runs one
 * QPdfWriter and one painter over a QFile opened on the staged descriptor, and hands out a new
 * QtCanvas for each page. savePng writes an image over such a QFile in the same way. Each write
 * path flushes the QFile and checks its error afterwards, so a failed write becomes an nq::Error
 * naming the target.
 */
#include "platform/qt/qt_page_files.h"

#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "platform/gbk_codec.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_translations.h"
#include "platform/staged_file.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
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
    // When no display variable is set, the offscreen platform is chosen; because the last argument
    // is 0, setenv never replaces a value that is already there.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        // Qt wants a private runtime folder and warns on every start without one.
        const std::string folder = "/tmp/runtime-" + std::to_string(getuid());
        mkdir(folder.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 0);
    }
    // Qt keeps argc and argv for the application's whole life, so they are static; the application
    // itself is built once, on the first call.
    static int argc = 1;
    static char name[] = "nqreport";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

} // namespace

void ensureGuiApplication()
{
    // Translations are installed on every call, whether the application was made here or was
    // already running.
    if (!QGuiApplication::instance())
        createApplication();
    installQtTranslations();
}

namespace {

nq::Error writeError(const StagedFile& staged, const QString& detail = {})
{
    std::string message =
        nq::text(nq::TextId::CannotWriteFile) + " \"" + utf8ToGbk(staged.target()) + "\"";
    if (!detail.isEmpty())
        message += ": " + fromQString(detail);
    return nq::Error(message);
}

// Qt's writers write through this file over the staged file's descriptor; its error
// state tells what Qt's writers do not (a full disk, a device gone).
void openOver(QFile& file, StagedFile& staged)
{
    // DontCloseHandle leaves the descriptor owned by the staged file, so closing the QFile does
    // not close it.
    if (!file.open(staged.handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throw writeError(staged, file.errorString());
}

void flushOrFail(QFile& file, StagedFile& staged)
{
    if (!file.flush() || file.error() != QFileDevice::NoError)
        throw writeError(staged, file.errorString());
    file.close();
}

} // namespace

struct PdfFile::Private {
    StagedFile& staged;
    QFile file;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    std::unique_ptr<QtCanvas> canvas;
    bool finished = false;

    explicit Private(StagedFile& f) : staged(f) {}
};

PdfFile::PdfFile(StagedFile& file, const std::string& title, int dpi)
    : d(std::make_unique<Private>(file))
{
    openOver(d->file, file);
    d->writer = std::make_unique<QPdfWriter>(&d->file);
    d->writer->setResolution(dpi);
    d->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    d->writer->setCreator(QStringLiteral("nqreport"));
    d->writer->setTitle(QString::fromUtf8(title.data(), qsizetype(title.size())));
}

PdfFile::~PdfFile()
{
    // The canvas gives back the painter's state when it is destroyed, so it must go before the
    // painter ends. No flush or error check happens here; only finish does that.
    d->canvas.reset();
    if (d->painter.isActive())
        d->painter.end();
}

int PdfFile::dpi() const
{
    return d->writer->resolution();
}

Canvas& PdfFile::beginPage(double widthMm, double heightMm)
{
    const QPageSize size(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    const QPageLayout layout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    // The previous page's canvas is released before the layout changes. The first page begins the
    // painter on the writer, and each later page turns with newPage.
    d->canvas.reset();
    d->writer->setPageLayout(layout);
    if (!d->painter.isActive()) {
        if (!d->painter.begin(d->writer.get()))
            throw writeError(d->staged);
    } else if (!d->writer->newPage()) {
        throw writeError(d->staged);
    }
    d->canvas = std::make_unique<QtCanvas>(d->painter);
    return *d->canvas;
}

void PdfFile::finish()
{
    // The flag is set before any step that can throw, so calling finish again never retries a
    // failed finish.
    if (d->finished)
        return;
    d->finished = true;
    d->canvas.reset();
    if (d->painter.isActive() && !d->painter.end())
        throw writeError(d->staged);
    d->writer.reset(); // a document without pages is completed here
    // The PDF is all in the QFile only after the writer is gone, so the flush check comes last.
    flushOrFail(d->file, d->staged);
}

void savePng(const QtCanvas& canvas, StagedFile& staged)
{
    if (!canvas.image())
        throw writeError(staged);
    savePng(*canvas.image(), staged);
}

void savePng(const QImage& image, StagedFile& staged)
{
    QFile file;
    openOver(file, staged);
    if (!image.save(&file, "PNG"))
        throw writeError(staged);
    flushOrFail(file, staged);
}

} // namespace platform
