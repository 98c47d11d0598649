#pragma once
// The extent a canvas gives for what the data decide (the characters of a text times a
// spacing a template gives), in device pixels.

#include <algorithm>
#include <cstdint>

namespace platform {

// Far beyond any device, yet a few such extents still add up in an int.
inline constexpr int kDeviceLimit = 1 << 28;

inline int clampToDevice(int64_t value)
{
    return int(std::clamp<int64_t>(value, -kDeviceLimit, kDeviceLimit));
}

} // namespace platform
