// What every report object shares when it is drawn: the conversion of its design
// geometry to device units, its background, its frame, its region and its place in
// the band.

#include "engine/core/engine_state.h"
#include "engine/model/band_view.h"
#include "engine/model/page.h"
#include "engine/model/view.h"
#include "platform/canvas.h"

#include <algorithm>
#include <cmath>

namespace nq {
namespace {

// std::nearbyint uses the current rounding mode. In the default mode it rounds to nearest with
// ties to even, so 2.5 gives 2 and 3.5 gives 4.
int32_t rounded(double v)
{
    return int32_t(std::nearbyint(v));
}

bool designing()
{
    return !engineState().printing();
}

// The last band object of the page whose rectangle holds the point, edges included.
const TnqView* bandAt(const TnqPage& page, int32_t x, int32_t y)
{
    const TnqView* found = nullptr;
    // Every band is tested, and a later match replaces an earlier one, so the last band in Objects
    // wins where bands overlap.
    for (const auto& object : page.Objects) {
        if (object->ObjectType != otBand)
            continue;
        const TnqView& band = *object;
        if (x >= band.Left && x <= band.Left + band.Width && y >= band.Top &&
            y <= band.Top + band.Height)
            found = &band;
    }
    return found;
}

bool isCrossBandType(int bandType)
{
    return bandType >= btCrossHeader && bandType <= btCrossFooter;
}

// psDouble and any unknown style map to a solid pen. The double style is drawn line by line in
// drawFrameLine.
platform::PenStyle penStyleOf(uint16_t frameStyle)
{
    switch (frameStyle) {
    case psDash:
        return platform::PenStyle::Dash;
    case psDot:
        return platform::PenStyle::Dot;
    case psDashDot:
        return platform::PenStyle::DashDot;
    case psDashDotDot:
        return platform::PenStyle::DashDotDot;
    default:
        return platform::PenStyle::Solid;
    }
}

} // namespace

// The design geometry is saved first, and RestoreGeometry must follow before the next call,
// otherwise the object is scaled again from already scaled values. In design the scale is forced
// to 1 with no offset.
void TnqView::ScaleForDrawing()
{
    SavedGeometry = {Left, Top, Width, Height, FrameWidth, GapX, GapY};
    if (designing()) {
        DrawScaleX = DrawScaleY = 1.0;
        DrawOffsetX = DrawOffsetY = 0;
    }
    const double sx = DrawScaleX;
    const double sy = DrawScaleY;
    Left = rounded(Left * sx) + DrawOffsetX;
    Top = rounded(Top * sy) + DrawOffsetY;
    Width = rounded(Width * sx);
    Height = rounded(Height * sy);

    // Widths beyond any page (only damaged templates hold them) are held where the
    // arithmetic below stays exact; what shows of such a frame is the same.
    constexpr double kWidest = 1 << 24;
    const double fw = std::clamp(double(SavedGeometry.FrameWidth), -kWidest, kWidest);
    // The frame's half widths decide how far it eats into the object. For FrameWidth 3 at sx 2 the
    // scaled width is 6, hx is 3 and ix is rounded(2.5) = 2. A GapX of 2 then becomes 4 + 3 = 7.
    const int32_t hx = rounded(fw * sx / 2);
    const int32_t hy = rounded(fw * sy / 2);
    const int32_t ix = rounded((fw * sx - 1) / 2);
    const int32_t iy = rounded((fw * sy - 1) / 2);
    FrameWidth = float(fw * sx);
    GapX = rounded(GapX * sx) + hx;
    GapY = rounded(GapY * sy) + hy / 2;

    // The right and bottom edges come from the unrounded sum of the saved geometry, not from Left
    // + Width. For Left 10 and Width 15 at sx 1.5, Left becomes 15 and Width 22, but the right
    // edge is rounded(37.5) = 38, not 37.
    int32_t right = rounded(scaledRight());
    int32_t bottom = rounded(scaledBottom());
    int32_t left = Left;
    int32_t top = Top;
    if (FrameTyp & nqftRight)
        right -= hx;
    if (FrameTyp & nqftBottom)
        bottom -= hy;
    if (FrameTyp & nqftLeft)
        left += ix;
    if (FrameTyp & nqftTop)
        top += iy;
    // DrawRect is the inside of the frame. Its right and bottom are one past the last pixel.
    DrawRect = {left, top, right + 1, bottom + 1};
}

// Only the geometry is put back. DrawScale, DrawOffset and DrawRect keep the values set by
// ScaleForDrawing.
void TnqView::RestoreGeometry()
{
    Left = SavedGeometry.Left;
    Top = SavedGeometry.Top;
    Width = SavedGeometry.Width;
    Height = SavedGeometry.Height;
    FrameWidth = SavedGeometry.FrameWidth;
    GapX = SavedGeometry.GapX;
    GapY = SavedGeometry.GapY;
}

// Reads SavedGeometry, so it is meaningful only after ScaleForDrawing has filled it.
double TnqView::scaledRight() const
{
    return (SavedGeometry.Left + SavedGeometry.Width) * DrawScaleX + DrawOffsetX;
}

double TnqView::scaledBottom() const
{
    return (SavedGeometry.Top + SavedGeometry.Height) * DrawScaleY + DrawOffsetY;
}

// In design every object is filled, white when it has no fill colour, and only inside the frame
// (DrawRect). When printing, an object with no fill is skipped and the fill covers the whole
// scaled rectangle.
void TnqView::DrawBackground()
{
    if (engineState().SuppressDrawing || !Canvas)
        return;
    if (!designing() && FillColor == clNone)
        return;
    const int32_t fill = FillColor == clNone ? clWhite : FillColor;
    Canvas->setBrush(platform::Color(fill));
    Canvas->setBackgroundMode(platform::BackgroundMode::Opaque);
    if (designing())
        Canvas->fillRect({DrawRect.Left, DrawRect.Top, DrawRect.Right, DrawRect.Bottom});
    else
        Canvas->fillRect({Left, Top, rounded(scaledRight()), rounded(scaledBottom())});
}

void TnqView::DrawFrame()
{
    if (engineState().SuppressDrawing || !Canvas)
        return;
    // Bit 16 counts as a line here although no frame line below tests it.
    constexpr uint16_t kAnyLine =
        nqftRight | nqftBottom | nqftLeft | nqftTop | 16 | nqftDiagonal | nqftDiagonalHalves;
    if (!designing() && (FrameTyp & kAnyLine) == 0)
        return;
    platform::Canvas& c = *Canvas;
    // In design each corner gets a short L-shaped mark three to four units long, so objects
    // without a frame still show their bounds.
    if (designing() && Width > 0 && Height > 0) {
        c.setPen({platform::clBlack, 1, platform::PenStyle::Solid});
        const int32_t l = Left, t = Top, r = Left + Width, b = Top + Height;
        c.line({l, t + 3}, {l, t});
        c.line({l, t}, {l + 4, t});
        c.line({l, b - 3}, {l, b});
        c.line({l, b}, {l + 4, b});
        c.line({r - 3, t}, {r, t});
        c.line({r, t}, {r, t + 4});
        c.line({r - 3, b}, {r, b});
        c.line({r, b}, {r, b - 4});
    }
    c.setPen({platform::Color(FrameColor), drawnFrameWidth(),
              FrameStyle == psDouble ? platform::PenStyle::Solid : penStyleOf(FrameStyle)});
    const int32_t right = rounded(scaledRight());
    const int32_t bottom = rounded(scaledBottom());
    if (FrameTyp & nqftRight)
        drawFrameLine(right, Top, right, bottom);
    if (FrameTyp & nqftLeft)
        drawFrameLine(Left, Top, Left, bottom);
    if (FrameTyp & nqftBottom)
        drawFrameLine(Left, bottom, right, bottom);
    if (FrameTyp & nqftTop)
        drawFrameLine(Left, Top, right, Top);
    if (FrameTyp & nqftDiagonal)
        c.line({Left, Top}, {right, bottom});
    // Two lines run from the top-left corner, one to the middle of the bottom edge and one to the
    // middle of the right edge.
    if (FrameTyp & nqftDiagonalHalves) {
        c.line({Left, Top}, {Left + Width / 2, bottom});
        c.line({Left, Top}, {right, Top + Height / 2});
    }
}

// A NaN or negative width draws as 0. For a 1000 × 1400 device the limit is max(4096, 2 × 2400 +
// 2) = 4802.
int32_t TnqView::drawnFrameWidth() const
{
    const platform::DeviceCaps caps = Canvas->deviceCaps();
    const double widest =
        std::max(4096.0, 2.0 * (std::max(caps.width, 0) + double(std::max(caps.height, 0))) + 2);
    const double width = std::nearbyint(double(FrameWidth));
    return int32_t(std::clamp(std::isnan(width) ? 0.0 : width, 0.0, widest));
}

void TnqView::drawFrameLine(int x1, int y1, int x2, int y2)
{
    platform::Canvas& c = *Canvas;
    const bool vertical = x1 == x2;
    // Dotted styles become w one-unit lines at offsets i - w/2. For w = 5 at x1 = 100, these lie
    // at x 98 through 102. With a clip from 101 to 200, first is 2 and last is 5, so only x 100
    // through 102 are drawn. The caller's pen is put back afterwards.
    if (FrameStyle != psSolid && FrameStyle != psDouble) {
        c.setBrush(platform::Color(FillColor));
        platform::Pen pen = c.pen();
        // A pen narrower than one unit still draws one line, as a thin solid pen does.
        const int w = std::max(pen.width, 1);
        platform::Pen thin = pen;
        thin.width = 1;
        c.setPen(thin);
        // Only the thin lines that can show: the i-th lies at x1 (or y1) + i - w div 2.
        const platform::Rect visible = c.clipRegion().bounds();
        const int64_t at = vertical ? x1 : y1;
        const int64_t from = (vertical ? visible.left : visible.top) - 1;
        const int64_t to = (vertical ? visible.right : visible.bottom) + 1;
        const int first = int(std::clamp<int64_t>(from - at + w / 2, 0, w));
        const int last = int(std::clamp<int64_t>(to - at + w / 2 + 1, 0, w));
        for (int i = first; i < last; ++i) {
            const int shift = i - w / 2;
            if (vertical)
                c.line({x1 + shift, y1}, {x2 + shift, y2});
            else
                c.line({x1, y1 + shift}, {x2, y2 + shift});
        }
        c.setPen(pen);
        return;
    }
    if (FrameStyle != psDouble) {
        c.line({x1, y1}, {x2, y2});
        return;
    }
    // The double style draws three lines with the caller's pen width. The outer two are offset by
    // the drawn width on each side, and the middle one is drawn in FillColor over the centre.
    const int d = drawnFrameWidth();
    const int dx = vertical ? d : 0;
    const int dy = vertical ? 0 : d;
    platform::Pen pen = c.pen();
    c.line({x1 - dx, y1 - dy}, {x2 - dx, y2 - dy});
    platform::Pen middle = pen;
    middle.color = platform::Color(FillColor);
    c.setPen(middle);
    c.line({x1, y1}, {x2, y2});
    c.setPen(pen);
    c.line({x1 + dx, y1 + dy}, {x2 + dx, y2 + dy});
}

// The object's rectangle is grown by the part of each frame line that lies outside it: b on the
// left and top, a on the right and bottom. For a double frame of width 2, b is 3 and a is
// rounded(2.5) = 2. The extended form adds 10 more on each side.
TnqRect TnqView::ClipRegion(bool extended)
{
    const double fw = FrameWidth;
    int32_t a = 0;
    int32_t b = 0;
    if (FrameStyle == psDouble) {
        b = rounded(fw * 1.5);
        a = rounded(fw + (fw - 1) / 2);
    } else {
        b = rounded(fw / 2);
        a = rounded((fw - 1) / 2);
    }
    TnqRect r{(FrameTyp & nqftLeft) ? Left - b : Left, (FrameTyp & nqftTop) ? Top - b : Top,
              Left + Width + 1 + ((FrameTyp & nqftRight) ? a : 0),
              Top + Height + 1 + ((FrameTyp & nqftBottom) ? a : 0)};
    if (extended)
        r = {r.Left - 10, r.Top - 10, r.Right + 10, r.Bottom + 10};
    return r;
}

void TnqView::ApplyBandAlign()
{
    if (BandAlign == baNone)
        return;
    const EngineState& state = engineState();
    const TnqPage* page = state.ActivePage;
    const int32_t l = page ? page->leftMargin() : 0;
    const int32_t rb = page ? page->rightEdge() : 0;
    // A band is looked up under the object's top-left corner only in design, so baBottom and baTop
    // do nothing here while printing.
    const TnqView* band = (designing() && page) ? bandAt(*page, Left, Top) : nullptr;
    switch (BandAlign) {
    case baLeft:
        Left = l;
        break;
    case baRight:
        Left = rb - Width;
        break;
    case baCenter:
        // For l = 20, rb = 220 and Width 50, Left becomes 20 + 150 / 2 = 95.
        Left = l + (rb - l - Width) / 2;
        break;
    case baWidth:
        // While printing, only an object with no active band is stretched across the page, one
        // unit narrower than in design. Cross bands are handled by applyBuildBandAlign.
        if (!designing()) {
            if (!state.ActiveBand) {
                Left = l;
                Width = rb - l - 1;
            }
        } else if (band && isCrossBandType(static_cast<const TnqBandView*>(band)->bandType())) {
            Left = band->Left;
            Width = band->Width;
        } else {
            Left = l;
            Width = rb - l;
        }
        break;
    case baBottom:
        if (band)
            Top = band->Top + band->Height - Height;
        break;
    case baTop:
        if (band)
            Top = band->Top;
        break;
    default:
        break;
    }
}

} // namespace nq
