#include "platform/qt/qt_canvas.h"
#include "tests/platform/gui_application.h"

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

using namespace platform;

namespace {

void u32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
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

} // namespace

class QtMetafileTest : public ::testing::Test {
protected:
    void SetUp() override { ensureGuiApplication(); }
};

TEST_F(QtMetafileTest, EnhancedMetafilePlaysStretchedIntoTheTarget)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    bool played = false;
    {
        QtCanvas canvas(image);
        played = canvas.drawBitmap({50, 50, 250, 150}, redRectangleMetafile());
    }
    ASSERT_TRUE(played);
    // The rectangle's middle (50, 25) lands at about (50 + 101, 50 + 51), twice as large.
    EXPECT_EQ(image.pixel(151, 101), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(50 + 30, 50 + 30), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(50 + 5, 50 + 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(40, 40), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(240, 140), qRgb(255, 255, 255));
}

TEST_F(QtMetafileTest, DamagedMetafileIsRefused)
{
    std::string damaged = redRectangleMetafile().substr(0, 60);
    auto canvas = QtCanvas::createOffscreen({50, 50});
    EXPECT_FALSE(canvas->drawBitmap({0, 0, 50, 50}, damaged));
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
