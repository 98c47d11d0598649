/*
 * Renders one page to SVG in memory. A QtCanvas paints on a QSvgGenerator, which writes through a
 * QBuffer into a QByteArray. finish destroys the canvas to end painting, closes the buffer and
 * returns the bytes.
 */
#include "platform/qt/qt_svg_page.h"

#include "platform/qt/qt_canvas.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QSvgGenerator>

namespace platform {

struct SvgPage::Private {
    QByteArray bytes;
    // Declared after bytes because it writes into them.
    QBuffer buffer{&bytes};
    QSvgGenerator generator;
    std::unique_ptr<QtCanvas> canvas;
};

SvgPage::SvgPage(Size pixels, int dpi, const std::string& title) : d(std::make_unique<Private>())
{
    d->buffer.open(QIODevice::WriteOnly);
    d->generator.setOutputDevice(&d->buffer);
    d->generator.setSize(QSize(pixels.cx, pixels.cy));
    // Size and view box equal the pixel size, so one drawing unit is one pixel.
    d->generator.setViewBox(QRect(0, 0, pixels.cx, pixels.cy));
    d->generator.setResolution(dpi);
    d->generator.setTitle(QString::fromStdString(title));
    // The canvas paints on the generator, so it is reset in finish before the buffer is closed and
    // read.
    d->canvas = std::make_unique<QtCanvas>(d->generator);
}

SvgPage::~SvgPage() = default;

Canvas& SvgPage::canvas()
{
    return *d->canvas;
}

std::string SvgPage::finish()
{
    d->canvas.reset(); // ends the painting, which completes the document
    d->buffer.close();
    return d->bytes.toStdString();
}

} // namespace platform
