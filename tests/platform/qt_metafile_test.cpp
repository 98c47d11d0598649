#include "platform/picture_check.h"
#include "platform/qt/qt_canvas.h"
#include "tests/platform/gui_application.h"

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <string>

using namespace platform;

namespace {

void u32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
}

void u16(std::string& s, uint16_t v)
{
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
}

// One Windows metafile record: its size in 16-bit words, its function, its parameters.
void wmfRecord(std::string& s, uint16_t function, std::initializer_list<uint16_t> parameters)
{
    u32(s, uint32_t(3 + parameters.size()));
    u16(s, function);
    for (uint16_t p : parameters)
        u16(s, p);
}

// An enhanced metafile 100 x 50 pixels (at 96 dpi): its header, the records, EMR_EOF.
std::string enhancedMetafile(std::string records)
{
    u32(records, 14); // EMR_EOF
    u32(records, 20);
    u32(records, 0);
    u32(records, 16);
    u32(records, 20);

    std::string header;
    u32(header, 1); // EMR_HEADER
    u32(header, 88);
    for (uint32_t v : {0u, 0u, 99u, 49u}) // bounds in pixels
        u32(header, v);
    for (uint32_t v : {0u, 0u, 2646u, 1323u}) // frame in hundredths of a millimetre
        u32(header, v);
    u32(header, 0x464D4520);
    u32(header, 0x10000);
    u32(header, uint32_t(88 + records.size()));
    u32(header, 5);
    u32(header, 2); // two handles, reserved 0
    u32(header, 0);
    u32(header, 0);
    u32(header, 0);
    for (uint32_t v : {1024u, 768u, 270u, 203u})
        u32(header, v);
    return header + records;
}

// An enhanced metafile 100 x 50 pixels (at 96 dpi) holding one red rectangle from
// (10, 10) to (90, 40), drawn with a solid red brush and the default black pen.
std::string redRectangleMetafile()
{
    std::string records;
    u32(records, 39); // EMR_CREATEBRUSHINDIRECT: handle 1, solid, red
    u32(records, 24);
    u32(records, 1);
    u32(records, 0);
    u32(records, 0x0000FF);
    u32(records, 0);
    u32(records, 37); // EMR_SELECTOBJECT 1
    u32(records, 12);
    u32(records, 1);
    u32(records, 43); // EMR_RECTANGLE
    u32(records, 24);
    for (uint32_t v : {10u, 10u, 90u, 40u})
        u32(records, v);
    return enhancedMetafile(records);
}

// The same picture as a placeable Windows metafile: 100 x 50 logical units at 96 per
// inch, a red rectangle from (10, 10) to (90, 40) filled with a solid red brush.
std::string redRectangleWindowsMetafile()
{
    std::string records;
    wmfRecord(records, 0x020B, {0, 0});           // META_SETWINDOWORG y, x
    wmfRecord(records, 0x020C, {50, 100});        // META_SETWINDOWEXT y, x
    wmfRecord(records, 0x02FC, {0, 0xFF, 0, 0});  // META_CREATEBRUSHINDIRECT solid, red
    wmfRecord(records, 0x012D, {0});              // META_SELECTOBJECT 0
    wmfRecord(records, 0x041B, {40, 90, 10, 10}); // META_RECTANGLE bottom, right, top, left
    wmfRecord(records, 0x0000, {});               // META_EOF

    std::string header;
    u16(header, 1); // memory metafile
    u16(header, 9); // header size in words
    u16(header, 0x0300);
    u32(header, uint32_t((18 + records.size()) / 2));
    u16(header, 1); // one object
    u32(header, 7); // the largest record, in words
    u16(header, 0);

    std::string placeable;
    u32(placeable, 0x9AC6CDD7);
    u16(placeable, 0);
    for (uint16_t v : {0, 0, 100, 50}) // bounds in logical units
        u16(placeable, v);
    u16(placeable, 96); // logical units per inch
    u32(placeable, 0);
    uint16_t checksum = 0;
    for (size_t i = 0; i < placeable.size(); i += 2)
        checksum ^= uint16_t(uint8_t(placeable[i]) | uint8_t(placeable[i + 1]) << 8);
    u16(placeable, checksum);
    return placeable + header + records;
}

struct MetafileCase {
    const char* name;
    std::string (*metafile)();
    const char* converter; // the library that converts it, as mapped into the process
};

const MetafileCase kMetafiles[] = {
    {"Enhanced", redRectangleMetafile, "libemf2svg"},
    {"PlaceableWindows", redRectangleWindowsMetafile, "libwmf-"},
};

// Whether a library whose file name holds `name` is mapped into this process.
bool libraryLoaded(const char* name)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(name) != std::string::npos)
            return true;
    return false;
}

std::string caseName(const ::testing::TestParamInfo<MetafileCase>& info)
{
    return info.param.name;
}

} // namespace

class QtMetafileTest : public ::testing::Test {
protected:
    void SetUp() override { ensureGuiApplication(); }
};

class QtMetafileKindTest : public QtMetafileTest,
                           public ::testing::WithParamInterface<MetafileCase> {};

TEST_P(QtMetafileKindTest, PlaysStretchedIntoTheTarget)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    bool played = false;
    {
        QtCanvas canvas(image);
        played = canvas.drawBitmap({50, 50, 250, 150}, GetParam().metafile());
    }
    ASSERT_TRUE(played);
    // The rectangle's middle (50, 25) lands at about (50 + 101, 50 + 51), twice as large.
    EXPECT_EQ(image.pixel(151, 101), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(50 + 30, 50 + 30), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(50 + 175, 50 + 75), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(50 + 5, 50 + 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(50 + 185, 50 + 85), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(40, 40), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(240, 140), qRgb(255, 255, 255));
}

// A converter is loaded by the first picture it converts, so that the many programs and
// reports that draw no metafile never hold it. Run in a fresh process, since other tests
// here draw metafiles.
TEST_P(QtMetafileKindTest, ItsConverterIsLoadedByTheFirstSuchPicture)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto fail = [](const char* why) {
                std::cerr << why << std::endl;
                std::exit(1);
            };
            if (libraryLoaded(GetParam().converter))
                fail("loaded at start");
            QImage image(100, 50, QImage::Format_RGB32);
            image.fill(Qt::white);
            bool played = false;
            {
                QtCanvas canvas(image);
                played = canvas.drawBitmap({0, 0, 100, 50}, GetParam().metafile());
            }
            if (!played || image.pixel(50, 25) != qRgb(255, 0, 0))
                fail("not drawn");
            if (!libraryLoaded(GetParam().converter))
                fail("drawn without its converter loaded");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Without the placeable header the picture is what its records draw: here the rectangle
// alone, which then fills the target.
TEST_F(QtMetafileTest, WindowsMetafileWithoutPlaceableHeaderPlaysItsDrawing)
{
    const std::string bare = redRectangleWindowsMetafile().substr(22);
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    bool played = false;
    {
        QtCanvas canvas(image);
        played = canvas.drawBitmap({20, 20, 80, 80}, bare);
    }
    ASSERT_TRUE(played);
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(75, 75), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(90, 90), qRgb(255, 255, 255));
}

// Refused pictures are drawn by the caller as a crossed frame; nothing may crash here.
TEST_P(QtMetafileKindTest, DamagedMetafileIsRefused)
{
    const std::string whole = GetParam().metafile();
    std::string wrongSizes = whole;
    for (size_t i = whole.size() / 2; i < whole.size(); ++i)
        wrongSizes[i] = char(0xFF);
    const std::string damaged[] = {whole.substr(0, 60), whole.substr(0, 24), wrongSizes};
    auto canvas = QtCanvas::createOffscreen({50, 50});
    for (const std::string& bytes : damaged)
        EXPECT_FALSE(canvas->drawBitmap({0, 0, 50, 50}, bytes)) << bytes.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Metafiles, QtMetafileKindTest, ::testing::ValuesIn(kMetafiles), caseName);

namespace {

// A bitmap info header (40 bytes, or the given size in its first field) and the pixels
// of a 24-bit bitmap of that size, all white.
std::string dib(uint32_t headerSize, int32_t width, int32_t height)
{
    std::string s;
    u32(s, headerSize);
    u32(s, uint32_t(width));
    u32(s, uint32_t(height));
    u16(s, 1);
    u16(s, 24);
    s.append(24, '\0'); // no compression, sizes, resolutions, colours
    if (width > 0 && width < 100 && height > 0 && height < 100)
        s.append(size_t((width * 3 + 3) / 4 * 4 * height), '\xFF');
    return s;
}

// A placeable Windows metafile of one META_STRETCHDIB carrying that bitmap, then
// META_EOF; `recordWords` other than 0 overrides the record's size.
std::string stretchDibWindowsMetafile(const std::string& bitmap, uint32_t recordWords = 0)
{
    std::string records;
    u32(records, recordWords ? recordWords : uint32_t(14 + bitmap.size() / 2));
    u16(records, 0x0F43);
    u32(records, 0x00CC0020);                         // SRCCOPY
    for (uint16_t v : {0, 4, 4, 0, 0, 50, 100, 0, 0}) // colour use, source, target
        u16(records, v);
    records += bitmap;
    const uint32_t largest = uint32_t(records.size() / 2);
    wmfRecord(records, 0x0000, {});
    std::string header;
    u16(header, 1); // memory metafile
    u16(header, 9); // header size in words
    u16(header, 0x0300);
    u32(header, uint32_t((18 + records.size()) / 2));
    u16(header, 0); // no objects
    u32(header, largest);
    u16(header, 0);
    return redRectangleWindowsMetafile().substr(0, 22) + header + records;
}

// An enhanced metafile of one EMR_STRETCHDIBITS whose bitmap header and pixels lie at
// the given offsets of the record (the header 40 bytes, the pixels 48).
std::string stretchDibitsMetafile(const std::string& bitmap, uint32_t bitsOffset = 120)
{
    std::string record;
    u32(record, 81);
    u32(record, uint32_t(80 + bitmap.size()));
    for (uint32_t v : {0u, 0u, 99u, 49u})
        u32(record, v);
    for (uint32_t v : {0u, 0u, 0u, 0u, 4u, 4u}) // target, source origin and size
        u32(record, v);
    u32(record, 80); // the bitmap header: offset, size
    u32(record, 40);
    u32(record, bitsOffset); // the pixels: offset, size
    u32(record, uint32_t(bitmap.size() - 40));
    u32(record, 0);          // colours from the table
    u32(record, 0x00CC0020); // SRCCOPY
    u32(record, 100);
    u32(record, 50);
    return enhancedMetafile(record + bitmap);
}

std::string imageBytes(const char* format)
{
    QImage source(8, 8, QImage::Format_RGB32);
    source.fill(qRgb(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    source.save(&buffer, format);
    return std::string(bytes.constData(), size_t(bytes.size()));
}

} // namespace

// Pictures whose records or headers would send a converter round for ever or make a
// decoder allocate what they claim are refused before either sees them; the sound ones
// next to them are drawn.
TEST_F(QtMetafileTest, PicturesAreCheckedBeforeTheyAreDecoded)
{
    std::string hugePng = imageBytes("PNG");
    hugePng[16] = hugePng[20] = char(0x7F); // IHDR: width and height above 2 000 million
    std::string hugeBmp = imageBytes("BMP");
    hugeBmp[21] = hugeBmp[25] = char(0x10); // 268 million pixels each way
    std::string noEnd = stretchDibWindowsMetafile(dib(40, 4, 4));
    noEnd.resize(noEnd.size() - 6);
    // An end record of five words before a bitmap claiming four thousand million colours:
    // the converter played past it and allocated the colour table.
    std::string manyColours = dib(40, 4, 4);
    manyColours.replace(32, 4, "\xFF\x7E\xFD\xF0");
    std::string longEnd = stretchDibWindowsMetafile(manyColours);
    longEnd.insert(40, std::string("\x05\0\0\0\0\0\0\0\0\0", 10));
    // The converter reads the header's description up to its zero character.
    std::string describedEmf = enhancedMetafile("");
    describedEmf.insert(88, std::string("H\0i\0\0\0\0\0", 8));
    for (auto [at, value] : {std::pair{4, 96}, {48, 96 + 20}, {60, 4}, {64, 88}})
        for (int i = 0; i < 4; ++i)
            describedEmf[at + i] = char((value >> (8 * i)) & 0xFF);
    std::string farDescription = describedEmf;
    farDescription[64] = char(108);
    std::string unendedDescription = describedEmf;
    unendedDescription.replace(92, 4, "x\0y\0", 4);
    std::string afterEnd = stretchDibWindowsMetafile(manyColours);
    afterEnd.insert(40, std::string("\x03\0\0\0\0\0", 6));
    const struct {
        const char* name;
        std::string bytes;
        const char* refusal; // nullptr: drawn
    } cases[] = {
        {"130-byte metafile", stretchDibWindowsMetafile(dib(0, 4, 4).substr(0, 56)),
         "the bitmap of record 1 of the Windows metafile has a bitmap header of size 0"},
        {"sound STRETCHDIB", stretchDibWindowsMetafile(dib(40, 4, 4)), nullptr},
        {"huge STRETCHDIB", stretchDibWindowsMetafile(dib(40, 100000, 100000)),
         "the bitmap of record 1 of the Windows metafile claims 100000 x 100000 pixels"},
        {"record of two words", stretchDibWindowsMetafile(dib(40, 4, 4), 2),
         "record 1 of the Windows metafile has a size of 2 words"},
        {"record past the end", stretchDibWindowsMetafile(dib(40, 4, 4), 1000),
         "record 1 of the Windows metafile runs past the end of the file"},
        {"no META_EOF", noEnd, "the Windows metafile ends without its last record"},
        {"META_EOF of five words", longEnd,
         "record 1 of the Windows metafile ends the metafile with a size of 5 words"},
        {"bitmap after META_EOF", afterEnd, nullptr},
        {"colour table of a 24-bit bitmap", stretchDibWindowsMetafile(manyColours),
         "the bitmap of record 1 of the Windows metafile has 4043144959 colours"},
        {"described header", describedEmf, nullptr},
        {"description past the header", farDescription,
         "the enhanced metafile's description lies outside its header"},
        {"description without its end", unendedDescription,
         "the enhanced metafile's description lies outside its header"},
        {"sound STRETCHDIBITS", stretchDibitsMetafile(dib(40, 4, 4)), nullptr},
        {"STRETCHDIBITS header of size 0", stretchDibitsMetafile(dib(0, 4, 4)),
         "the bitmap of record 2 of the enhanced metafile has a bitmap header of size 0"},
        {"STRETCHDIBITS pixels outside", stretchDibitsMetafile(dib(40, 4, 4), 4000),
         "the bitmap of record 2 of the enhanced metafile lies outside it"},
        {"PNG", imageBytes("PNG"), nullptr},
        {"BMP", imageBytes("BMP"), nullptr},
        {"JPEG", imageBytes("JPEG"), nullptr},
        {"ICO", imageBytes("ICO"), nullptr},
        {"huge PNG", hugePng, "the PNG image claims 2130706440 x 2130706440 pixels"},
        {"huge BMP", hugeBmp, "the bitmap claims 268435464 x 268435464 pixels"},
    };
    auto canvas = QtCanvas::createOffscreen({50, 50});
    for (const auto& c : cases) {
        const std::optional<std::string> refusal = pictureRefusal(c.bytes);
        if (c.refusal)
            EXPECT_EQ(refusal.value_or("(drawn)"), c.refusal) << c.name;
        else
            EXPECT_EQ(refusal, std::nullopt) << c.name;
        EXPECT_EQ(canvas->drawBitmap({0, 0, 50, 50}, c.bytes), c.refusal == nullptr) << c.name;
    }
}

TEST_F(QtMetafileTest, IconsDecodeAsBitmaps)
{
    QImage source(16, 16, QImage::Format_ARGB32);
    source.fill(qRgb(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.save(&buffer, "ICO"));
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    bool drawn = false;
    {
        QtCanvas canvas(image);
        drawn = canvas.drawBitmap({4, 4, 36, 36},
                                  std::string_view(bytes.constData(), size_t(bytes.size())));
    }
    ASSERT_TRUE(drawn);
    EXPECT_EQ(image.pixel(20, 20), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
}
