#pragma once
// Rectangles of report objects, in report units or device pixels.

#include <cstdint>

namespace nq {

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
