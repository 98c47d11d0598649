#pragma once
// The natural size of an encoded picture, read from its header without decoding it:
// what keep-aspect fitting and unstretched pictures need to know.

#include "platform/geometry.h"

#include <optional>
#include <string_view>

namespace platform {

// Width and height in pixels of a BMP, ICO (its first image), PNG, GIF or JPEG image;
// for an enhanced metafile its frame and for a placeable Windows metafile its bounds,
// converted to 96 dpi screen pixels. Nothing for bytes of another kind or a header
// that is cut short.
std::optional<Size> encodedImageSize(std::string_view bytes);

// Answers whether the bytes are an enhanced metafile, or a Windows metafile (placeable
// or plain).
bool isEnhancedMetafile(std::string_view bytes);
bool isWindowsMetafile(std::string_view bytes);

} // namespace platform
