#pragma once
// What a picture's bytes must pass before a decoder or a metafile converter sees them.
// The converters trust the records they are given: a bitmap header of size 0 inside a
// Windows metafile sends one of them round for ever, and a header that claims a huge
// bitmap makes a decoder allocate it. A picture that fails is not drawn at all.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The most bytes a picture may have, and the most pixels of one bitmap in it (a whole
// image, or a bitmap inside a metafile): far beyond a scanned A4 page at 600 dpi.
constexpr size_t kMaxPictureBytes = size_t(64) << 20;
constexpr int64_t kMaxPicturePixels = 50'000'000;

// Why these bytes may not be decoded or played, in a few words ("the bitmap header of
// record 1 of the Windows metafile has size 0"); nothing when they may. Bytes of a kind
// no decoder here reads are refused too. Images are checked by their headers only
// (BMP, ICO, PNG, GIF, JPEG); metafiles (enhanced, Windows with or without the
// placeable header) record by record, with every bitmap inside them.
std::optional<std::string> pictureRefusal(std::string_view bytes);

} // namespace platform
