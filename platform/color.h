#pragma once
// Colour values as report templates store them: 0x00BBGGRR for an explicit colour
// (red in the low byte), 0x80000000 plus an index for a colour of the desktop scheme,
// and clNone for "nothing is filled".

#include <cstdint>

namespace platform {

using Color = uint32_t;

inline constexpr Color clNone = 0x1FFFFFFF;
inline constexpr Color clBlack = 0x000000;
inline constexpr Color clWhite = 0xFFFFFF;
inline constexpr Color systemColorBase = 0x80000000;

inline constexpr Color rgb(int r, int g, int b)
{
    return Color(r & 0xFF) | (Color(g & 0xFF) << 8) | (Color(b & 0xFF) << 16);
}
inline constexpr int redOf(Color c)
{
    return int(c & 0xFF);
}
inline constexpr int greenOf(Color c)
{
    return int((c >> 8) & 0xFF);
}
inline constexpr int blueOf(Color c)
{
    return int((c >> 16) & 0xFF);
}

inline constexpr bool isSystemColor(Color c)
{
    return (c & 0xFF000000) == systemColorBase;
}

// The explicit colour to paint with: system colours become the desktop scheme's default
// (an unknown index becomes black); explicit colours lose any stray high byte; clNone
// stays clNone.
Color resolveColor(Color c);

} // namespace platform
