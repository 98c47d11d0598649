/*
 * Works out the pixel size of one page's image from its size in report units and the zoom. When
 * the asked size would pass kMaxPageImagePixels, the scale is lowered to fit, and the result
 * carries a warning naming the page, the size asked and the zoom used.
 */
#include "platform/page_image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

PageImageSize pageImageSize(double width, double height, double zoom, const std::string& page)
{
    PageImageSize result;
    // Written with ! so that NaN fails as well. Any non-positive input returns the default
    // one-by-one image at scale 1 with no warning.
    if (!(width > 0) || !(height > 0) || !(zoom > 0))
        return result;
    const double askedWidth = std::ceil(width * zoom);
    const double askedHeight = std::ceil(height * zoom);
    double scale = zoom;
    if (askedWidth * askedHeight > double(kMaxPageImagePixels)) {
        // This is the scale whose unrounded area is exactly the limit. For example, 1000 × 1000
        // units at zoom 20 asks for 400 megapixels, so the scale starts at 10 (10000 × 10000
        // pixels).
        scale = std::sqrt(double(kMaxPageImagePixels) / (width * height));
        // ceil below may add a pixel each way; step down until it fits.
        while (std::ceil(width * scale) * std::ceil(height * scale) > double(kMaxPageImagePixels))
            scale *= 0.999;
    }
    const double pixelWidth =
        std::clamp(std::ceil(width * scale), 1.0, double(kMaxPageImagePixels));
    const double pixelHeight =
        std::clamp(std::ceil(height * scale), 1.0, double(kMaxPageImagePixels));
    result.pixels = {int(pixelWidth), int(pixelHeight)};
    result.scale = scale;
    // Only a lowered scale warns, and the message quotes the sizes asked before lowering.
    if (scale < zoom) {
        char text[300];
        std::snprintf(text, sizeof text,
                      "%s: an image of %.0f x %.0f pixels is more than the %lld megapixels an "
                      "image may have; the page is drawn smaller, at zoom %.3g",
                      page.c_str(), askedWidth, askedHeight,
                      static_cast<long long>(kMaxPageImagePixels / 1'000'000), scale);
        result.warning = text;
    }
    return result;
}

} // namespace platform
