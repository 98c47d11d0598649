#include "platform/page_image.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace platform;

// A page's image keeps the size asked for up to 100 megapixels; beyond, the whole page
// is drawn smaller in its own proportions and a warning names the page.
TEST(PageImage, SizeIsHeldToTheMostPixelsAnImageMayHave)
{
    const struct {
        double width, height, zoom;
        Size pixels; // {0, 0}: reduced
    } cases[] = {
        {794, 1123, 1.0, {794, 1123}},  // A4 at 96 dpi
        {794, 1123, 2.5, {1985, 2808}}, // rounded up
        {794, 1123, 20.0, {0, 0}},      // A4 at zoom 20
        {18037, 18037, 1.0, {0, 0}},    // a custom paper of 5 m x 5 m
        {100000, 1, 2000.0, {0, 0}},    // a strip stays a strip
        {0, 1123, 1.0, {1, 1}},         // no sheet: one pixel
    };
    for (const auto& c : cases) {
        const PageImageSize image = pageImageSize(c.width, c.height, c.zoom, "page 7");
        const int64_t pixels = int64_t(image.pixels.cx) * image.pixels.cy;
        if (c.pixels.cx > 0) {
            EXPECT_EQ(image.pixels, c.pixels) << c.width << " x " << c.height << " at " << c.zoom;
            EXPECT_TRUE(image.warning.empty());
            continue;
        }
        // Nearly all the pixels allowed, in the page's proportions.
        EXPECT_LE(pixels, kMaxPageImagePixels);
        EXPECT_GE(pixels, kMaxPageImagePixels * 99 / 100);
        EXPECT_EQ(image.pixels.cx, int(std::ceil(c.width * image.scale)));
        EXPECT_EQ(image.pixels.cy, int(std::ceil(c.height * image.scale)));
        EXPECT_LT(image.scale, c.zoom);
        EXPECT_EQ(image.warning.rfind("page 7: an image of ", 0), 0u) << image.warning;
    }
}
