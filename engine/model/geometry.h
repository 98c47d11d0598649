#pragma once
// Rectangles of report objects, in report units or device pixels.

#include <algorithm>
#include <cstdint>

namespace nq {

// Positions, sizes, margins and gaps that templates, prepared pages and scripts may give,
// in report units (paper sizes in tenths of a millimetre): far beyond any sheet, yet
// small enough that the sums and scalings of page, band and text layout stay in 32 bits.
inline constexpr int32_t kGeometryLimit = 1'000'000;
// Columns of a page or a band: more than any sheet shows side by side.
inline constexpr int32_t kColumnLimit = 100;
// Font sizes in points, either sign.
inline constexpr int32_t kFontSizeLimit = 10'000;

// Extents figured from geometry and from counts the data decide (lines of a text), in
// report units or device pixels: held where a few of them may still be added in 32 bits.
inline constexpr int32_t kDeviceLimit = 1 << 28;

// A value read from a file or a script, brought inside [-limit, limit]; a value inside
// is kept as it is, so a real template reads exactly as written.
inline int32_t clampGeometry(int64_t value, int32_t limit = kGeometryLimit)
{
    return int32_t(std::clamp<int64_t>(value, -int64_t(limit), limit));
}

// A column count read from a file or a script: none (0) up to kColumnLimit.
inline int32_t clampColumns(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, 0, kColumnLimit));
}

struct TnqRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    int32_t width() const { return Right - Left; }
    int32_t height() const { return Bottom - Top; }
    friend bool operator==(const TnqRect&, const TnqRect&) = default;
};

} // namespace nq
