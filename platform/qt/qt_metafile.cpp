#include "platform/qt/qt_metafile.h"

#include "platform/image_size.h"

#include <QByteArray>
#include <QPainter>
#include <QRect>
#include <QSvgRenderer>
#include <cstdlib>
#include <emf2svg.h>
#include <memory>
#include <string>

namespace platform {

bool playEnhancedMetafile(QPainter& painter, const QRect& target, std::string_view metafile)
{
    if (!isEnhancedMetafile(metafile))
        return false;
    // The converter takes a writable buffer; it reads only the metafile's own records.
    std::string contents(metafile);
    generatorOptions options{};
    options.nameSpace = const_cast<char*>("");
    options.svgDelimiter = true;
    options.emfplus = true;
    char* svg = nullptr;
    size_t svgLength = 0;
    const int converted = emf2svg(contents.data(), contents.size(), &svg, &svgLength, &options);
    const std::unique_ptr<char, decltype(&std::free)> owned(svg, &std::free);
    if (converted != 1 || !svg || svgLength == 0)
        return false;
    QSvgRenderer renderer(QByteArray(svg, qsizetype(svgLength)));
    if (!renderer.isValid())
        return false;
    if (!target.isEmpty())
        renderer.render(&painter, QRectF(target));
    return true;
}

} // namespace platform
