#include "platform/qt/qt_metafile.h"

#include "platform/image_size.h"
#include "platform/picture_check.h"

#include <QByteArray>
#include <QPainter>
#include <QRect>
#include <QSvgRenderer>
#include <cstdlib>
#include <dlfcn.h>
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace platform {

namespace {

// The converters are opened when the first metafile is drawn instead of being linked:
// linked, they load with every program, four libraries, though few reports hold a
// metafile. A converter that is not there leaves its pictures undrawn.
template <typename Functions> const Functions* openedConverter(const char* soname)
{
    static const std::optional<Functions> functions = [soname]() -> std::optional<Functions> {
        void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return std::nullopt;
        Functions f;
        bool complete = true;
        f.each([&](auto& function, const char* name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            complete = complete && function;
        });
        if (!complete)
            return std::nullopt;
        return f;
    }();
    return functions ? &*functions : nullptr;
}

struct EmfConverter {
    decltype(&::emf2svg) emf2svg = nullptr;
    template <typename F> void each(F&& find) { find(emf2svg, "emf2svg"); }
};

struct WmfConverter {
    decltype(&::wmf_api_create) api_create = nullptr;
    decltype(&::wmf_api_destroy) api_destroy = nullptr;
    decltype(&::wmf_mem_open) mem_open = nullptr;
    decltype(&::wmf_scan) scan = nullptr;
    decltype(&::wmf_display_size) display_size = nullptr;
    decltype(&::wmf_stream_create) stream_create = nullptr;
    decltype(&::wmf_stream_destroy) stream_destroy = nullptr;
    decltype(&::wmf_play) play = nullptr;
    decltype(&::wmf_svg_function) svg_function = nullptr;
    template <typename F> void each(F&& find)
    {
        find(api_create, "wmf_api_create");
        find(api_destroy, "wmf_api_destroy");
        find(mem_open, "wmf_mem_open");
        find(scan, "wmf_scan");
        find(display_size, "wmf_display_size");
        find(stream_create, "wmf_stream_create");
        find(stream_destroy, "wmf_stream_destroy");
        find(play, "wmf_play");
        find(svg_function, "wmf_svg_function");
    }
};

std::optional<QByteArray> enhancedMetafileToSvg(std::string_view metafile)
{
    const EmfConverter* emf = openedConverter<EmfConverter>(NQ_EMF2SVG_SONAME);
    if (!emf)
        return std::nullopt;
    // The converter takes a writable buffer; it reads only the metafile's own records.
    std::string contents(metafile);
    generatorOptions options{};
    options.nameSpace = const_cast<char*>("");
    options.svgDelimiter = true;
    options.emfplus = true;
    char* svg = nullptr;
    size_t svgLength = 0;
    const int converted =
        emf->emf2svg(contents.data(), contents.size(), &svg, &svgLength, &options);
    const std::unique_ptr<char, decltype(&std::free)> owned(svg, &std::free);
    if (converted != 1 || !svg || svgLength == 0)
        return std::nullopt;
    return QByteArray(svg, qsizetype(svgLength));
}

struct WmfApiDeleter {
    const WmfConverter* wmf;
    void operator()(wmfAPI* api) const { wmf->api_destroy(api); }
};
using WmfApi = std::unique_ptr<wmfAPI, WmfApiDeleter>;

std::optional<QByteArray> windowsMetafileToSvg(std::string_view metafile)
{
    if (metafile.size() > size_t(std::numeric_limits<long>::max()))
        return std::nullopt;
    const WmfConverter* wmf = openedConverter<WmfConverter>(NQ_WMF_SONAME);
    if (!wmf)
        return std::nullopt;
    wmfAPI_Options options{};
    options.function = wmf->svg_function;
    // Quiet: a damaged picture shows as a crossed frame, not as noise on the console.
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    wmfAPI* created = nullptr;
    const wmf_error_t status = wmf->api_create(&created, flags, &options);
    // The library frees everything it allocated, the SVG buffer included, on destroy.
    const WmfApi api(created, WmfApiDeleter{wmf});
    if (status != wmf_E_None || !api)
        return std::nullopt;

    // The library only reads from the buffer, though its signature is not const.
    std::string contents(metafile);
    if (wmf->mem_open(api.get(), reinterpret_cast<unsigned char*>(contents.data()),
                      long(contents.size())) != wmf_E_None)
        return std::nullopt;
    wmfD_Rect bounds{};
    if (wmf->scan(api.get(), 0, &bounds) != wmf_E_None)
        return std::nullopt;
    // The scan measures only what the records draw; a placeable picture is its header's
    // bounds, margins included, as its natural size says. The player works in points.
    if (const wmfFile file = api->File; file && file->placeable && file->pmh && file->pmh->Inch) {
        const wmfPlaceableMetaHeader& header = *file->pmh;
        const float pointsPerUnit = 72.0f / float(header.Inch);
        bounds.TL = {header.Left * pointsPerUnit, header.Top * pointsPerUnit};
        bounds.BR = {header.Right * pointsPerUnit, header.Bottom * pointsPerUnit};
    }
    unsigned int width = 0;
    unsigned int height = 0;
    if (wmf->display_size(api.get(), &width, &height, 96, 96) != wmf_E_None || width == 0 ||
        height == 0)
        return std::nullopt;

    wmf_svg_t* device = WMF_SVG_GetData(api.get());
    device->out = wmf->stream_create(api.get(), nullptr);
    if (!device->out)
        return std::nullopt;
    device->bbox = bounds;
    device->width = width;
    device->height = height;
    const wmf_error_t played = wmf->play(api.get(), 0, &bounds);
    char* svg = nullptr;
    unsigned long svgLength = 0;
    wmf->stream_destroy(api.get(), device->out, &svg, &svgLength);
    device->out = nullptr;
    if (played != wmf_E_None || !svg || svgLength == 0 ||
        svgLength > size_t(std::numeric_limits<qsizetype>::max()))
        return std::nullopt;
    return QByteArray(svg, qsizetype(svgLength));
}

} // namespace

bool playMetafile(QPainter& painter, const QRect& target, std::string_view metafile)
{
    // The converters trust every record and size they read.
    if (pictureRefusal(metafile))
        return false;
    std::optional<QByteArray> svg;
    if (isEnhancedMetafile(metafile))
        svg = enhancedMetafileToSvg(metafile);
    else if (isWindowsMetafile(metafile))
        svg = windowsMetafileToSvg(metafile);
    if (!svg)
        return false;
    QSvgRenderer renderer(*svg);
    if (!renderer.isValid())
        return false;
    if (!target.isEmpty())
        renderer.render(&painter, QRectF(target));
    return true;
}

} // namespace platform
