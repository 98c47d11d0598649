/*
 * Turns a stored colour value into the explicit colour to paint with. System colours are looked up
 * in a fixed table of the desktop scheme's defaults, indexed by the value's low 24 bits.
 */
#include "platform/color.h"

#include <array>

namespace platform {

namespace {

// The default desktop scheme, by system colour index (scroll bar, background, active
// caption, ..., menu bar).
constexpr std::array<Color, 31> systemColors = {
    rgb(200, 200, 200), rgb(0, 0, 0),       rgb(153, 180, 209), rgb(191, 205, 219),
    rgb(240, 240, 240), rgb(255, 255, 255), rgb(100, 100, 100), rgb(0, 0, 0),
    rgb(0, 0, 0),       rgb(0, 0, 0),       rgb(180, 180, 180), rgb(244, 247, 252),
    rgb(171, 171, 171), rgb(0, 120, 215),   rgb(255, 255, 255), rgb(240, 240, 240),
    rgb(160, 160, 160), rgb(109, 109, 109), rgb(0, 0, 0),       rgb(0, 0, 0),
    rgb(255, 255, 255), rgb(105, 105, 105), rgb(227, 227, 227), rgb(0, 0, 0),
    rgb(255, 255, 225), rgb(0, 0, 0),       rgb(0, 102, 204),   rgb(185, 209, 234),
    rgb(215, 228, 242), rgb(51, 153, 255),  rgb(240, 240, 240),
};

} // namespace

Color resolveColor(Color c)
{
    // Tested first because clNone has no system-colour high byte, and masked like an explicit
    // colour it would become 0xFFFFFF, which is white.
    if (c == clNone)
        return clNone;
    if (isSystemColor(c)) {
        Color index = c & 0xFFFFFF;
        return index < systemColors.size() ? systemColors[index] : clBlack;
    }
    // Keeps only the 0x00BBGGRR bits, so 0x02FF0000 paints as 0xFF0000.
    return c & 0xFFFFFF;
}

} // namespace platform
