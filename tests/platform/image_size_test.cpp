/*
 * Tests encodedImageSize, which reads an image's natural size from the start of its bytes. It also
 * tests isEnhancedMetafile and isWindowsMetafile. Helper functions build just enough of each
 * format's header: a bitmap, PNG, JPEG, icon, enhanced metafile or placeable metafile. The table
 * then checks the size read, or no size for unknown, empty, truncated or zero-width input.
 */
#include "engine/core/binary_stream.h"
#include "platform/image_size.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

std::string bmp(int width, int height, uint32_t headerSize = 40)
{
    nq::ByteWriter w;
    w.writeBytes("BM");
    w.writeU32(0);
    w.writeU32(0);
    w.writeU32(54);
    w.writeU32(headerSize);
    // A 12-byte header stores 16-bit unsigned dimensions; larger headers store signed 32-bit ones,
    // where a negative height marks a top-down bitmap.
    if (headerSize == 12) {
        w.writeU16(uint16_t(width));
        w.writeU16(uint16_t(height));
    } else {
        w.writeI32(width);
        w.writeI32(height);
    }
    w.writeU16(1);
    return w.take();
}

std::string png(uint32_t width, uint32_t height)
{
    std::string s("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    for (uint32_t v : {width, height}) {
        // PNG stores width and height big-endian, most significant byte first, right after the
        // IHDR chunk name.
        for (int shift = 24; shift >= 0; shift -= 8)
            s.push_back(char((v >> shift) & 0xFF));
    }
    return s;
}

// A JPEG start with an application segment before the frame header.
std::string jpeg(int width, int height)
{
    std::string s("\xFF\xD8\xFF\xE0\x00\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20);
    s += std::string("\xFF\xC0\x00\x11\x08", 5);
    // The frame header gives height before width, each as two big-endian bytes.
    s.push_back(char(height >> 8));
    s.push_back(char(height & 0xFF));
    s.push_back(char(width >> 8));
    s.push_back(char(width & 0xFF));
    s += std::string(10, '\0');
    return s;
}

std::string ico(int width, int height)
{
    nq::ByteWriter w;
    w.writeU16(0);
    w.writeU16(1);
    w.writeU16(1);
    // A byte can hold only 0 to 255, so ico(0, 0) stands for an icon of 256 by 256.
    w.writeByte(uint8_t(width));
    w.writeByte(uint8_t(height));
    return w.take();
}

// An enhanced metafile header with its frame in hundredths of a millimetre.
std::string emf(int32_t frameWidth, int32_t frameHeight)
{
    nq::ByteWriter w;
    w.writeU32(1);   // EMR_HEADER
    w.writeU32(108); // record size
    for (int i = 0; i < 4; ++i)
        w.writeI32(0); // bounds
    w.writeI32(0);
    w.writeI32(0);
    // In hundredths of a millimetre: 10000 is 100 mm, which at 96 per inch is 100 / 25.4 × 96 ≈
    // 377.95, read as 378. 5000 gives about 188.98, read as 189.
    w.writeI32(frameWidth);
    w.writeI32(frameHeight);
    w.writeU32(0x464D4520);
    w.writeBytes(std::string(64, '\0'));
    return w.take();
}

std::string placeableWmf(int16_t right, int16_t bottom, uint16_t unitsPerInch)
{
    nq::ByteWriter w;
    w.writeU32(0x9AC6CDD7);
    w.writeU16(0);
    w.writeI16(0);
    w.writeI16(0);
    // right and bottom are in units of unitsPerInch: 2880 / 1440 is 2 inches, 192 at 96 per inch,
    // and 1440 gives 96.
    w.writeI16(right);
    w.writeI16(bottom);
    w.writeU16(unitsPerInch);
    w.writeU32(0);
    w.writeU16(0);
    return w.take();
}

} // namespace

TEST(ImageSize, ReadsTheNaturalSizeFromTheHeader)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<Size> size;
    };
    // The GIF width and height follow the six-byte signature as little-endian 16-bit values:
    // 0x0140 is 320 and 0x00C8 is 200.
    const Case cases[] = {
        {"bitmap", bmp(100, 50), Size{100, 50}},
        {"top-down bitmap", bmp(100, -50), Size{100, 50}},
        {"old bitmap header", bmp(30, 20, 12), Size{30, 20}},
        {"png", png(640, 480), Size{640, 480}},
        {"jpeg", jpeg(800, 600), Size{800, 600}},
        {"icon", ico(32, 16), Size{32, 16}},
        {"icon of 256", ico(0, 0), Size{256, 256}},
        {"gif", std::string("GIF89a\x40\x01\xC8\x00", 10), Size{320, 200}},
        {"enhanced metafile, 10 cm by 5 cm", emf(10000, 5000), Size{378, 189}},
        {"placeable metafile, 2 by 1 inches", placeableWmf(2880, 1440, 1440), Size{192, 96}},
        {"unknown bytes", "hello, world", std::nullopt},
        {"empty", "", std::nullopt},
        {"cut short bitmap", bmp(100, 50).substr(0, 20), std::nullopt},
        {"cut short jpeg", jpeg(800, 600).substr(0, 24), std::nullopt},
        {"zero width", bmp(0, 50), std::nullopt},
    };
    for (const Case& c : cases) {
        // has_value is compared on its own so that a size found where none is expected still
        // fails.
        const std::optional<Size> size = encodedImageSize(c.bytes);
        EXPECT_EQ(size.has_value(), c.size.has_value()) << c.what;
        if (size && c.size) {
            EXPECT_EQ(*size, *c.size) << c.what;
        }
    }
}

TEST(ImageSize, TellsMetafilesApart)
{
    EXPECT_TRUE(isEnhancedMetafile(emf(100, 100)));
    EXPECT_FALSE(isWindowsMetafile(emf(100, 100)));
    EXPECT_TRUE(isWindowsMetafile(placeableWmf(100, 100, 1440)));
    EXPECT_FALSE(isEnhancedMetafile(placeableWmf(100, 100, 1440)));
    EXPECT_FALSE(isEnhancedMetafile(bmp(10, 10)));
    EXPECT_FALSE(isWindowsMetafile(bmp(10, 10)));
}
