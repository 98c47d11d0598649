/*
 * Measures text as fixed-width cells from the GBK byte length of each character, and draws
 * nothing.
 */
#include "platform/fixed_width_canvas.h"

#include "engine/core/gbk_text.h"
#include "platform/device_limit.h"

#include <cstdlib>

namespace platform {

FixedWidthCanvas::FixedWidthCanvas(int charWidth, Size size, int dpi)
    : charWidth_(charWidth), caps_{dpi, dpi, size.cx, size.cy}
{
}

int FixedWidthCanvas::cellHeight() const
{
    int h = std::abs(font().height);
    return h == 0 ? 13 : h;
}

Size FixedWidthCanvas::textExtent(std::string_view text)
{
    int64_t width = 0;
    // Each character adds its byte count times charWidth plus the spacing; with width 10 and
    // spacing 0, "ab" and one double-byte character give 40.
    for (size_t i = 0; i < text.size();) {
        size_t n = nq::gbkCharLength(text, i);
        width += int64_t(n) * charWidth_ + charSpacing();
        i += n;
    }
    return {clampToDevice(width), cellHeight()};
}

TextMetrics FixedWidthCanvas::textMetrics()
{
    TextMetrics m;
    m.height = cellHeight();
    // Height 13 gives descent 2 and ascent 11.
    m.descent = m.height / 5;
    m.ascent = m.height - m.descent;
    m.internalLeading = 0;
    m.averageCharWidth = charWidth_;
    return m;
}

} // namespace platform
