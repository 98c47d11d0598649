#include "platform/device_limit.h"
#include "platform/gbk_codec.h"
#include "platform/qt/qt_canvas.h"
#include "platform/recording_canvas.h"
#include "tests/platform/gui_application.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

const std::string song = utf8ToGbk("宋体");
const std::string transferNote = utf8ToGbk("调拨单号"); // four double-byte characters

QImage whiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Draws on a fresh white image and hands it back once the painter has ended.
QImage drawn(int width, int height, const std::function<void(Canvas&)>& draw)
{
    QImage image = whiteImage(width, height);
    {
        QtCanvas canvas(image);
        draw(canvas);
    }
    return image;
}

bool isInk(QRgb pixel)
{
    return qGray(pixel) < 200;
}

// The smallest rectangle holding every dark pixel (empty when there is none).
Rect inkBounds(const QImage& image)
{
    Rect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isInk(image.pixel(x, y)))
                box = box.united({x, y, x + 1, y + 1});
        }
    }
    return box;
}

QRgb rgbOf(Color c)
{
    return qRgb(redOf(c), greenOf(c), blueOf(c));
}

} // namespace

class QtCanvasTest : public ::testing::Test {
protected:
    void SetUp() override { ensureGuiApplication(); }
};

TEST_F(QtCanvasTest, TextExtentAddsSpacingOncePerCharacter)
{
    auto canvas = QtCanvas::createMeasuring();
    for (const std::string& family : {std::string("Arial"), song}) {
        for (const std::string& text : {std::string("Wrap me"), transferNote}) {
            canvas->setFont({family, -13});
            canvas->setCharSpacing(0);
            Size plain = canvas->textExtent(text);
            canvas->setCharSpacing(3);
            Size spaced = canvas->textExtent(text);
            int characters = text == transferNote ? 4 : 7;
            EXPECT_GT(plain.cx, characters * 3) << text;
            EXPECT_EQ(spaced.cx, plain.cx + 3 * characters) << text;
            EXPECT_EQ(spaced.cy, plain.cy);
            EXPECT_EQ(canvas->textExtent("").cx, 0);
        }
    }
}

// A text's advance is what Qt gives the whole text in the canvas's font (kerning off, no
// shaping), however the canvas sums it: Latin, Chinese, full-width forms, symbols, and
// scripts the shipped fonts draw through a fallback font; one font after another, on a
// screen and at the PDF's resolution.
TEST_F(QtCanvasTest, TextExtentIsTheAdvanceOfTheWholeText)
{
    const std::vector<std::string> texts = {
        "Wrap me, 12.50 kg",   "调拨单号 No.20240001", "全角ＡＢＣ１２３，。",
        "第 7 页 / 共 475 页", "￥1,234.00 ※ ① ℃",     "Ελληνικα и русский",
        "tab\there",           "かなカナ 漢字",        "ff — “quoted” …",
    };
    struct Face {
        std::string family;
        int height;
        int style;
    };
    const std::vector<Face> faces = {{"Arial", -13, 0},
                                     {song, -13, fsBold},
                                     {song, -167, 0},
                                     {"Arial", -167, fsItalic},
                                     {song, -39, fsUnderline | fsBold}};
    for (int dpi : {96, 1200}) {
        auto canvas = QtCanvas::createOffscreen({16, 16}, dpi);
        for (const std::string& utf8 : texts) {
            ASSERT_EQ(gbkToUtf8(utf8ToGbk(utf8)), utf8); // the canvas measures GBK
            for (const Face& face : faces) {
                canvas->setFont({face.family, face.height, face.style});
                QFont q(QString::fromStdString(gbkToUtf8(face.family)));
                q.setKerning(false);
                q.setStyleStrategy(QFont::PreferNoShaping);
                q.setPixelSize(-face.height);
                q.setBold(face.style & fsBold);
                q.setItalic(face.style & fsItalic);
                q.setUnderline(face.style & fsUnderline);
                const QImage& device = *canvas->image();
                const double whole =
                    QFontMetricsF(q, &device).horizontalAdvance(QString::fromStdString(utf8));
                EXPECT_EQ(canvas->textExtent(utf8ToGbk(utf8)).cx, int(std::nearbyint(whole)))
                    << utf8 << " in " << gbkToUtf8(face.family) << " " << face.height << " at "
                    << dpi << " dpi";
            }
        }
    }
}

// Dropping the kept fonts (a library about to be unloaded) leaves a canvas in use
// drawing with its font, and the next one makes it again the same.
TEST_F(QtCanvasTest, CanvasesOutliveTheDroppedFontCache)
{
    const std::string text = transferNote + " No.20240001";
    const auto draw = [&](Canvas& c) {
        c.setFont({song, -24, fsBold});
        c.setBackgroundMode(BackgroundMode::Transparent);
        c.textOut(5, 5, text);
        return c.textExtent(text).cx;
    };
    int before = 0;
    const QImage first = drawn(300, 40, [&](Canvas& c) { before = draw(c); });
    int during = 0;
    const QImage second = drawn(300, 40, [&](Canvas& c) {
        c.setFont({song, -24, fsBold});
        QtCanvas::dropFontCache();
        during = draw(c);
    });
    QtCanvas::dropFontCache();
    int after = 0;
    const QImage third = drawn(300, 40, [&](Canvas& c) { after = draw(c); });
    EXPECT_GT(before, 0);
    EXPECT_EQ(during, before);
    EXPECT_EQ(after, before);
    EXPECT_EQ(second, first);
    EXPECT_EQ(third, first);
}

TEST_F(QtCanvasTest, TextExtentOfALongWidelySpacedTextStopsAtTheDeviceLimit)
{
    auto canvas = QtCanvas::createMeasuring();
    canvas->setFont({"Arial", -13});
    const std::string text(5000, 'W');
    canvas->setCharSpacing(0);
    const int plain = canvas->textExtent(text).cx;
    ASSERT_GT(plain, 0);
    struct Case {
        int spacing;
        int width;
    };
    const Case cases[] = {
        {10'000, plain + 5000 * 10'000},
        {1'000'000, kDeviceLimit},
        {-1'000'000, -kDeviceLimit},
    };
    for (const Case& c : cases) {
        canvas->setCharSpacing(c.spacing);
        EXPECT_EQ(canvas->textExtent(text).cx, c.width) << c.spacing;
    }
}

TEST_F(QtCanvasTest, FontHeightIsCharacterOrCellHeight)
{
    auto canvas = QtCanvas::createMeasuring();
    for (const std::string& family : {std::string("Arial"), song}) {
        canvas->setFont({family, 30});
        EXPECT_NEAR(canvas->textMetrics().height, 30, 1) << family;
        EXPECT_EQ(canvas->textExtent("x").cy, canvas->textMetrics().height);
        canvas->setFont({family, -30});
        TextMetrics m = canvas->textMetrics();
        EXPECT_GE(m.height, 30) << family; // the cell holds the character and its leading
        EXPECT_EQ(m.internalLeading, m.height - 30);
    }
}

TEST_F(QtCanvasTest, TextStartsAtTheTopLeftOfItsCell)
{
    Size extent;
    QImage image = drawn(200, 100, [&](Canvas& c) {
        c.setFont({"Arial", -20});
        c.setBackgroundMode(BackgroundMode::Transparent);
        extent = c.textExtent("Hello");
        c.textOut(30, 40, "Hello");
    });
    Rect ink = inkBounds(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left, 30);
    EXPECT_LE(ink.left, 33);
    EXPECT_LE(ink.right, 30 + extent.cx + 1);
    EXPECT_GE(ink.top, 40);
    EXPECT_LE(ink.bottom, 40 + extent.cy);
}

// The pixels across a line that its em box covers: rows for horizontal text, columns for
// text turned by a quarter; the text starts at the line's origin (x, y).
std::pair<int, int> emBoxAcross(int escapement, int x, int y, int em)
{
    switch (escapement) {
    case 900:
        return {x, x + em};
    case 1800:
        return {y - em, y};
    case 2700:
        return {x - em, x};
    default:
        return {y, y + em};
    }
}

TEST_F(QtCanvasTest, GlyphsStayInsideTheEmBoxOfTheirLine)
{
    // The layout budgets one character height per line; the shipped Chinese font is
    // 1.17 em from ascent to descent and would hang out of it at its ascent.
    const std::string heiti = utf8ToGbk("黑体");
    struct Face {
        std::string family;
        int style;
    };
    const Face faces[] = {
        {song, 0}, {heiti, fsBold}, {"Arial", 0}, {"Arial", fsBold}, {"Times New Roman", 0}};
    // Chinese (with the tallest and the deepest characters of the national set), Latin
    // descenders, digits and brackets.
    const std::string texts[] = {utf8ToGbk("卷烟调拨单夔角"), "gjpqy Agy", "(12.5) [Qty] 0"};
    for (const Face& face : faces) {
        for (int points : {6, 8, 9, 10, 12, 14, 16, 20, 24, 28, 36}) {
            const int em = int(std::nearbyint(points * 96.0 / 72.0));
            for (int escapement : {0, 900, 1800, 2700}) {
                for (const std::string& text : texts) {
                    QImage image = drawn(400, 400, [&](Canvas& c) {
                        c.setFont({face.family, -em, face.style, clBlack, escapement});
                        c.setBackgroundMode(BackgroundMode::Transparent);
                        c.textOut(200, 200, text);
                    });
                    const Rect ink = inkBounds(image);
                    ASSERT_FALSE(ink.isEmpty());
                    const bool across = escapement == 900 || escapement == 2700;
                    const auto [from, to] = emBoxAcross(escapement, 200, 200, em);
                    const int inkFrom = across ? ink.left : ink.top;
                    const int inkTo = across ? ink.right : ink.bottom;
                    // Hinting snaps glyphs on a screen to whole pixels, by one at most;
                    // emboldened Latin in the Chinese font is taller than its em box
                    // and overhangs it by as much on one side.
                    const int overhang = 1 + std::max(0, inkTo - inkFrom - em);
                    EXPECT_GE(inkFrom, from - overhang)
                        << gbkToUtf8(face.family) << face.style << " " << points << "pt "
                        << escapement << " " << gbkToUtf8(text);
                    EXPECT_LE(inkTo, to + overhang)
                        << gbkToUtf8(face.family) << face.style << " " << points << "pt "
                        << escapement << " " << gbkToUtf8(text);
                }
            }
        }
    }
}

TEST_F(QtCanvasTest, GlyphsStayInsideTheEmBoxOfTheirLineInPdfs)
{
    // The same placement on paper: lines written to a 300 dpi PDF, one to a cell of 700
    // pixels, twelve to a page, rasterised again at 300 dpi, keep their ink inside their
    // em boxes.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("lines.pdf");
    struct Placed {
        std::string what;
        int page;
        Rect cell;
        Point origin;
        bool turned;
        int em;
    };
    std::vector<Placed> lines;
    {
        QPdfWriter writer(file);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QtCanvas canvas(writer);
        canvas.setBackgroundMode(BackgroundMode::Transparent);
        const Font faces[] = {{song, 0}, {utf8ToGbk("黑体"), 0, fsBold}, {"Arial", 0}};
        const std::string texts[] = {utf8ToGbk("卷烟夔角"), "gjpqy Ag", "(1.5) [Q]"};
        for (int points : {6, 10, 20, 36}) {
            for (Font face : faces) {
                for (const std::string& text : texts) {
                    for (bool turned : {false, true}) {
                        const int k = int(lines.size());
                        if (k > 0 && k % 12 == 0) {
                            ASSERT_TRUE(canvas.newPage());
                        }
                        const Rect cell{50 + 750 * (k % 3), 50 + 750 * (k % 12 / 3),
                                        750 + 750 * (k % 3), 750 + 750 * (k % 12 / 3)};
                        const Point origin = turned ? Point{cell.left + 50, cell.bottom - 50}
                                                    : Point{cell.left + 50, cell.top + 50};
                        const int em = int(std::nearbyint(points * 300.0 / 72.0));
                        face.height = -em;
                        face.escapement = turned ? 900 : 0;
                        canvas.setFont(face);
                        canvas.textOut(origin.x, origin.y, text);
                        lines.push_back({gbkToUtf8(face.name) + " " + std::to_string(points) +
                                             "pt " + gbkToUtf8(text) + (turned ? " turned" : ""),
                                         k / 12, cell, origin, turned, em});
                    }
                }
            }
        }
    }
    QString command = QString("pdftoppm -r 300 -gray '%1' '%2'").arg(file, dir.filePath("page"));
    ASSERT_EQ(system(command.toLocal8Bit().constData()), 0);
    std::vector<QImage> pages;
    for (int n = 1; n <= lines.back().page + 1; ++n) {
        pages.emplace_back(dir.filePath(QString("page-%1.pgm").arg(n)));
        ASSERT_FALSE(pages.back().isNull()) << n;
    }
    for (const Placed& line : lines) {
        const Rect ink =
            inkBounds(pages[size_t(line.page)].copy(line.cell.left, line.cell.top,
                                                    line.cell.width(), line.cell.height()))
                .translated(line.cell.left, line.cell.top);
        ASSERT_FALSE(ink.isEmpty()) << line.what;
        if (line.turned) {
            EXPECT_GE(ink.left, line.origin.x) << line.what;
            EXPECT_LE(ink.right, line.origin.x + line.em) << line.what;
        } else {
            EXPECT_GE(ink.top, line.origin.y) << line.what;
            EXPECT_LE(ink.bottom, line.origin.y + line.em) << line.what;
        }
    }
}

TEST_F(QtCanvasTest, TextTallerThanItsEmBoxUsesTheRoomOfItsClip)
{
    // Chinese with Latin descenders reaches 1.07 em in the shipped Chinese font: more
    // than the line's em box, but the object around it has room.
    const std::string text = utf8ToGbk("卷烟调拨单") + " gjpqy";
    const int em = 48;
    // The line starts at (20, 250) upright, at (250, 580) turned.
    auto draw = [&](int escapement, const std::optional<Rect>& clip) {
        return inkBounds(drawn(600, 600, [&](Canvas& c) {
            c.setFont({song, -em, 0, clBlack, escapement});
            c.textOut(escapement ? 250 : 20, escapement ? 580 : 250, text, clip);
        }));
    };
    for (int escapement : {0, 900}) {
        const bool across = escapement == 900;
        const Rect whole = draw(escapement, std::nullopt);
        ASSERT_FALSE(whole.isEmpty());
        const int inkHeight = across ? whole.width() : whole.height();
        EXPECT_GT(inkHeight, em);
        // One pixel of room before the em box, three after it (a first line of an
        // object); then the mirror of it (the last line of a bottom-aligned object).
        for (auto [before, after] : {std::pair{1, 3}, std::pair{3, 1}}) {
            const Rect clip = across ? Rect{250 - before, 0, 250 + em + after, 600}
                                     : Rect{0, 250 - before, 600, 250 + em + after};
            const Rect ink = draw(escapement, clip);
            EXPECT_EQ(ink.intersected(clip), ink);
            EXPECT_EQ(across ? ink.width() : ink.height(), inkHeight)
                << escapement << " " << before << " " << after; // nothing cut
        }
    }
}

TEST_F(QtCanvasTest, JustificationMovesTheLastWordByTheExtraPixels)
{
    auto lastInk = [](int extra) {
        return inkBounds(drawn(300, 60, [&](Canvas& c) {
            c.setFont({"Arial", -16});
            c.setTextJustification(extra, 2);
            c.textOut(10, 10, "ab cd ef");
        }));
    };
    Rect even = lastInk(0);
    Rect spread = lastInk(25);
    EXPECT_EQ(spread.left, even.left);
    EXPECT_EQ(spread.right, even.right + 25);

    // Spacing widens the text by one step per character after the first ink.
    Rect spaced = inkBounds(drawn(300, 60, [](Canvas& c) {
        c.setFont({"Arial", -16});
        c.setCharSpacing(4);
        c.setTextJustification(0, 2);
        c.textOut(10, 10, "ab cd ef");
    }));
    EXPECT_EQ(spaced.right, even.right + 4 * 7);
}

TEST_F(QtCanvasTest, JustifiedWordsKeepTheirLettersAndFitTheLine)
{
    // A word of a justified line is drawn as the font lays it out, whatever the spread:
    // its pixels are those of the word drawn alone (digits do not run together).
    const auto draw = [](const std::string& text, int extra, int breaks) {
        return drawn(300, 40, [&](Canvas& c) {
            c.setFont({"Arial", -10}); // 10 pt at 75 %
            c.setBackgroundMode(BackgroundMode::Transparent);
            c.setTextJustification(extra, breaks);
            c.textOut(10, 10, text);
        });
    };
    auto canvas = QtCanvas::createMeasuring();
    canvas->setFont({"Arial", -10});
    const int digits = canvas->textExtent("1234567890").cx;
    const QImage alone = draw("1234567890", 0, 0);
    const QImage spread = draw("1234567890 boxes", 7, 1);
    EXPECT_TRUE(spread.copy(0, 0, 10 + digits, 40) == alone.copy(0, 0, 10 + digits, 40));

    // Narrower than the text at this size (the layout measured it at full size): the
    // line still ends where it should, and every word stays apart from the next.
    const std::string narrow = "m m m m";
    const int natural = canvas->textExtent(narrow).cx;
    const QImage squeezed = draw(narrow, -12, 3);
    const Rect ink = inkBounds(squeezed);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + natural - 12);
    int words = 0;
    bool inWord = false;
    for (int x = 0; x < squeezed.width(); ++x) {
        bool column = false;
        for (int y = 0; y < squeezed.height(); ++y)
            column = column || isInk(squeezed.pixel(x, y));
        words += column && !inWord;
        inWord = column;
    }
    EXPECT_EQ(words, 4);
}

TEST_F(QtCanvasTest, RotatedTextReadsUpwardsFromItsOrigin)
{
    Size extent;
    QImage image = drawn(100, 200, [&](Canvas& c) {
        c.setFont({"Arial", -20, 0, clBlack, 900});
        c.setBackgroundMode(BackgroundMode::Transparent);
        extent = c.textExtent("Hello");
        c.textOut(30, 150, "Hello");
    });
    Rect ink = inkBounds(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), ink.width());
    EXPECT_GE(ink.left, 30);
    EXPECT_LE(ink.right, 30 + extent.cy);
    EXPECT_GE(ink.top, 150 - extent.cx - 1);
    EXPECT_LE(ink.bottom, 151);
}

TEST_F(QtCanvasTest, TextStaysInsideItsClipRectangle)
{
    const Rect clip{20, 10, 60, 40};
    QImage image = drawn(200, 100, [&](Canvas& c) {
        c.setFont({song, -24});
        c.textOut(5, 5, transferNote + "ABC", clip);
        EXPECT_FALSE(c.hasClip()); // the rectangle held for this output only
    });
    Rect ink = inkBounds(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_EQ(ink.intersected(clip), ink);
}

// Text well inside its clip rectangle draws exactly as without one; text reaching out of
// it, on any side, underlined or not, is cut at its edges and shows the same pixels
// inside them.
TEST_F(QtCanvasTest, ClipRectangleCutsOnlyTextReachingOutOfIt)
{
    const std::string text = transferNote + "Ag";
    const int x = 20, y = 20;
    struct Case {
        const char* name;
        Rect clip;
        bool cuts;
        bool sameBaseline; // the rectangle leaves the line's em box whole
        int style = 0;
    };
    const Case cases[] = {
        {"inside", {5, 5, 240, 70}, false, true},
        {"inside, underlined", {5, 5, 240, 70}, false, true, fsUnderline},
        {"right", {5, 5, 80, 70}, true, true},
        {"right, underlined", {5, 5, 130, 70}, true, true, fsUnderline},
        {"left", {45, 5, 240, 70}, true, true},
        {"top", {5, 30, 240, 70}, true, false},
        {"bottom", {5, 5, 240, 36}, true, false},
    };
    for (const Case& c : cases) {
        const auto draw = [&](const std::optional<Rect>& clip) {
            return drawn(260, 80, [&](Canvas& canvas) {
                canvas.setFont({song, -24, c.style});
                canvas.setBackgroundMode(BackgroundMode::Transparent);
                canvas.textOut(x, y, text, clip);
            });
        };
        const QImage free = draw(std::nullopt);
        const QImage clipped = draw(c.clip);
        const Rect ink = inkBounds(clipped);
        ASSERT_FALSE(ink.isEmpty()) << c.name;
        EXPECT_EQ(ink.intersected(c.clip), ink) << c.name;
        EXPECT_EQ(inkBounds(free).intersected(c.clip) != inkBounds(free), c.cuts) << c.name;
        if (!c.sameBaseline)
            continue;
        // The clipped drawing is the free one cut at the rectangle.
        QImage cut = whiteImage(free.width(), free.height());
        {
            QPainter painter(&cut);
            painter.setClipRect(QRect(c.clip.left, c.clip.top, c.clip.width(), c.clip.height()));
            painter.drawImage(0, 0, free);
        }
        EXPECT_EQ(clipped, cut) << c.name;
    }
}

TEST_F(QtCanvasTest, OpaqueTextFillsItsCellWithTheBrush)
{
    const Color yellow = rgb(255, 255, 0);
    for (BackgroundMode mode : {BackgroundMode::Opaque, BackgroundMode::Transparent}) {
        QImage image = drawn(100, 50, [&](Canvas& c) {
            c.setFont({"Arial", -16});
            c.setBrush(yellow);
            c.setBackgroundMode(mode);
            c.textOut(10, 10, "    ");
        });
        QRgb expected = mode == BackgroundMode::Opaque ? rgbOf(yellow) : qRgb(255, 255, 255);
        EXPECT_EQ(image.pixel(12, 14), expected);
        EXPECT_EQ(image.pixel(8, 14), qRgb(255, 255, 255));
    }
}

TEST_F(QtCanvasTest, ClipRegionSavesAndRestores)
{
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0);
    QImage image = drawn(100, 100, [](Canvas& c) {
        c.setBrush(rgb(255, 0, 0));
        c.fillRect({0, 0, 100, 100});
        c.intersectClipRect({10, 10, 90, 90});
        c.save();
        c.excludeClipRect({40, 40, 60, 60});
        c.setBrush(rgb(0, 0, 255));
        c.fillRect({0, 0, 100, 100});
        EXPECT_TRUE(c.restore());
        c.setBrush(rgb(0, 255, 0));
        c.fillRect({45, 0, 55, 100}); // a vertical band through the hole
    });
    EXPECT_EQ(image.pixel(5, 5), red);     // outside the clip all along
    EXPECT_EQ(image.pixel(20, 20), blue);  // inside, outside the hole
    EXPECT_EQ(image.pixel(41, 50), red);   // the hole, kept from the blue fill
    EXPECT_EQ(image.pixel(50, 50), green); // the hole is drawable again after restore
    EXPECT_EQ(image.pixel(50, 5), red);    // but the outer clip still holds
    EXPECT_EQ(image.pixel(50, 89), green);
    EXPECT_EQ(image.pixel(50, 90), red);
}

TEST_F(QtCanvasTest, EmptyClipDrawsNothing)
{
    QImage image = drawn(50, 50, [](Canvas& c) {
        c.intersectClipRect({0, 0, 10, 10});
        c.intersectClipRect({20, 20, 30, 30});
        c.setBrush(clBlack);
        c.fillRect({0, 0, 50, 50});
        c.textOut(0, 0, "Hidden");
    });
    EXPECT_TRUE(inkBounds(image).isEmpty());
}

TEST_F(QtCanvasTest, LinesCoverTheirEndsAndDashesLeaveGaps)
{
    QImage image = drawn(100, 60, [](Canvas& c) {
        c.setPen({clBlack, 1, PenStyle::Solid});
        c.line({10, 5}, {20, 5});
        c.setPen({clBlack, 1, PenStyle::Dot});
        c.line({0, 20}, {29, 20});
        c.setPen({clBlack, 3, PenStyle::Dot}); // wide pens draw solid
        c.line({10, 40}, {50, 40});
    });
    EXPECT_TRUE(isInk(image.pixel(10, 5)));
    EXPECT_TRUE(isInk(image.pixel(20, 5)));
    EXPECT_FALSE(isInk(image.pixel(21, 5)));
    EXPECT_FALSE(isInk(image.pixel(10, 4)));

    int dots = 0;
    for (int x = 0; x < 30; ++x)
        dots += isInk(image.pixel(x, 20));
    EXPECT_EQ(dots, 15);
    EXPECT_TRUE(isInk(image.pixel(0, 20)));
    EXPECT_FALSE(isInk(image.pixel(3, 20)));

    for (int x = 10; x <= 50; ++x)
        ASSERT_TRUE(isInk(image.pixel(x, 40))) << x;
    EXPECT_EQ(inkBounds(image.copy(0, 30, 100, 30)).height(), 3);
}

TEST_F(QtCanvasTest, DashesKeepTheirLengthOnFinerDevices)
{
    auto canvas = QtCanvas::createOffscreen({100, 10}, 192);
    canvas->setPen({clBlack, 1, PenStyle::Dot});
    canvas->line({0, 5}, {59, 5});
    const QImage& image = *canvas->image();
    int dots = 0;
    for (int x = 0; x < 60; ++x)
        dots += isInk(image.pixel(x, 5));
    EXPECT_EQ(dots, 30);
    EXPECT_TRUE(isInk(image.pixel(5, 5)));
    EXPECT_FALSE(isInk(image.pixel(6, 5))); // six on, six off at twice the resolution
}

TEST_F(QtCanvasTest, PensAndTextOfNoColourDrawNothing)
{
    QImage image = drawn(60, 40, [](Canvas& c) {
        c.setPen({clNone, 2, PenStyle::Solid});
        c.setBrush(clNone);
        c.line({0, 0}, {50, 30});
        c.rectangle({5, 5, 50, 30});
        c.setFont({"Arial", -16, 0, clNone});
        c.textOut(5, 5, "None");
    });
    EXPECT_TRUE(inkBounds(image).isEmpty());
}

TEST_F(QtCanvasTest, OpaqueDashedLinesFillTheirGapsWithTheBrush)
{
    QImage image = drawn(40, 10, [](Canvas& c) {
        c.setBrush(rgb(0, 0, 255));
        c.setBackgroundMode(BackgroundMode::Opaque);
        c.setPen({clBlack, 1, PenStyle::Dash});
        c.line({0, 5}, {39, 5});
    });
    EXPECT_EQ(image.pixel(2, 5), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(20, 5), qRgb(0, 0, 255)); // 18 on, then the gap
}

TEST_F(QtCanvasTest, RectangleOutlinesInsideAndFills)
{
    QImage image = drawn(60, 40, [](Canvas& c) {
        c.setPen({clBlack, 1, PenStyle::Solid});
        c.setBrush(rgb(255, 0, 0));
        c.rectangle({10, 10, 30, 20});
    });
    EXPECT_EQ(image.pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(29, 19), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(29, 15), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(15, 15), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(30, 20), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(9, 9), qRgb(255, 255, 255));
}

TEST_F(QtCanvasTest, BitmapsStretchWithoutSmoothing)
{
    QImage source(2, 2, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(255, 0, 0));
    source.setPixel(1, 0, qRgb(0, 255, 0));
    source.setPixel(0, 1, qRgb(0, 0, 255));
    source.setPixel(1, 1, qRgb(0, 0, 0));
    for (const char* format : {"PNG", "BMP", "JPEG"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(source.save(&buffer, format)) << format;
        bool decoded = false;
        QImage image = drawn(50, 50, [&](Canvas& c) {
            decoded =
                c.drawBitmap({10, 10, 30, 30}, std::string_view(bytes.constData(), bytes.size()));
        });
        EXPECT_TRUE(decoded) << format;
        if (std::string_view(format) == "JPEG")
            continue; // lossy: only that it decodes
        EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0)) << format;
        EXPECT_EQ(image.pixel(19, 19), qRgb(255, 0, 0)) << format;
        EXPECT_EQ(image.pixel(20, 10), qRgb(0, 255, 0)) << format;
        EXPECT_EQ(image.pixel(10, 29), qRgb(0, 0, 255)) << format;
        EXPECT_EQ(image.pixel(30, 30), qRgb(255, 255, 255)) << format;
    }
    auto canvas = QtCanvas::createMeasuring();
    EXPECT_FALSE(canvas->drawBitmap({0, 0, 5, 5}, "no picture at all"));
}

namespace {

void drawSample(Canvas& c)
{
    c.setBrush(rgb(255, 255, 224));
    c.fillRect({5, 5, 315, 175});
    c.setPen({clBlack, 2, PenStyle::Solid});
    c.line({5, 5}, {314, 5});
    c.line({5, 174}, {314, 174});
    c.line({5, 5}, {5, 174});
    c.line({314, 5}, {314, 174});
    c.setPen({rgb(0, 0, 160), 1, PenStyle::Dot});
    c.line({10, 40}, {300, 40});
    c.setPen({rgb(160, 0, 0), 1, PenStyle::DashDotDot});
    c.line({10, 45}, {300, 45});
    c.setBackgroundMode(BackgroundMode::Transparent);
    c.setFont({utf8ToGbk("黑体"), -22, fsBold, rgb(0, 0, 128)});
    c.textOut(15, 12, utf8ToGbk("商品调拨单"));
    c.setFont({song, -13});
    c.setCharSpacing(2);
    c.textOut(15, 55, utf8ToGbk("调出单位：第一仓库  Qty 120"));
    c.setCharSpacing(0);
    c.setTextJustification(40, 3);
    c.textOut(15, 75, "Justified over three spaces");
    c.setTextJustification(0, 0);
    c.setFont({"Arial", -13, fsItalic | fsUnderline});
    c.textOut(15, 95, "Arial italic, underlined", Rect{15, 95, 120, 120});
    c.setFont({song, -14, 0, rgb(128, 0, 0), 900});
    c.textOut(290, 165, utf8ToGbk("竖排文字 up"));
    c.setPen({clBlack, 1, PenStyle::Solid});
    c.setBrush(rgb(200, 230, 255));
    c.rectangle({15, 125, 120, 165});
}

} // namespace

TEST_F(QtCanvasTest, ReplayingARecordingDrawsTheSamePixels)
{
    QImage direct = drawn(320, 180, drawSample);

    auto reference = QtCanvas::createMeasuring();
    RecordingCanvas recorder(*reference, {320, 180});
    drawSample(recorder);
    QImage replayed = drawn(320, 180, [&](Canvas& c) { recorder.recording().replay(c); });
    EXPECT_TRUE(replayed == direct);

    Recording stored = Recording::deserialize(recorder.recording().serialize());
    QImage played = drawn(320, 180, [&](Canvas& c) { c.playRecording(stored, {0, 0, 320, 180}); });
    EXPECT_TRUE(played == direct);

    // Texts found in the recording lie where the ink is.
    auto texts = recorder.recording().texts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0].text, utf8ToGbk("商品调拨单"));
    EXPECT_TRUE(inkBounds(direct.copy(texts[0].bounds.left, texts[0].bounds.top,
                                      texts[0].bounds.width(), texts[0].bounds.height()))
                    .width() > texts[0].bounds.width() / 2);
}

TEST_F(QtCanvasTest, SampleDrawingAsPng)
{
    // Written for a person to look at: frames, dashes, Chinese text, spacing,
    // justification, clipping and rotated text.
    auto canvas = QtCanvas::createOffscreen({320, 180});
    drawSample(*canvas);
    std::string path = std::string(NQ_BINARY_DIR) + "/tests/platform/canvas_sample.png";
    ASSERT_TRUE(canvas->image()->save(QString::fromStdString(path)));
    QImage back(QString::fromStdString(path));
    EXPECT_EQ(back.size(), QSize(320, 180));
    EXPECT_FALSE(inkBounds(back).isEmpty());
}

TEST_F(QtCanvasTest, BorrowedPainterKeepsItsClipAndState)
{
    QImage image = whiteImage(50, 50);
    QPainter painter(&image);
    painter.setClipRect(QRect(0, 0, 20, 50));
    QPen before(QColor(1, 2, 3));
    painter.setPen(before);
    {
        QtCanvas canvas(painter);
        EXPECT_TRUE(canvas.hasClip());
        EXPECT_FALSE(canvas.rectVisible({20, 0, 50, 50}));
        canvas.setBrush(clBlack);
        canvas.fillRect({0, 0, 50, 50});
        canvas.setPen({rgb(200, 0, 0), 4, PenStyle::Solid});
        canvas.line({0, 0}, {10, 10});
    }
    EXPECT_EQ(painter.pen().color(), before.color());
    EXPECT_TRUE(painter.hasClipping());
    painter.end();
    EXPECT_EQ(image.pixel(19, 25), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(20, 25), qRgb(255, 255, 255));
}

// The page descriptions of a PDF, inflated: its compressed streams that draw text.
static std::vector<QByteArray> pageContents(const QByteArray& pdf)
{
    std::vector<QByteArray> pages;
    const QByteArray marker = ">>\nstream\n";
    for (qsizetype at = pdf.indexOf(marker); at >= 0; at = pdf.indexOf(marker, at + 1)) {
        const qsizetype start = at + marker.size();
        const qsizetype end = pdf.indexOf("endstream", start);
        const qsizetype dictionary = pdf.lastIndexOf("<<", at);
        if (end < 0 || dictionary < 0)
            break;
        if (!pdf.mid(dictionary, at - dictionary).contains("/FlateDecode"))
            continue;
        // qUncompress wants the inflated size first; it is only a hint.
        QByteArray framed("\x00\x10\x00\x00", 4);
        framed += pdf.mid(start, end - start);
        const QByteArray inflated = qUncompress(framed);
        if (inflated.contains("BT"))
            pages.push_back(inflated);
    }
    return pages;
}

// In a PDF, text inside its rectangle is drawn as it stands: no clip path and no saved
// graphics state of its own, which would make the page a third larger and slower to
// write. Only the text that reaches out of its rectangle is clipped.
TEST_F(QtCanvasTest, PdfTextInsideItsRectangleAddsNoClip)
{
    QBuffer file;
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QtCanvas canvas(writer);
        canvas.setFont({song, -167});
        canvas.setBackgroundMode(BackgroundMode::Transparent);
        for (int row = 0; row < 3; ++row) {
            const int y = 500 + 400 * row;
            canvas.textOut(500, y, transferNote + " 0012", Rect{400, y - 100, 4000, y + 300});
        }
        canvas.textOut(500, 2000, transferNote, Rect{400, 1900, 900, 2300}); // ends at 1168
        // A row object's text: one gap (a screen pixel) below the rectangle's top, where
        // the Chinese ink reaches.
        canvas.textOut(500, 2612, transferNote, Rect{400, 2600, 4000, 2850});
    }
    const std::vector<QByteArray> pages = pageContents(file.data());
    ASSERT_EQ(pages.size(), 1u);
    const QByteArray& page = pages.front();
    EXPECT_EQ(page.count("BT"), 5);
    EXPECT_EQ(page.count("W n") + page.count("W* n"), 1) << page.constData();
    EXPECT_EQ(page.count(" cm\n"), 1) << page.constData(); // the page's own scale alone
}

TEST_F(QtCanvasTest, PdfPagesKeepTheirTextExtractable)
{
    // Both ways a PDF is made: the PDF writer, and a printer printing to a file.
    for (bool viaPrinter : {false, true}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QString file = dir.filePath("canvas.pdf");
        {
            std::unique_ptr<QPagedPaintDevice> device;
            if (viaPrinter) {
                auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
                printer->setOutputFormat(QPrinter::PdfFormat);
                printer->setOutputFileName(file);
                printer->setFullPage(true);
                printer->setResolution(300);
                device = std::move(printer);
            } else {
                auto writer = std::make_unique<QPdfWriter>(file);
                writer->setResolution(300);
                device = std::move(writer);
            }
            device->setPageSize(QPageSize(QPageSize::A4));
            device->setPageMargins(QMarginsF(0, 0, 0, 0));
            QtCanvas canvas(*device);
            EXPECT_EQ(canvas.deviceCaps().dpiX, 300);
            EXPECT_NEAR(canvas.deviceCaps().width, 2480, 2); // 210 mm at 300 dpi
            canvas.setFont({song, -50});
            canvas.textOut(100, 100, utf8ToGbk("商品调拨单") + " Transfer");
            EXPECT_TRUE(canvas.newPage());
            canvas.textOut(100, 100, utf8ToGbk("第二页"));
        }
        QString command = QString("pdftotext -enc UTF-8 '%1' -").arg(file);
        std::string text;
        if (FILE* pipe = popen(command.toLocal8Bit().constData(), "r")) {
            char buffer[512];
            while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
                text.append(buffer, n);
            pclose(pipe);
        }
        EXPECT_NE(text.find("商品调拨单"), std::string::npos) << text;
        EXPECT_NE(text.find("Transfer"), std::string::npos) << text;
        EXPECT_NE(text.find("第二页"), std::string::npos) << text;
        EXPECT_NE(text.find('\f'), std::string::npos); // two pages
    }
}
