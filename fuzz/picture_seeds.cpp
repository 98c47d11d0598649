// Writes the seed pictures of fuzz_picture into the folder given: one small, valid file of
// each kind a template or a database field may hold. Raster files come from Qt's own
// encoders; the two metafiles are put together record by record, with a drawing, a text
// and a bitmap each, so the fuzzer starts from every converter path.

#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The seed picture's size, shared by gradient(), dib() and the source extents of both stretch
// records. At 4 pixels a 24-bit row is 12 bytes, already a multiple of 4.
constexpr int kWidth = 4;
constexpr int kHeight = 3;

// Little-endian packing, as both metafile formats store their fields.
class Bytes {
public:
    // Each call appends its bytes to data low byte first and returns *this, so calls chain. For
    // example, u16(0x0300) appends 0x00 and then 0x03.
    Bytes& u16(std::uint16_t v) { return put(v, 2); }
    Bytes& u32(std::uint32_t v) { return put(v, 4); }
    // Every int is cast to 16 bits, so -1 is stored as 0xFFFF; only values that fit in 16 bits
    // keep their meaning.
    Bytes& i16s(std::initializer_list<int> vs)
    {
        for (int v : vs)
            put(static_cast<std::uint16_t>(v), 2);
        return *this;
    }
    Bytes& i32s(std::initializer_list<int> vs)
    {
        for (int v : vs)
            put(static_cast<std::uint32_t>(v), 4);
        return *this;
    }
    Bytes& raw(const std::string& s)
    {
        data += s;
        return *this;
    }
    // Callers read the packed bytes from here once a chain of calls ends.
    std::string data;

private:
    // Byte i comes from shifting by 8*i; a width of 2 drops the upper half of v.
    Bytes& put(std::uint32_t v, int width)
    {
        for (int i = 0; i < width; ++i)
            data += static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
};

// Red stays at 200, green steps 0, 80, 160 down the rows and blue steps 0 to 180 across them, the
// same values dib() writes for the metafile bitmaps.
QImage gradient()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, qRgb(200, y * 80, x * 60));
    return image;
}

// A bottom-up 24-bit device-independent bitmap: header and pixels, rows padded to 4 bytes.
std::string dib()
{
    // Bits per row are rounded up to whole 32-bit words, then converted to bytes: (4*24+31)/32*4 =
    // 12.
    const int stride = (kWidth * 24 + 31) / 32 * 4;
    std::string pixels;
    for (int y = 0; y < kHeight; ++y) {
        // The three bytes per pixel follow the standard blue, green, red order, which matches
        // qRgb(200, y*80, x*60) in gradient(). Row y = 0 is written first, and bottom-up storage
        // places it at the bottom.
        for (int x = 0; x < kWidth; ++x)
            pixels +=
                {static_cast<char>(x * 60), static_cast<char>(y * 80), static_cast<char>(200)};
        // This pads each row up to the stride; with the sizes above it adds nothing.
        pixels.append(stride - kWidth * 3, '\0');
    }
    Bytes header;
    // The 40-byte header is followed by a positive height (bottom-up), one plane, 24 bits, no
    // compression and the size of the pixels. No palette follows, so the bitmap is 40 + 36 = 76
    // bytes.
    header.u32(40)
        .i32s({kWidth, kHeight})
        .u16(1)
        .u16(24)
        .u32(0)
        .u32(pixels.size())
        .i32s({0, 0})
        .u32(0)
        .u32(0);
    return header.data + pixels;
}

// The size field counts 16-bit words, including the record's own 4-byte size and 2-byte function.
// For example, SELECTOBJECT with 2 bytes of parameters is (6+2)/2 = 4 words. Parameters must be of
// even length, or the division drops a byte.
std::string wmfRecord(std::uint16_t function, const std::string& params = {})
{
    return Bytes().u32((6 + params.size()) / 2).u16(function).raw(params).data;
}

std::string wmf(bool placeable)
{
    // Window origin and extent come before any drawing. The brush and the pen are created before
    // they are selected, and the selections use indexes 0 and 1 in the order the objects were
    // created.
    const std::vector<std::string> records = {
        wmfRecord(0x020B, Bytes().i16s({0, 0}).data),                       // SETWINDOWORG
        wmfRecord(0x020C, Bytes().i16s({50, 100}).data),                    // SETWINDOWEXT
        wmfRecord(0x02FC, Bytes().u16(0).u32(0x0000FF).u16(0).data),        // CREATEBRUSHINDIRECT
        wmfRecord(0x012D, Bytes().u16(0).data),                             // SELECTOBJECT
        wmfRecord(0x02FA, Bytes().u16(0).i16s({2, 0}).u32(0xFF0000).data),  // CREATEPENINDIRECT
        wmfRecord(0x012D, Bytes().u16(1).data),                             // SELECTOBJECT
        wmfRecord(0x041B, Bytes().i16s({40, 90, 10, 10}).data),             // RECTANGLE
        wmfRecord(0x0418, Bytes().i16s({45, 60, 5, 40}).data),              // ELLIPSE
        wmfRecord(0x0324, Bytes().i16s({3, 5, 5, 50, 45, 95, 5}).data),     // POLYGON
        wmfRecord(0x0521, Bytes().i16s({2}).raw("Hi").i16s({20, 10}).data), // TEXTOUT
        wmfRecord(0x0F43, Bytes()                                           // STRETCHDIB
                              .u32(0x00CC0020)
                              .u16(0)
                              .i16s({kHeight, kWidth, 0, 0, 20, 30, 25, 60})
                              .raw(dib())
                              .data),
    };
    std::string body;
    // This is the header's largest-record field, in words. The end record is appended after the
    // loop and is left out of it, since at 3 words it is smaller than every record above.
    std::uint32_t largest = 0;
    for (const std::string& record : records) {
        body += record;
        largest = std::max<std::uint32_t>(largest, record.size() / 2);
    }
    body += wmfRecord(0); // end of file
    Bytes header;
    // The header is 18 bytes, or 9 words, and its file size in words covers the header and the
    // body. The object count of 2 matches the brush and the pen.
    header.u16(1).u16(9).u16(0x0300).u32((18 + body.size()) / 2).u16(2).u32(largest).u16(0);
    if (!placeable)
        return header.data + body;
    Bytes placement;
    // These placement fields take 20 bytes (10 words) ahead of the checksum, with a bounding box
    // of 100 by 50.
    placement.u32(0x9AC6CDD7).u16(0).i16s({0, 0, 100, 50}).u16(96).u32(0);
    std::uint16_t checksum = 0;
    // The loop rebuilds each 16-bit word from its low and high bytes and XORs them together. It
    // relies on the even length of 20 bytes.
    for (std::size_t i = 0; i < placement.data.size(); i += 2)
        checksum ^= static_cast<std::uint8_t>(placement.data[i]) |
                    static_cast<std::uint8_t>(placement.data[i + 1]) << 8;
    placement.u16(checksum);
    return placement.data + header.data + body;
}

// Unlike a WMF record, the size here is in bytes, including the 8-byte type and size prefix.
std::string emfRecord(std::uint32_t kind, const std::string& body = {})
{
    return Bytes().u32(kind).u32(8 + body.size()).raw(body).data;
}

std::string emf()
{
    const std::string bitmap = dib();
    // The fixed fields take 40 + 24 + 8 = 72 bytes, so with the 8-byte prefix the bitmap header
    // begins at offset 80. The pixels begin at 80 + 40 = 120, and their size is the bitmap minus
    // its 40-byte header.
    const std::string stretch = Bytes()
                                    .i32s({0, 0, 99, 49, 10, 10, 0, 0, kWidth, kHeight})
                                    .u32(80)
                                    .u32(40)
                                    .u32(120)
                                    .u32(bitmap.size() - 40)
                                    .u32(0)
                                    .u32(0x00CC0020)
                                    .i32s({40, 30})
                                    .raw(bitmap)
                                    .data;
    const std::vector<std::string> records = {
        emfRecord(39, Bytes().u32(1).u32(0).u32(0x0000FF).u32(0).data), // CREATEBRUSHINDIRECT
        emfRecord(37, Bytes().u32(1).data),                             // SELECTOBJECT
        emfRecord(43, Bytes().i32s({10, 10, 90, 40}).data),             // RECTANGLE
        emfRecord(42, Bytes().i32s({20, 5, 80, 45}).data),              // ELLIPSE
        emfRecord(54, Bytes().i32s({95, 45}).data),                     // LINETO
        emfRecord(81, stretch),                                         // STRETCHDIBITS
        emfRecord(14, Bytes().u32(0).u32(16).u32(20).data),             // EOF
    };
    std::string body;
    for (const std::string& record : records)
        body += record;
    Bytes header;
    header.u32(1).u32(88).i32s({0, 0, 99, 49}).i32s({0, 0, 2646, 1323});
    // The header record is 88 bytes. The total size adds the body, and the record count includes
    // the header itself, hence records.size() + 1.
    header.u32(0x464D4520).u32(0x10000).u32(88 + body.size()).u32(records.size() + 1);
    header.u16(2).u16(0).u32(0).u32(0).i32s({1024, 768, 270, 203});
    return header.data + body;
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    // The program takes exactly one argument: it exits with 2 on wrong usage and with 1 when any
    // file fails. The folder is not created, so it must already exist.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    // The platform is set before QGuiApplication is constructed, so the seeds can be written
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::string folder = std::string(argv[1]) + "/";
    const QImage image = gradient();
    bool written = true;
    // &= keeps false once any save fails, yet every seed is still attempted.
    for (const char* format : {"bmp", "png", "jpg", "ico"})
        written &= image.save(QString::fromUtf8(folder + "small." + format), format);
    // Writing both the placeable and the bare WMF gives the fuzzer both header layouts.
    written &= writeFile(folder + "drawing.wmf", wmf(true));
    written &= writeFile(folder + "bare.wmf", wmf(false));
    written &= writeFile(folder + "drawing.emf", emf());
    if (!written) {
        std::fprintf(stderr, "%s: could not write the seed pictures into %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
