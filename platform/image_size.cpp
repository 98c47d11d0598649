/*
 * Reads image dimensions straight from header bytes: encodedImageSize picks a format by its
 * leading signature and hands a HeaderReader to that format's parser. Reads are guarded by
 * HeaderReader::has, so a cut header yields nullopt; in emfSize that guard is the 44-byte check of
 * isEnhancedMetafile. Each parser funnels its result through positive, which rejects zero,
 * negative and oversized sides. Metafile extents are converted to 96 dpi pixels.
 */
#include "platform/image_size.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace platform {
namespace {

// Reads fixed-width integers from a byte string; every read out of range fails the
// whole header.
class HeaderReader {
public:
    explicit HeaderReader(std::string_view bytes) : bytes_(bytes) {}

    bool has(size_t offset, size_t count) const
    {
        // Written as a subtraction so that offset + count cannot overflow size_t.
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    uint32_t byteAt(size_t offset) const { return static_cast<unsigned char>(bytes_[offset]); }
    // Little-endian: bytes 01 02 read as 0x0201, while be below reads them as 0x0102.
    uint32_t le(size_t offset, int count) const
    {
        uint32_t v = 0;
        for (int i = count - 1; i >= 0; --i)
            v = (v << 8) | byteAt(offset + size_t(i));
        return v;
    }
    uint32_t be(size_t offset, int count) const
    {
        uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v = (v << 8) | byteAt(offset + size_t(i));
        return v;
    }
    size_t size() const { return bytes_.size(); }

private:
    std::string_view bytes_;
};

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEmfSignature = 0x464D4520; // " EMF"

// Accepts each side from 1 to 1 << 24 (16777216); anything else, including a side rounded to zero,
// is no size.
std::optional<Size> positive(long long width, long long height)
{
    if (width <= 0 || height <= 0 || width > 1 << 24 || height > 1 << 24)
        return std::nullopt;
    return Size{int(width), int(height)};
}

std::optional<Size> bmpSize(const HeaderReader& r)
{
    if (!r.has(14, 4))
        return std::nullopt;
    const uint32_t headerSize = r.le(14, 4);
    // A 12-byte header stores 16-bit width and height; the larger headers store signed 32-bit
    // ones.
    if (headerSize == 12) {
        if (!r.has(18, 4))
            return std::nullopt;
        return positive(r.le(18, 2), r.le(20, 2));
    }
    if (!r.has(18, 8))
        return std::nullopt;
    const auto width = int32_t(r.le(18, 4));
    const auto height = int32_t(r.le(22, 4)); // negative: stored top-down
    return positive(width, std::llabs(height));
}

std::optional<Size> icoSize(const HeaderReader& r)
{
    if (!r.has(6, 2))
        return std::nullopt;
    const uint32_t width = r.byteAt(6);
    const uint32_t height = r.byteAt(7);
    // A stored 0 stands for 256 pixels.
    return positive(width == 0 ? 256 : width, height == 0 ? 256 : height);
}

std::optional<Size> jpegSize(const HeaderReader& r)
{
    size_t p = 2;
    // Walks the marker segments from just after the start-of-image marker; each step needs four
    // readable bytes, the marker and its length.
    while (r.has(p, 4)) {
        if (r.byteAt(p) != 0xFF)
            return std::nullopt;
        const uint32_t marker = r.byteAt(p + 1);
        if (marker == 0xFF) { // fill byte
            ++p;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            p += 2;
            continue;
        }
        const uint32_t length = r.be(p + 2, 2);
        // Start-of-frame markers; C4, C8 and CC share the range but are other segments. The frame
        // header holds the height at p+5 and the width at p+7.
        const bool frameHeader =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (!r.has(p + 5, 4))
                return std::nullopt;
            return positive(r.be(p + 7, 2), r.be(p + 5, 2));
        }
        // Reaching end of image or start of scan means no frame header came first; a length under
        // 2 cannot even cover its own length field.
        if (marker == 0xD9 || marker == 0xDA || length < 2)
            return std::nullopt;
        p += 2 + length;
    }
    return std::nullopt;
}

// Has no bounds checks of its own and relies on isEnhancedMetafile having confirmed 44 bytes. A
// frame 2540 units wide is one inch, which gives 96 pixels.
std::optional<Size> emfSize(const HeaderReader& r)
{
    const auto left = int32_t(r.le(24, 4));
    const auto top = int32_t(r.le(28, 4));
    const auto right = int32_t(r.le(32, 4));
    const auto bottom = int32_t(r.le(36, 4));
    // The frame is in hundredths of a millimetre.
    return positive(std::llround((double(right) - left) * 96 / 2540),
                    std::llround((double(bottom) - top) * 96 / 2540));
}

std::optional<Size> placeableWmfSize(const HeaderReader& r)
{
    if (!r.has(6, 10))
        return std::nullopt;
    const auto left = int16_t(r.le(6, 2));
    const auto top = int16_t(r.le(8, 2));
    const auto right = int16_t(r.le(10, 2));
    const auto bottom = int16_t(r.le(12, 2));
    // Bounds 0 to 1440 at 1440 units per inch give 96 pixels; zero units per inch would divide by
    // zero.
    const uint32_t unitsPerInch = r.le(14, 2);
    if (unitsPerInch == 0)
        return std::nullopt;
    return positive(std::llround((double(right) - left) * 96 / unitsPerInch),
                    std::llround((double(bottom) - top) * 96 / unitsPerInch));
}

} // namespace

bool isEnhancedMetafile(std::string_view bytes)
{
    const HeaderReader r(bytes);
    return r.has(0, 44) && r.le(0, 4) == 1 && r.le(40, 4) == kEmfSignature;
}

bool isWindowsMetafile(std::string_view bytes)
{
    const HeaderReader r(bytes);
    if (r.has(0, 4) && r.le(0, 4) == kPlaceableKey)
        return true;
    return r.has(0, 18) && (r.le(0, 2) == 1 || r.le(0, 2) == 2) && r.le(2, 2) == 9;
}

std::optional<Size> encodedImageSize(std::string_view bytes)
{
    const HeaderReader r(bytes);
    if (bytes.starts_with("BM"))
        return bmpSize(r);
    if (bytes.starts_with(std::string_view("\x89PNG\r\n\x1A\n", 8)))
        return r.has(16, 8) ? positive(r.be(16, 4), r.be(20, 4)) : std::nullopt;
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a"))
        return r.has(6, 4) ? positive(r.le(6, 2), r.le(8, 2)) : std::nullopt;
    if (bytes.starts_with("\xFF\xD8"))
        return jpegSize(r);
    if (isEnhancedMetafile(bytes))
        return emfSize(r);
    if (r.has(0, 4) && r.le(0, 4) == kPlaceableKey)
        return placeableWmfSize(r);
    // An icon directory: reserved word 0, type 1 or 2, and at least one image.
    if (r.has(0, 6) && r.le(0, 2) == 0 && (r.le(2, 2) == 1 || r.le(2, 2) == 2) && r.le(4, 2) > 0)
        return icoSize(r);
    return std::nullopt;
}

} // namespace platform
