#include "platform/picture_check.h"

#include "platform/image_size.h"

#include <cstdlib>

namespace platform {
namespace {

using Refusal = std::optional<std::string>;

// Little-endian reads inside a byte string; the callers check the range first.
class Bytes {
public:
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

    size_t size() const { return bytes_.size(); }
    bool has(uint64_t offset, uint64_t count) const
    {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    uint32_t u8(size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
    uint32_t u16(size_t at) const { return u8(at) | u8(at + 1) << 8; }
    uint32_t u32(size_t at) const { return u16(at) | u16(at + 2) << 16; }
    int32_t i32(size_t at) const { return int32_t(u32(at)); }
    uint32_t be32(size_t at) const
    {
        return u8(at) << 24 | u8(at + 1) << 16 | u8(at + 2) << 8 | u8(at + 3);
    }
    std::string_view view() const { return bytes_; }

private:
    std::string_view bytes_;
};

Refusal tooManyPixels(int64_t width, int64_t height, const std::string& where)
{
    if (width > 0 && height > 0 && width <= kMaxPicturePixels && height <= kMaxPicturePixels &&
        width * height <= kMaxPicturePixels)
        return std::nullopt;
    return where + " claims " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// A device-independent bitmap: its header at `at`, `length` bytes of header, colour
// table and pixels. With `pixelsFollow`, an uncompressed bitmap's rows must all be
// there (the metafile converters read them straight from memory).
Refusal dibRefusal(const Bytes& b, size_t at, uint64_t length, bool pixelsFollow,
                   const std::string& where)
{
    if (length < 4 || !b.has(at, length))
        return where + " is cut short";
    const uint32_t headerSize = b.u32(at);
    int64_t width = 0;
    int64_t height = 0;
    uint32_t planes = 0;
    uint32_t bitCount = 0;
    uint32_t compression = 0;
    uint64_t colours = 0;
    uint64_t colourSize = 4;
    if (headerSize == 12) {
        if (length < 12)
            return where + " is cut short";
        width = b.u16(at + 4);
        height = b.u16(at + 6);
        planes = b.u16(at + 8);
        bitCount = b.u16(at + 10);
        colourSize = 3;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 64 ||
               headerSize == 108 || headerSize == 124) {
        if (length < headerSize)
            return where + " is cut short";
        width = b.i32(at + 4);
        height = std::llabs(int64_t(b.i32(at + 8))); // negative: rows stored top-down
        planes = b.u16(at + 12);
        bitCount = b.u16(at + 14);
        compression = b.u32(at + 16);
        colours = b.u32(at + 32);
    } else {
        return where + " has a bitmap header of size " + std::to_string(headerSize);
    }
    if (planes != 1)
        return where + " has " + std::to_string(planes) + " colour planes";
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32)
        return where + " has " + std::to_string(bitCount) + " bits per pixel";
    // Uncompressed, run-length encoded with 8 or 4 bits, or masked 16/32 bits.
    const bool known = compression == 0 || (compression == 1 && bitCount == 8) ||
                       (compression == 2 && bitCount == 4) ||
                       (compression == 3 && (bitCount == 16 || bitCount == 32));
    if (!known)
        return where + " has compression " + std::to_string(compression);
    if (Refusal r = tooManyPixels(width, height, where))
        return r;
    if (bitCount <= 8) {
        const uint64_t most = uint64_t(1) << bitCount;
        if (colours == 0)
            colours = most;
        if (colours > most)
            return where + " has " + std::to_string(colours) + " colours";
    } else if (colours > 256) {
        return where + " has " + std::to_string(colours) + " colours";
    }
    const uint64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
    const uint64_t table = uint64_t(headerSize) + masks + colours * colourSize;
    if (!pixelsFollow)
        return std::nullopt;
    uint64_t pixels = 0;
    if (compression == 0 || compression == 3)
        pixels = (uint64_t(width) * bitCount + 31) / 32 * 4 * uint64_t(height);
    if (table > length || pixels > length - table)
        return where + " is cut short";
    return std::nullopt;
}

// --- Windows metafiles ------------------------------------------------------------------

// Where the bitmap of a record starts, counted from the record's first byte, for the
// records that carry one; 0 for the others.
size_t wmfBitmapOffset(uint32_t function, uint64_t recordWords)
{
    switch (function) {
    case 0x0940: // META_DIBBITBLT: without a bitmap the record has its plain size
        return recordWords == (function >> 8) + 3 ? 0 : 22;
    case 0x0B41: // META_DIBSTRETCHBLT
        return recordWords == (function >> 8) + 3 ? 0 : 26;
    case 0x0F43: // META_STRETCHDIB
        return 28;
    case 0x0D33: // META_SETDIBTODEV
        return 24;
    case 0x0142: // META_DIBCREATEPATTERNBRUSH
        return 10;
    default:
        return 0;
    }
}

// An old device-dependent bitmap (META_BITBLT, META_STRETCHBLT,
// META_CREATEPATTERNBRUSH): type, width, height, bytes per row, planes, bits per pixel.
Refusal bitmap16Refusal(const Bytes& b, size_t at, uint64_t length, const std::string& where)
{
    if (length < 10 || !b.has(at, length))
        return where + " is cut short";
    const int64_t width = int16_t(b.u16(at + 2));
    const int64_t height = int16_t(b.u16(at + 4));
    const int64_t rowBytes = int16_t(b.u16(at + 6));
    if (Refusal r = tooManyPixels(width, height, where))
        return r;
    if (rowBytes < 0 || uint64_t(rowBytes) * uint64_t(height) > length)
        return where + " is cut short";
    return std::nullopt;
}

Refusal windowsMetafileRefusal(const Bytes& b)
{
    size_t start = 0;
    if (b.has(0, 4) && b.u32(0) == 0x9AC6CDD7)
        start = 22;
    if (!b.has(start, 18))
        return std::string("the Windows metafile's header is cut short");
    const uint32_t type = b.u16(start);
    if ((type != 1 && type != 2) || b.u16(start + 2) != 9)
        return std::string("the Windows metafile's header is damaged");
    // The converter sizes its record buffer by the largest record the header names.
    const uint64_t largest = b.u32(start + 12);
    if (largest > b.size() / 2)
        return "the Windows metafile's header names a record of " + std::to_string(largest) +
               " words";
    size_t at = start + 18;
    for (int index = 1;; ++index) {
        const std::string where = "record " + std::to_string(index) + " of the Windows metafile";
        if (!b.has(at, 6))
            return "the Windows metafile ends without its last record";
        const uint64_t words = b.u32(at);
        const uint32_t function = b.u16(at + 4);
        if (words < 3)
            return where + " has a size of " + std::to_string(words) + " words";
        if (!b.has(at, words * 2))
            return where + " runs past the end of the file";
        if (words > largest)
            return where + " is larger than the header says a record is";
        // The converter ends only at an end record of its plain size and plays on
        // past any other, so a longer one would hide the records behind it.
        if (function == 0) // META_EOF
            return words == 3 ? std::nullopt
                              : Refusal(where + " ends the metafile with a size of " +
                                        std::to_string(words) + " words");
        const uint64_t length = words * 2;
        if (const size_t dib = wmfBitmapOffset(function, words)) {
            if (dib >= length)
                return where + " is cut short";
            if (Refusal r = dibRefusal(b, at + dib, length - dib, true, "the bitmap of " + where))
                return r;
        } else if (function == 0x0922 || function == 0x0B23 || function == 0x01F9) {
            // META_BITBLT / META_STRETCHBLT with their bitmap, META_CREATEPATTERNBRUSH
            const size_t offset = function == 0x01F9 ? 6 : function == 0x0922 ? 22 : 26;
            if (function == 0x01F9 || words != (function >> 8) + 3) {
                if (offset >= length)
                    return where + " is cut short";
                if (Refusal r =
                        bitmap16Refusal(b, at + offset, length - offset, "the bitmap of " + where))
                    return r;
            }
        }
        at += length;
    }
}

// --- Enhanced metafiles -----------------------------------------------------------------

// The bitmaps an enhanced metafile record carries: where their four offset and size
// fields are in the record. Masks of MASKBLT and PLGBLT are a second bitmap.
int emfBitmapFields(uint32_t type, size_t fields[2])
{
    switch (type) {
    case 76:  // EMR_BITBLT
    case 77:  // EMR_STRETCHBLT
    case 114: // EMR_ALPHABLEND
    case 116: // EMR_TRANSPARENTBLT
        fields[0] = 84;
        return 1;
    case 78: // EMR_MASKBLT
        fields[0] = 84;
        fields[1] = 112;
        return 2;
    case 79: // EMR_PLGBLT
        fields[0] = 96;
        fields[1] = 124;
        return 2;
    case 80: // EMR_SETDIBITSTODEVICE
    case 81: // EMR_STRETCHDIBITS
        fields[0] = 48;
        return 1;
    case 93: // EMR_CREATEMONOBRUSH
    case 94: // EMR_CREATEDIBPATTERNBRUSHPT
        fields[0] = 16;
        return 1;
    default:
        return 0;
    }
}

// The header's description (application and picture names, each ended by a zero
// character) is read by the converter up to a zero character, whatever its length
// field says: it must lie inside the header record and be ended there.
Refusal emfDescriptionRefusal(const Bytes& b, uint64_t headerSize)
{
    const uint64_t characters = b.u32(60);
    const uint64_t offset = b.u32(64);
    if (offset == 0 && characters == 0)
        return std::nullopt;
    const std::string refusal = "the enhanced metafile's description lies outside its header";
    if (offset < 88 || offset > headerSize || characters * 2 > headerSize - offset)
        return refusal;
    for (uint64_t at = offset; at + 2 <= headerSize; at += 2)
        if (b.u16(at) == 0)
            return std::nullopt;
    return refusal;
}

Refusal enhancedMetafileRefusal(const Bytes& b)
{
    size_t at = 0;
    for (int index = 1;; ++index) {
        const std::string where = "record " + std::to_string(index) + " of the enhanced metafile";
        if (!b.has(at, 8))
            return "the enhanced metafile ends without its last record";
        const uint32_t type = b.u32(at);
        const uint64_t size = b.u32(at + 4);
        if (size < 8 || size % 4 != 0)
            return where + " has a size of " + std::to_string(size) + " bytes";
        if (!b.has(at, size))
            return where + " runs past the end of the file";
        if (index == 1 && (type != 1 || size < 88))
            return std::string("the enhanced metafile's header is damaged");
        if (index == 1)
            if (Refusal r = emfDescriptionRefusal(b, size))
                return r;
        if (type == 14) // EMR_EOF
            return std::nullopt;
        size_t fields[2] = {0, 0};
        const int count = emfBitmapFields(type, fields);
        for (int i = 0; i < count; ++i) {
            if (fields[i] + 16 > size)
                return where + " is cut short";
            const uint64_t headerAt = b.u32(at + fields[i]);
            const uint64_t headerSize = b.u32(at + fields[i] + 4);
            const uint64_t bitsAt = b.u32(at + fields[i] + 8);
            const uint64_t bitsSize = b.u32(at + fields[i] + 12);
            if (headerSize == 0)
                continue; // a pattern fill without a source bitmap
            if (headerAt > size || headerSize > size - headerAt || bitsAt > size ||
                bitsSize > size - bitsAt)
                return "the bitmap of " + where + " lies outside it";
            if (Refusal r =
                    dibRefusal(b, at + headerAt, headerSize, false, "the bitmap of " + where))
                return r;
            // The pixels are where the record says, not behind the header: hand their
            // size to the same test through a header followed by them.
            const uint32_t compression = headerSize >= 40 ? b.u32(at + headerAt + 16) : 0;
            if (compression == 0 || compression == 3) {
                const bool core = b.u32(at + headerAt) == 12;
                const int64_t width = core ? b.u16(at + headerAt + 4) : b.i32(at + headerAt + 4);
                const int64_t height =
                    core ? b.u16(at + headerAt + 6) : std::llabs(int64_t(b.i32(at + headerAt + 8)));
                const uint32_t bits = b.u16(at + headerAt + (core ? 10 : 14));
                const uint64_t rows = (uint64_t(width) * bits + 31) / 32 * 4 * uint64_t(height);
                if (rows > bitsSize)
                    return "the bitmap of " + where + " is cut short";
            }
        }
        at += size;
    }
}

// --- Images -----------------------------------------------------------------------------

Refusal iconRefusal(const Bytes& b)
{
    const uint32_t count = b.u16(4);
    if (!b.has(6, uint64_t(count) * 16))
        return std::string("the icon's directory is cut short");
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 6 + size_t(i) * 16;
        const std::string where = "image " + std::to_string(i + 1) + " of the icon";
        const uint64_t length = b.u32(entry + 8);
        const uint64_t offset = b.u32(entry + 12);
        if (!b.has(offset, length))
            return where + " lies outside the file";
        const std::string_view image = b.view().substr(size_t(offset), size_t(length));
        if (image.starts_with(std::string_view("\x89PNG\r\n\x1A\n", 8))) {
            const Bytes png(image);
            if (!png.has(16, 8))
                return where + " is cut short";
            if (Refusal r = tooManyPixels(png.be32(16), png.be32(20), where))
                return r;
            continue;
        }
        // A bitmap without its file header, twice as high as the icon: colours, then mask.
        if (Refusal r = dibRefusal(b, size_t(offset), length, false, where))
            return r;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> pictureRefusal(std::string_view bytes)
{
    if (bytes.size() > kMaxPictureBytes)
        return "the picture has " + std::to_string(bytes.size()) + " bytes";
    const Bytes b(bytes);
    if (isEnhancedMetafile(bytes))
        return enhancedMetafileRefusal(b);
    if (isWindowsMetafile(bytes))
        return windowsMetafileRefusal(b);
    if (bytes.starts_with("BM"))
        return dibRefusal(b, 14, b.size() - 14, false, "the bitmap");
    if (bytes.starts_with(std::string_view("\x89PNG\r\n\x1A\n", 8))) {
        if (!b.has(16, 8))
            return std::string("the PNG image is cut short");
        return tooManyPixels(b.be32(16), b.be32(20), "the PNG image");
    }
    const std::optional<Size> size = encodedImageSize(bytes);
    if (!size)
        return std::string("the picture is no image of a known kind or its header is damaged");
    if (Refusal r = tooManyPixels(size->cx, size->cy, "the picture"))
        return r;
    if (b.has(0, 6) && b.u16(0) == 0 && (b.u16(2) == 1 || b.u16(2) == 2))
        return iconRefusal(b);
    return std::nullopt;
}

} // namespace platform
