#include "platform/qt/qt_canvas.h"

#include "engine/core/errors.h"
#include "platform/device_limit.h"
#include "platform/image_size.h"
#include "platform/picture_check.h"
#include "platform/qt/qt_metafile.h"
#include "platform/qt/qt_text.h"

#include <QColor>
#include <QCoreApplication>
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
#include <array>
#include <cmath>
#include <limits>
#include <memory>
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

// A text in Qt's form. A text is measured, often twice, before it is drawn: the last one
// converted is kept.
QString qtText(std::string_view gbk)
{
    thread_local std::string lastText;
    thread_local QString lastString;
    if (gbk != lastText) {
        // Codes, numbers and dates are ASCII, which GBK keeps as it is.
        const bool ascii = std::all_of(gbk.begin(), gbk.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        lastString =
            ascii ? QString::fromLatin1(gbk.data(), qsizetype(gbk.size())) : toQString(gbk);
        lastText.assign(gbk);
    }
    return lastString;
}

// How far the ink of a text reaches above and below its baseline, and left and right of
// the point it starts at.
struct Ink {
    double above = 0;
    double below = 0;
    double left = 0;
    double right = 0;
};

// What is known of one character of a font, each part taken when first asked for.
struct Glyph {
    Ink ink;
    double advance = 0;
    bool inkKnown = false;
    bool advanceKnown = false;
    bool ownAdvance = false; // the font draws it itself and nothing around it changes it
};

// The characters of a font by code, the first 64K in pages of 256 made when first used.
class GlyphTable {
public:
    Glyph& operator[](char32_t c)
    {
        if (c >= 0x10000)
            return others_[c];
        auto& page = pages_[c >> 8];
        if (!page)
            page = std::make_unique<std::array<Glyph, 256>>();
        return (*page)[c & 0xFF];
    }

private:
    std::array<std::unique_ptr<std::array<Glyph, 256>>, 256> pages_;
    std::unordered_map<char32_t, Glyph> others_;
};

// Characters whose advance is the same alone and in any text: no shaping, no marks
// joining them, no control or tab, nothing invisible that changes its neighbours.
bool plainAdvance(char32_t c)
{
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0x300) || (c >= 0x2010 && c < 0x2028) ||
           (c >= 0x2030 && c < 0x205F) || (c >= 0x3000 && c < 0x302A) ||
           (c >= 0x3030 && c < 0x3099) || (c >= 0x309B && c < 0x3100) ||
           (c >= 0x3400 && c < 0x4DC0) || (c >= 0x4E00 && c < 0xA000) ||
           (c >= 0xF900 && c < 0xFB00) || (c >= 0xFF01 && c < 0xFFF0);
}

// Calls `each` with every character of a text, surrogate pairs joined.
template <typename F> void forEachCharacter(const QString& text, F&& each)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        each(c);
    }
}

// The ink of one character, from the outline of its glyph, fallback fonts included:
// exact, where the metrics of a screen font round outwards to whole pixels. Outlines are
// dear (the glyph's hinting program runs for each), so each is read once per font.
const Ink& inkOfCharacter(GlyphTable& table, const QFont& font, char32_t c)
{
    Glyph& glyph = table[c];
    if (!glyph.inkKnown) {
        QPainterPath path;
        path.addText(0, 0, font, QString::fromUcs4(&c, 1));
        const QRectF r = path.boundingRect();
        glyph.ink = r.isEmpty() ? Ink{} : Ink{-r.top(), r.bottom(), r.left(), r.right()};
        glyph.inkKnown = true;
    }
    return glyph.ink;
}

// A text as one run of a font: its advance and the ink of its characters.
struct TextRun {
    double advance = 0;
    // The advance is the sum of its characters', so each character's place is known and
    // with it the ink's reach to the left and right (left and right of `ink`).
    bool placed = false;
    bool inked = false; // some character draws ink
    Ink ink;
};

// The ink of a text is the union of its characters': nothing in the scripts a report
// prints moves a glyph up or down by its neighbours. With `metrics` the advance is
// taken as well, from the characters' own where each has one (the font draws it itself
// and needs no shaping, and kerning is off), else from the whole text.
TextRun runOf(GlyphTable& table, const QFont& font, const QFontMetricsF* metrics,
              const QString& text, bool withInk)
{
    TextRun run;
    run.placed = metrics != nullptr;
    double x = 0;
    forEachCharacter(text, [&](char32_t c) {
        if (run.placed) {
            Glyph& glyph = table[c];
            if (!glyph.advanceKnown) {
                glyph.ownAdvance = plainAdvance(c) && metrics->inFontUcs4(c);
                if (glyph.ownAdvance)
                    glyph.advance = metrics->horizontalAdvance(QString::fromUcs4(&c, 1));
                glyph.advanceKnown = true;
            }
            run.placed = glyph.ownAdvance;
        }
        if (withInk) {
            const Ink& g = inkOfCharacter(table, font, c);
            if (g.above != 0 || g.below != 0) { // a blank draws nothing
                if (!run.inked) {
                    run.ink = {g.above, g.below, x + g.left, x + g.right};
                    run.inked = true;
                } else {
                    run.ink.above = std::max(run.ink.above, g.above);
                    run.ink.below = std::max(run.ink.below, g.below);
                    run.ink.left = std::min(run.ink.left, x + g.left);
                    run.ink.right = std::max(run.ink.right, x + g.right);
                }
            }
        }
        if (run.placed)
            x += table[c].advance;
    });
    if (metrics)
        run.advance = run.placed ? x : metrics->horizontalAdvance(text);
    return run;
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

// One engine font as the canvases of one resolution draw it: Qt's font, its metrics and
// what is known of its characters. Making a font and its metrics costs more than drawing
// a short text, and a report uses a handful of fonts, so each is made once.
struct FontFace {
    FontFace(const Font& engineFont, QPaintDevice& device)
        : key(engineFont), dpi(device.logicalDpiY()), font(makeQFont(engineFont, &device)),
          metrics(font, &device)
    {
        key.color = clBlack; // drawn with any colour
        const QFontMetrics whole(font, &device);
        ascent = whole.ascent();
        descent = whole.descent();
        em = std::max(1, font.pixelSize());
        plain = font;
        plain.setUnderline(false);
        plain.setStrikeOut(false);
    }

    bool draws(const Font& f, int resolution) const
    {
        return dpi == resolution && key.height == f.height && key.style == f.style &&
               key.escapement == f.escapement && key.name == f.name;
    }

    Font key;
    int dpi;
    QFont font;
    QFont plain; // without the lines under and through, for text placed character by character
    QFontMetricsF metrics;
    int ascent = 0;
    int descent = 0;
    int em = 0;        // the character height the layout gives a line
    int baseline = -1; // preferredBaseline, once text is drawn
    std::optional<double> underlineReach;
    GlyphTable glyphs;
    std::unique_ptr<GlyphTable> regularGlyphs; // of the face without emboldening
};

// The faces of this thread's canvases; dropped whole when a run of unusual fonts has
// filled the list, and when the application ends, before Qt's fonts go.
struct FaceCache {
    std::vector<std::shared_ptr<FontFace>> faces;
    bool dropAtExit = false; // asked of the application
};

FaceCache& faceCache()
{
    thread_local FaceCache cache;
    return cache;
}

void dropFaces()
{
    faceCache() = {};
}

std::shared_ptr<FontFace> faceOf(const Font& font, QPaintDevice& device)
{
    FaceCache& cache = faceCache();
    auto& faces = cache.faces;
    const int dpi = device.logicalDpiY();
    for (const auto& face : faces) {
        if (face->draws(font, dpi))
            return face;
    }
    constexpr size_t maxFaces = 32;
    if (faces.size() >= maxFaces)
        faces.clear();
    if (!cache.dropAtExit) {
        qAddPostRoutine(dropFaces);
        cache.dropAtExit = true;
    }
    faces.push_back(std::make_shared<FontFace>(font, device));
    return faces.back();
}

// The ink as drawn, the same on every device, so that the screen shows the lines where
// the paper has them (hinting moves upright glyphs on a screen by a pixel at most). A
// family without a bold face is emboldened, and its outlines grow upwards; but on
// images and screens the growth goes towards the device's right and top, so text turned
// by a quarter or a half grows downwards instead, by as much. `escapement` as the
// font's; `outline` is the text's run of the face.
Ink inkOf(FontFace& face, const QString& text, const TextRun& outline, int escapement, bool raster)
{
    Ink ink = outline.ink;
    const int turn = ((escapement % 3600) + 3600) % 3600;
    if (raster && face.font.bold() && (turn == 900 || turn == 1800)) {
        QFont regular = face.font;
        regular.setBold(false);
        if (!face.regularGlyphs)
            face.regularGlyphs = std::make_unique<GlyphTable>();
        const TextRun upright = runOf(*face.regularGlyphs, regular, nullptr, text, true);
        const double growth = std::max(0.0, ink.above - upright.ink.above);
        ink.above -= growth;
        ink.below += growth;
    }
    if (face.font.underline()) {
        if (!face.underlineReach) {
            const QFontMetricsF metrics(face.font);
            face.underlineReach = metrics.underlinePos() + metrics.lineWidth();
        }
        ink.below = std::max(ink.below, *face.underlineReach);
    }
    return ink;
}

Ink inkOf(FontFace& face, const QString& text)
{
    return inkOf(face, text, runOf(face.glyphs, face.font, nullptr, text, true), 0, false);
}

// Where the lines of a font sit in their em box when nothing else asks: as low as the
// font's ascent puts them, but high enough that descenders end inside the box, and never
// so high that the tallest body glyphs leave it.
int preferredBaseline(FontFace& face)
{
    const QFontMetricsF metrics(face.font);
    const QString body = ownCharacters(metrics, bodySample);
    const Ink bodyInk = inkOf(face, body);
    const Ink deepInk = inkOf(face, body + ownCharacters(metrics, descenderSample));
    const int highest = int(std::ceil(bodyInk.above - 1e-6));
    const int lowest = int(std::floor(face.em - deepInk.below + 1e-6));
    return std::max(highest, std::min(face.ascent, lowest));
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
    // The device's resolution and size: they stay while a page is drawn on.
    std::optional<DeviceCaps> caps;
    std::shared_ptr<FontFace> face;
    // The face and the text colour last given to the painter outside a saved state:
    // they stay until something else sets its font or pen.
    std::shared_ptr<FontFace> painterFace;
    std::optional<Color> painterTextColor;

    void setTextPen(Color color)
    {
        if (painterTextColor != color) {
            painter->setPen(toQColor(color));
            painterTextColor = color;
        }
    }
    void setTextFont(const std::shared_ptr<FontFace>& face)
    {
        if (painterFace != face) {
            painter->setFont(face->font);
            painterFace = face;
        }
    }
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

void QtCanvas::dropFontCache()
{
    if (faceCache().dropAtExit)
        qRemovePostRoutine(dropFaces);
    dropFaces();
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
    d->caps.reset(); // the next page may lie on other paper
    auto* paged = dynamic_cast<QPagedPaintDevice*>(d->painter->device());
    return paged && paged->newPage();
}

DeviceCaps QtCanvas::deviceCaps() const
{
    // Asked for by every object drawn; a printer's or PDF writer's size is worked out
    // from its page layout each time.
    if (!d->caps) {
        QPaintDevice* device = d->painter->device();
        d->caps = DeviceCaps{device->logicalDpiX(), device->logicalDpiY(), device->width(),
                             device->height()};
    }
    return *d->caps;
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
    QPaintDevice& device = *d->painter->device();
    if (d->face && d->face->draws(font(), device.logicalDpiY()))
        return; // the same face, perhaps in another colour: taken at each text
    d->face = faceOf(font(), device);
}

namespace {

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
int baselineOf(FontFace& face, const Ink& ink, int escapement, int x, int y,
               const std::optional<Rect>& clip)
{
    if (face.baseline < 0)
        face.baseline = preferredBaseline(face);
    if (ink.above <= 0 && ink.below <= 0)
        return face.baseline;
    // The clip rectangle across the line, from the top of the em box downwards.
    std::optional<QRectF> room;
    if (clip && escapement % 900 == 0) {
        QTransform toDevice;
        toDevice.translate(x, y);
        toDevice.rotate(-escapement / 10.0);
        room = toDevice.inverted().mapRect(QRectF(toQRect(*clip)));
    }
    auto highest = [&](double top) { return int(std::ceil(top + ink.above - 1e-6)); };
    auto lowest = [&](double bottom) { return int(std::floor(bottom - ink.below + 1e-6)); };
    const int em = face.em;
    const double top = room ? std::max(0.0, room->top()) : 0.0;
    const double bottom = room ? std::min(double(em), room->bottom()) : double(em);
    if (highest(top) <= lowest(bottom))
        return std::clamp(face.baseline, highest(top), lowest(bottom));
    // Taller than the room: centred in the em box, within the room if it holds the
    // text, else centred in the room, so that the least is cut on either side.
    const int centred = int(std::nearbyint((ink.above + em - ink.below) / 2));
    if (!room)
        return centred;
    if (highest(room->top()) > lowest(room->bottom()))
        return int(std::nearbyint((room->top() + ink.above + room->bottom() - ink.below) / 2));
    return std::clamp(centred, highest(room->top()), lowest(room->bottom()));
}

// Whether a text drawn from `x` on `baseline` keeps its ink inside the clip rectangle,
// so that the clip would cut nothing: then it is drawn without one, which spares the
// device a clip and a saved state per text. The ink is measured on this device (hinted
// on raster ones), and a page shown later at another resolution scales outline and
// rectangle alike, so an outline inside stays inside; the two pixels spare cover
// anti-aliasing and glyphs placed at fractions of a pixel. (Chinese ink reaches the top
// of its em box, one gap below the object's edge: a margin in ems would clip nearly
// every Chinese text.)
bool inkInside(const FontFace& face, const TextRun& run, const Ink& ink, int x, int baseline,
               const Rect& clip)
{
    if (!run.placed || face.font.strikeOut())
        return false;
    double left = run.inked ? ink.left : 0;
    double right = run.inked ? ink.right : 0;
    if (face.font.underline()) { // the line runs under the whole advance
        left = std::min(left, 0.0);
        right = std::max(right, run.advance);
    } else if (!run.inked) {
        return true; // blanks draw nothing
    }
    const double spare = 2;
    return clip.left + spare <= x + left && x + right <= clip.right - spare &&
           clip.top + spare <= baseline - ink.above && baseline + ink.below <= clip.bottom - spare;
}

} // namespace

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
    FontFace& face = *d->face;
    const QString s = qtText(text);
    const TextRun run = runOf(face.glyphs, face.font, &face.metrics, s, false);
    const int advance = int(std::nearbyint(run.advance));
    return {clampToDevice(advance + int64_t(characterCount(s)) * charSpacing()),
            face.ascent + face.descent};
}

TextMetrics QtCanvas::textMetrics()
{
    const FontFace& face = *d->face;
    TextMetrics m;
    m.ascent = face.ascent;
    m.descent = face.descent;
    m.height = face.ascent + face.descent;
    m.internalLeading = std::max(0, m.height - face.font.pixelSize());
    m.averageCharWidth = int(std::nearbyint(face.metrics.averageCharWidth()));
    return m;
}

std::string QtCanvas::fontFamilyInUse()
{
    return fromQString(QFontInfo(d->face->font).family());
}

void QtCanvas::textOut(int x, int y, std::string_view text, const std::optional<Rect>& clip)
{
    const QString s = qtText(text);
    if (s.isEmpty())
        return;
    QPainter& p = *d->painter;
    FontFace& face = *d->face;
    const QFontMetricsF& fm = face.metrics;
    const int escapement = font().escapement;
    const int spacing = charSpacing();
    const bool justified = justificationBreaks() > 0 && s.contains(QLatin1Char(' '));
    const bool oneRun = spacing == 0 && !justified;
    const bool opaque = backgroundMode() == BackgroundMode::Opaque && brush() != clNone;
    // Upright text in one run on no background is placed as it is measured; the rest
    // turns, fills its cell or places its characters one by one.
    const bool plain = oneRun && !opaque && escapement == 0;

    const QPaintEngine* engine = p.paintEngine();
    const bool raster = engine && engine->type() == QPaintEngine::Raster;
    const TextRun run = runOf(face.glyphs, face.font, plain ? &fm : nullptr, s, true);
    const Ink ink = inkOf(face, s, run, escapement, raster);
    const int baseline = baselineOf(face, ink, escapement, x, y, clip);
    const bool inside = !clip || inkInside(face, run, ink, x, y + baseline, *clip);
    if (plain && (inside || !hasClip())) {
        if (font().color == clNone)
            return;
        // The clip rectangle, where the ink may reach it, is the painter's only clip for
        // this text: set and dropped again, with no saved state around it.
        const bool clipped = !inside;
        if (clipped) {
            QPainterPath edge;
            edge.addRect(QRectF(toQRect(*clip)));
            p.setClipPath(edge);
        }
        d->setTextPen(font().color);
        d->setTextFont(d->face);
        p.drawText(QPointF(x, y + baseline), s);
        if (clipped)
            p.setClipping(false);
        return;
    }

    // Where each character starts, when they are placed one by one.
    std::vector<double> starts;
    double width = 0;
    if (oneRun) {
        if (opaque)
            width = std::nearbyint(run.placed ? run.advance : fm.horizontalAdvance(s));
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

    p.save();
    if (clip) {
        if (p.hasClipping())
            p.setClipRect(toQRect(*clip), Qt::IntersectClip);
        else
            p.setClipRect(toQRect(*clip));
    }
    p.translate(x, y);
    if (escapement != 0)
        p.rotate(-escapement / 10.0);
    const double cellHeight = face.ascent + face.descent;
    if (opaque)
        p.fillRect(QRectF(0, 0, width, cellHeight), toQColor(brush()));
    if (font().color == clNone) {
        p.restore();
        return;
    }
    p.setPen(toQColor(font().color));
    if (oneRun) {
        p.setFont(face.font);
        p.drawText(QPointF(0, baseline), s);
    } else {
        // Lines through the text run under the whole text, not character by character.
        p.setFont(face.plain);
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
        if (face.font.underline())
            p.fillRect(QRectF(0, baseline + fm.underlinePos(), width, thickness), p.pen().color());
        if (face.font.strikeOut())
            p.fillRect(QRectF(0, baseline - fm.strikeOutPos(), width, thickness), p.pen().color());
    }
    p.restore();
}

void QtCanvas::line(Point from, Point to)
{
    QPainter& p = *d->painter;
    if (isDashed(pen()) && backgroundMode() == BackgroundMode::Opaque && brush() != clNone) {
        Pen gaps{brush(), 1, PenStyle::Solid};
        d->painterTextColor.reset();
        p.setPen(toQPen(gaps, brush(), *p.device()));
        p.drawLine(from.x, from.y, to.x, to.y);
    }
    if (pen().color == clNone)
        return;
    d->painterTextColor.reset();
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
    d->painterTextColor.reset();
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
    if (isEnhancedMetafile(encodedImage) || isWindowsMetafile(encodedImage)) {
        // The metafile's own fonts and pens may be left selected.
        d->painterFace.reset();
        d->painterTextColor.reset();
        return playMetafile(*d->painter, toQRect(target), encodedImage);
    }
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
