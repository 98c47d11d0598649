#include "platform/qt/qt_canvas.h"

#include "engine/core/errors.h"
#include "platform/image_size.h"
#include "platform/picture_check.h"
#include "platform/qt/qt_metafile.h"
#include "platform/qt/qt_text.h"

#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

QColor toQColor(Color c)
{
    Color rgb = resolveColor(c);
    return QColor(redOf(rgb), greenOf(rgb), blueOf(rgb));
}

QRect toQRect(const Rect& r)
{
    return QRect(r.left, r.top, r.width(), r.height());
}

int characterCount(const QString& s)
{
    int n = 0;
    for (QChar c : s) {
        if (!c.isLowSurrogate())
            ++n;
    }
    return n;
}

// The dash pattern of one-pixel lines, in pixels of a 96 dpi screen: dash, gap, ...
// Finer devices stretch it, so a dotted frame still reads as dotted on paper.
QList<qreal> dashPattern(PenStyle style, int dpi)
{
    QList<qreal> pattern;
    switch (style) {
    case PenStyle::Dash:
        pattern = {18, 6};
        break;
    case PenStyle::Dot:
        pattern = {3, 3};
        break;
    case PenStyle::DashDot:
        pattern = {9, 6, 3, 6};
        break;
    case PenStyle::DashDotDot:
        pattern = {9, 3, 3, 3, 3, 3};
        break;
    case PenStyle::Solid:
        break;
    }
    const double unit = std::max(1.0, dpi / 96.0);
    for (qreal& length : pattern)
        length *= unit;
    return pattern;
}

// The decoder for an image, by its signature; nothing for bytes of another kind.
const char* imageFormat(std::string_view bytes)
{
    if (bytes.starts_with("BM"))
        return "BMP";
    if (bytes.starts_with(std::string_view("\x89PNG\r\n\x1A\n", 8)))
        return "PNG";
    if (bytes.starts_with("\xFF\xD8"))
        return "JPEG";
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a"))
        return "GIF";
    if (bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && (bytes[2] == 1 || bytes[2] == 2) &&
        bytes[3] == 0)
        return "ICO";
    return nullptr;
}

bool isDashed(const Pen& pen)
{
    return pen.style != PenStyle::Solid && pen.width <= 1;
}

// A pen as the device draws it. Its width is held to twice the device's width plus
// height (at least 4096): a line that wide covers the whole device already, and a wider
// one (from a damaged width) would only cost time and memory in the stroker.
QPen toQPen(const Pen& pen, Color color, const QPaintDevice& device)
{
    const int dpi = device.logicalDpiX();
    const int widest = int(std::min<int64_t>(
        INT32_MAX, std::max<int64_t>(4096, 2 * (int64_t(device.width()) + device.height()) + 2)));
    QPen q(toQColor(color));
    q.setWidth(std::clamp(pen.width, 1, widest));
    q.setJoinStyle(Qt::MiterJoin);
    if (isDashed(pen)) {
        q.setCapStyle(Qt::FlatCap);
        q.setDashPattern(dashPattern(pen.style, dpi));
    } else {
        q.setCapStyle(Qt::SquareCap);
    }
    return q;
}

QFont makeQFont(const Font& font, QPaintDevice* device)
{
    QFont q(toQString(font.name));
    // Each character advances by its own width, as the layout rules measure it.
    q.setKerning(false);
    q.setStyleStrategy(QFont::PreferNoShaping);
    q.setItalic(font.style & fsItalic);
    q.setBold(font.style & fsBold);
    q.setUnderline(font.style & fsUnderline);
    q.setStrikeOut(font.style & fsStrikeOut);
    if (font.height < 0) {
        q.setPixelSize(-font.height);
    } else if (font.height == 0) {
        q.setPixelSize(13);
    } else {
        // A cell height: find the character height whose ascent and descent make it.
        constexpr int probe = 100;
        q.setPixelSize(probe);
        QFontMetricsF m(q, device);
        double cell = m.ascent() + m.descent();
        int pixels = cell > 0 ? int(std::nearbyint(font.height * probe / cell)) : font.height;
        q.setPixelSize(std::max(1, pixels));
    }
    return q;
}

// How far the ink of a text reaches above and below its baseline.
struct Ink {
    double above = 0;
    double below = 0;
};

// From the outlines of its glyphs, fallback fonts included: exact, where the metrics of a
// screen font round outwards to whole pixels. Outlines are dear (the glyph's hinting
// program runs for each), so each character's reach is taken once per font and a text's
// ink is the union of its characters': nothing in the scripts a report prints moves a
// glyph up or down by its neighbours.
Ink outlineInk(const QFont& font, const QString& text)
{
    using FontInk = std::unordered_map<char32_t, Ink>;
    // A report uses a handful of fonts; the cache is dropped whole when a run of
    // unusual ones has filled it. Fonts of one key draw the same outlines.
    thread_local std::unordered_map<std::string, FontInk> cache;
    constexpr size_t maxFonts = 64;
    const std::string key = font.key().toStdString();
    auto found = cache.find(key);
    if (found == cache.end()) {
        if (cache.size() >= maxFonts)
            cache.clear();
        found = cache.emplace(key, FontInk{}).first;
    }
    FontInk& fontInk = found->second;
    Ink ink;
    bool inked = false;
    for (char32_t c : text.toUcs4()) {
        auto glyph = fontInk.find(c);
        if (glyph == fontInk.end()) {
            QPainterPath path;
            path.addText(0, 0, font, QString::fromUcs4(&c, 1));
            const QRectF r = path.boundingRect();
            glyph = fontInk.emplace(c, r.isEmpty() ? Ink{} : Ink{-r.top(), r.bottom()}).first;
        }
        const Ink& g = glyph->second;
        if (g.above == 0 && g.below == 0)
            continue; // a blank draws nothing
        ink = inked ? Ink{std::max(ink.above, g.above), std::max(ink.below, g.below)} : g;
        inked = true;
    }
    return ink;
}

// The ink as drawn, the same on every device, so that the screen shows the lines where
// the paper has them (hinting moves upright glyphs on a screen by a pixel at most). A
// family without a bold face is emboldened, and its outlines grow upwards; but on
// images and screens the growth goes towards the device's right and top, so text turned
// by a quarter or a half grows downwards instead, by as much. `escapement` as the
// font's.
Ink inkOf(const QFont& font, const QString& text, int escapement, bool raster)
{
    Ink ink = outlineInk(font, text);
    const int turn = ((escapement % 3600) + 3600) % 3600;
    if (raster && font.bold() && (turn == 900 || turn == 1800)) {
        QFont regular = font;
        regular.setBold(false);
        const double growth = std::max(0.0, ink.above - outlineInk(regular, text).above);
        ink.above -= growth;
        ink.below += growth;
    }
    if (font.underline()) {
        const QFontMetricsF metrics(font);
        ink.below = std::max(ink.below, metrics.underlinePos() + metrics.lineWidth());
    }
    return ink;
}

// The characters of a sample the font draws itself (not through a fallback font).
QString ownCharacters(const QFontMetricsF& metrics, const char16_t* sample)
{
    QString own;
    for (QChar c : QString::fromUtf16(sample)) {
        if (metrics.inFont(c))
            own += c;
    }
    return own;
}

// Body text: the tallest and the deepest Chinese characters of the national set, Latin
// capitals, ascenders and digits; the descenders reach below it.
constexpr const char16_t* bodySample = u"角夔国卷烟ABHMOQbdfhkl0123456789";
constexpr const char16_t* descenderSample = u"gjpqy()[]{}|;,";

// Where the lines of a font sit in their em box when nothing else asks: as low as the
// font's ascent puts them, but high enough that descenders end inside the box, and never
// so high that the tallest body glyphs leave it.
int preferredBaseline(const QFont& font, int em, int ascent)
{
    const QFontMetricsF metrics(font);
    const QString body = ownCharacters(metrics, bodySample);
    const Ink bodyInk = inkOf(font, body, 0, false);
    const Ink deepInk = inkOf(font, body + ownCharacters(metrics, descenderSample), 0, false);
    const int highest = int(std::ceil(bodyInk.above - 1e-6));
    const int lowest = int(std::floor(em - deepInk.below + 1e-6));
    return std::max(highest, std::min(ascent, lowest));
}

// A justified line, drawn word by word over `width` pixels: each word is one run, so its
// letters keep the spacing the font gives them, and the first `breaks` spaces share what
// is left evenly. At a small zoom the font, whose pixel size is truncated, can be wider
// than the layout measured at full size: the spaces then narrow, down to half a space,
// and beyond that the words narrow as well, so that the line still ends where the
// layout put its end instead of running into its neighbours or out of its clip.
void drawJustifiedWords(QPainter& p, const QFontMetricsF& fm, const QString& s, double baseline,
                        double width, int breaks)
{
    QStringList words = s.split(QLatin1Char(' '));
    const qsizetype spaces = words.size() - 1;
    const qsizetype stretched = std::min<qsizetype>(breaks, spaces);
    const double space = fm.horizontalAdvance(QLatin1Char(' '));
    double wordsWidth = 0;
    for (const QString& word : words)
        wordsWidth += fm.horizontalAdvance(word);
    const double fixed = wordsWidth + double(spaces - stretched) * space;
    double gap = stretched > 0 ? (width - fixed) / double(stretched) : space;
    double squeeze = 1.0;
    if (gap < space / 2 && wordsWidth > 0) {
        gap = space / 2;
        squeeze = std::max(0.0, width - double(spaces - stretched) * space - stretched * gap) /
                  wordsWidth;
    }
    double x = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!words[i].isEmpty()) {
            p.save();
            p.translate(x, 0);
            p.scale(squeeze, 1.0);
            p.drawText(QPointF(0, baseline), words[i]);
            p.restore();
            x += fm.horizontalAdvance(words[i]) * squeeze;
        }
        if (i < spaces)
            x += i < stretched ? gap : space;
    }
}

} // namespace

struct QtCanvas::Private {
    QPainter* painter = nullptr;
    std::unique_ptr<QPainter> ownPainter;
    std::unique_ptr<QImage> ownImage;
    bool borrowedPainter = false;
    QFont font;
    std::optional<QFontMetricsF> metrics;
    int ascent = 0;
    int descent = 0;
    int em = 0;        // the character height the layout gives a line
    int baseline = -1; // preferredBaseline of the font, once text is drawn with it
};

QtCanvas::QtCanvas(QPaintDevice& device) : d(std::make_unique<Private>())
{
    d->ownPainter = std::make_unique<QPainter>();
    if (!d->ownPainter->begin(&device))
        throw nq::Error("Cannot paint on the device");
    d->painter = d->ownPainter.get();
    applyEverything();
}

QtCanvas::QtCanvas(QPainter& painter) : d(std::make_unique<Private>())
{
    d->painter = &painter;
    d->borrowedPainter = true;
    painter.save();
    if (painter.hasClipping()) {
        Region region;
        for (const QRect& r : painter.clipRegion())
            region.unite({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
        setClipRegion(region);
    }
    applyEverything();
}

QtCanvas::~QtCanvas()
{
    if (d->borrowedPainter)
        d->painter->restore();
    else
        d->painter->end();
}

std::unique_ptr<QtCanvas> QtCanvas::createOffscreen(Size size, int dpi)
{
    auto image =
        std::make_unique<QImage>(std::max(1, size.cx), std::max(1, size.cy), QImage::Format_RGB32);
    image->fill(Qt::white);
    int dotsPerMeter = int(std::nearbyint(dpi / 0.0254));
    image->setDotsPerMeterX(dotsPerMeter);
    image->setDotsPerMeterY(dotsPerMeter);
    auto canvas = std::make_unique<QtCanvas>(*image);
    canvas->d->ownImage = std::move(image);
    return canvas;
}

std::unique_ptr<QtCanvas> QtCanvas::createMeasuring()
{
    return createOffscreen({16, 16});
}

const QImage* QtCanvas::image() const
{
    return d->ownImage.get();
}

QPainter& QtCanvas::painter()
{
    return *d->painter;
}

bool QtCanvas::newPage()
{
    auto* paged = dynamic_cast<QPagedPaintDevice*>(d->painter->device());
    return paged && paged->newPage();
}

DeviceCaps QtCanvas::deviceCaps() const
{
    QPaintDevice* device = d->painter->device();
    return {device->logicalDpiX(), device->logicalDpiY(), device->width(), device->height()};
}

void QtCanvas::changed(Change change)
{
    switch (change) {
    case Change::Font:
        applyFont();
        break;
    case Change::Clip:
        applyClip();
        break;
    case Change::Restore:
        applyEverything();
        break;
    default:
        // Pens, brushes, spacing and justification are taken at each drawing call.
        break;
    }
}

void QtCanvas::applyEverything()
{
    applyFont();
    applyClip();
}

void QtCanvas::applyFont()
{
    QPaintDevice* device = d->painter->device();
    d->font = makeQFont(font(), device);
    d->metrics.emplace(d->font, device);
    QFontMetrics whole(d->font, device);
    d->ascent = whole.ascent();
    d->descent = whole.descent();
    d->em = std::max(1, d->font.pixelSize());
    d->baseline = -1;
}

// The layout gives every line one em of height (plus its line spacing), while fonts are
// taller: the Chinese families map to WenQuanYi Micro Hei, whose ascent and descent make
// 1.17 em, with its Chinese glyphs 0.12 em and its descenders 0.24 em below the
// baseline. A baseline at the font's ascent would push them out of the line and cut them
// at the object's edge. So the baseline goes where the ink of this text lies inside the
// em box (and inside the clip rectangle, where that cuts into the box), at the font's
// preferred place when that allows it, so that neighbouring objects keep one baseline. A
// text taller than its em box (Chinese with Latin descenders, 1.07 em) shares the excess
// between above and below, within the clip rectangle where there is room. Answers the
// baseline's distance from the top of the em box, in pixels.
int QtCanvas::baselineOf(const QString& text, int x, int y, const std::optional<Rect>& clip)
{
    if (d->baseline < 0)
        d->baseline = preferredBaseline(d->font, d->em, d->ascent);
    const QPaintEngine* engine = d->painter->paintEngine();
    const bool raster = engine && engine->type() == QPaintEngine::Raster;
    const Ink ink = inkOf(d->font, text, font().escapement, raster);
    if (ink.above <= 0 && ink.below <= 0)
        return d->baseline;
    // The clip rectangle across the line, from the top of the em box downwards.
    std::optional<QRectF> room;
    if (clip && font().escapement % 900 == 0) {
        QTransform toDevice;
        toDevice.translate(x, y);
        toDevice.rotate(-font().escapement / 10.0);
        room = toDevice.inverted().mapRect(QRectF(toQRect(*clip)));
    }
    auto highest = [&](double top) { return int(std::ceil(top + ink.above - 1e-6)); };
    auto lowest = [&](double bottom) { return int(std::floor(bottom - ink.below + 1e-6)); };
    const int em = d->em;
    const double top = room ? std::max(0.0, room->top()) : 0.0;
    const double bottom = room ? std::min(double(em), room->bottom()) : double(em);
    if (highest(top) <= lowest(bottom))
        return std::clamp(d->baseline, highest(top), lowest(bottom));
    // Taller than the room: centred in the em box, within the room if it holds the
    // text, else centred in the room, so that the least is cut on either side.
    const int centred = int(std::nearbyint((ink.above + em - ink.below) / 2));
    if (!room)
        return centred;
    if (highest(room->top()) > lowest(room->bottom()))
        return int(std::nearbyint((room->top() + ink.above + room->bottom() - ink.below) / 2));
    return std::clamp(centred, highest(room->top()), lowest(room->bottom()));
}

void QtCanvas::applyClip()
{
    if (!hasClip()) {
        d->painter->setClipping(false);
        return;
    }
    QRegion region;
    const Region clip = clipRegion();
    for (const Rect& r : clip.rects())
        region += toQRect(r);
    if (region.isEmpty()) {
        // Nothing may show: a clip outside the device says so to Qt.
        region = QRegion(-2, -2, 1, 1);
    }
    d->painter->setClipRegion(region);
}

Size QtCanvas::textExtent(std::string_view text)
{
    QString s = toQString(text);
    int advance = int(std::nearbyint(d->metrics->horizontalAdvance(s)));
    return {advance + characterCount(s) * charSpacing(), d->ascent + d->descent};
}

TextMetrics QtCanvas::textMetrics()
{
    TextMetrics m;
    m.ascent = d->ascent;
    m.descent = d->descent;
    m.height = d->ascent + d->descent;
    m.internalLeading = std::max(0, m.height - d->font.pixelSize());
    m.averageCharWidth = int(std::nearbyint(d->metrics->averageCharWidth()));
    return m;
}

std::string QtCanvas::fontFamilyInUse()
{
    return fromQString(QFontInfo(d->font).family());
}

void QtCanvas::textOut(int x, int y, std::string_view text, const std::optional<Rect>& clip)
{
    QString s = toQString(text);
    if (s.isEmpty())
        return;
    QPainter& p = *d->painter;
    const QFontMetricsF& fm = *d->metrics;
    const int spacing = charSpacing();
    const bool justified = justificationBreaks() > 0 && s.contains(QLatin1Char(' '));
    const bool oneRun = spacing == 0 && !justified;

    // Where each character starts, when they are placed one by one.
    std::vector<double> starts;
    double width = 0;
    if (oneRun) {
        width = std::nearbyint(fm.horizontalAdvance(s));
    } else {
        int space = 0;
        double advance = 0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i].isLowSurrogate())
                continue;
            qsizetype n = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
            starts.push_back(std::nearbyint(advance) + width);
            advance += fm.horizontalAdvance(s.mid(i, n));
            width += spacing;
            if (s[i] == QLatin1Char(' '))
                width +=
                    justificationForSpace(justificationExtra(), justificationBreaks(), space++);
        }
        width += std::nearbyint(advance);
    }

    const int baseline = baselineOf(s, x, y, clip);
    p.save();
    if (clip) {
        if (p.hasClipping())
            p.setClipRect(toQRect(*clip), Qt::IntersectClip);
        else
            p.setClipRect(toQRect(*clip));
    }
    p.translate(x, y);
    if (font().escapement != 0)
        p.rotate(-font().escapement / 10.0);
    const double cellHeight = d->ascent + d->descent;
    if (backgroundMode() == BackgroundMode::Opaque && brush() != clNone)
        p.fillRect(QRectF(0, 0, width, cellHeight), toQColor(brush()));
    if (font().color == clNone) {
        p.restore();
        return;
    }
    p.setPen(toQColor(font().color));
    if (oneRun) {
        p.setFont(d->font);
        p.drawText(QPointF(0, baseline), s);
    } else {
        // Lines through the text run under the whole text, not character by character.
        QFont plain = d->font;
        plain.setUnderline(false);
        plain.setStrikeOut(false);
        p.setFont(plain);
        if (justified && spacing == 0) {
            drawJustifiedWords(p, fm, s, baseline, width, justificationBreaks());
        } else {
            size_t next = 0;
            for (qsizetype i = 0; i < s.size(); ++i) {
                if (s[i].isLowSurrogate())
                    continue;
                qsizetype n = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
                p.drawText(QPointF(starts[next++], baseline), s.mid(i, n));
            }
        }
        double thickness = std::max(1.0, fm.lineWidth());
        if (d->font.underline())
            p.fillRect(QRectF(0, baseline + fm.underlinePos(), width, thickness), p.pen().color());
        if (d->font.strikeOut())
            p.fillRect(QRectF(0, baseline - fm.strikeOutPos(), width, thickness), p.pen().color());
    }
    p.restore();
}

void QtCanvas::line(Point from, Point to)
{
    QPainter& p = *d->painter;
    if (isDashed(pen()) && backgroundMode() == BackgroundMode::Opaque && brush() != clNone) {
        Pen gaps{brush(), 1, PenStyle::Solid};
        p.setPen(toQPen(gaps, brush(), *p.device()));
        p.drawLine(from.x, from.y, to.x, to.y);
    }
    if (pen().color == clNone)
        return;
    p.setPen(toQPen(pen(), pen().color, *p.device()));
    p.drawLine(from.x, from.y, to.x, to.y);
}

void QtCanvas::rectangle(const Rect& r)
{
    if (r.isEmpty())
        return;
    fillRect(r);
    if (pen().color == clNone)
        return;
    QPainter& p = *d->painter;
    p.setPen(toQPen(pen(), pen().color, *p.device()));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(r.left, r.top, r.width() - 1, r.height() - 1));
}

void QtCanvas::fillRect(const Rect& r)
{
    if (brush() == clNone || r.isEmpty())
        return;
    d->painter->fillRect(toQRect(r), toQColor(brush()));
}

bool QtCanvas::drawBitmap(const Rect& target, std::string_view encodedImage)
{
    if (pictureRefusal(encodedImage))
        return false;
    if (isEnhancedMetafile(encodedImage) || isWindowsMetafile(encodedImage))
        return playMetafile(*d->painter, toQRect(target), encodedImage);
    // Named by its own header, so no other decoder guesses at the bytes.
    const char* format = imageFormat(encodedImage);
    if (!format)
        return false;
    QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(encodedImage.data()),
                                      int(encodedImage.size()), format);
    if (picture.isNull())
        return false;
    if (!target.isEmpty())
        d->painter->drawImage(toQRect(target), picture);
    return true;
}

} // namespace platform
