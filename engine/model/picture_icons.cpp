/*
 * Builds the designer's empty-picture mark as the bytes of a 24-bit BMP file held in memory.
 * `bitmapFile` takes rows of key characters, looks each key up in a small palette, and writes the
 * headers followed by the pixel rows from the bottom up. `emptyPictureIcon` encodes the 16-row
 * picture once and returns a reference to that result.
 */
#include "engine/model/picture_icons.h"

#include "engine/core/binary_stream.h"

#include <array>
#include <cstdint>

namespace nq {
namespace {

struct PaletteEntry {
    char key;
    uint8_t red, green, blue;
};

constexpr PaletteEntry kPalette[] = {
    {'.', 0xFF, 0xFF, 0xFF}, {'k', 0x40, 0x40, 0x40}, {'s', 0xC8, 0xE6, 0xFF},
    {'y', 0xFF, 0xD2, 0x28}, {'g', 0x3C, 0xA0, 0x3C}, {'d', 0x1E, 0x64, 0x1E},
};

// A framed landscape: sky, sun and two hills.
constexpr std::array<const char*, 16> kEmptyPicture = {
    "................", ".kkkkkkkkkkkkkk.", ".kssssssssssssk.", ".ksssssssssyysk.",
    ".kssssssssyyyyk.", ".ksssssssssyysk.", ".ksssssgssssssk.", ".kssssgggsssssk.",
    ".ksssgggggssdsk.", ".kssgggggggdddk.", ".ksgggggggddddk.", ".kgggggggdddddk.",
    ".kggggggddddddk.", ".kkkkkkkkkkkkkk.", "................", "................",
};

// A 24-bit bottom-up bitmap file of the rows (top row first).
template <size_t Rows> std::string bitmapFile(const std::array<const char*, Rows>& rows, int width)
{
    // Each BMP pixel row is padded to a multiple of 4 bytes. A width of 16 gives 48 bytes, which
    // needs no padding. A width of 5 gives 15 bytes, and (15+3)&~3 rounds that up to 16.
    const int rowBytes = (width * 3 + 3) & ~3;
    const int pixelBytes = rowBytes * int(Rows);
    ByteWriter out;
    out.writeBytes("BM");
    // The file size is the 14-byte file header, plus the 40-byte info header, plus the pixels. For
    // 16 x 16 that is 54 + 768 = 822.
    out.writeU32(uint32_t(14 + 40 + pixelBytes));
    out.writeU32(0);
    out.writeU32(14 + 40);
    out.writeU32(40);
    out.writeI32(width);
    // A positive height means the rows are stored bottom-up, which is why the loop below starts at
    // the last row.
    out.writeI32(int32_t(Rows));
    out.writeU16(1);
    out.writeU16(24);
    out.writeU32(0);
    out.writeU32(uint32_t(pixelBytes));
    out.writeI32(3780); // 96 dpi
    out.writeI32(3780);
    out.writeU32(0);
    out.writeU32(0);
    // `r-- > 0` visits Rows-1 down to 0 without the unsigned index wrapping.
    for (size_t r = Rows; r-- > 0;) {
        const std::string_view row = rows[r];
        for (int x = 0; x < width; ++x) {
            // A row shorter than `width` is filled out with '.', and characters past `width` are
            // ignored.
            const char key = size_t(x) < row.size() ? row[size_t(x)] : '.';
            // A key that is not in the palette takes the first entry. If a key were listed twice,
            // the later entry would win.
            PaletteEntry colour = kPalette[0];
            for (const PaletteEntry& e : kPalette) {
                if (e.key == key)
                    colour = e;
            }
            // BMP stores each pixel in blue, green, red order.
            out.writeByte(colour.blue);
            out.writeByte(colour.green);
            out.writeByte(colour.red);
        }
        for (int pad = width * 3; pad < rowBytes; ++pad)
            out.writeByte(0);
    }
    return out.data();
}

} // namespace

const std::string& emptyPictureIcon()
{
    // The function-local static is built on the first call, and C++ makes that initialisation
    // thread-safe. The returned reference stays valid for the rest of the program.
    static const std::string icon = bitmapFile(kEmptyPicture, 16);
    return icon;
}

} // namespace nq
