#pragma once
// The size of the image of one page, held to a number of pixels a program can hold:
// a custom paper of five metres, or an A4 page at a zoom of 20, would otherwise ask for
// gigabytes. Every route that draws a page into an image takes its size from here.

#include "platform/geometry.h"

#include <cstdint>
#include <string>

namespace platform {

// 100 megapixels: an A4 page at about 1200 dpi.
constexpr int64_t kMaxPageImagePixels = 100'000'000;

struct PageImageSize {
    Size pixels{1, 1};   // at least one pixel each way
    double scale = 1.0;  // pixels per report unit actually used
    std::string warning; // why the image is smaller than asked (UTF-8); empty when it is not
};

// A sheet of `width` × `height` report units drawn at `zoom` pixels per unit. When that
// is more than kMaxPageImagePixels the whole page is drawn smaller, keeping its
// proportions, and the warning names `page` ("page 3"), the size asked and the zoom
// it is drawn at. A route that can only draw at whole dots per inch takes the next
// resolution below `scale`.
PageImageSize pageImageSize(double width, double height, double zoom, const std::string& page);

} // namespace platform
