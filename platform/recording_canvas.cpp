/*
 * Records drawing calls into a Recording instead of drawing, and plays a recording back onto
 * another canvas through a scale-and-offset transform. RecordingCanvas measures text on a
 * reference canvas inside a ReferenceScope, which selects this canvas's font and spacing and
 * restores the reference afterwards. Each state change reported through changed() becomes a
 * recorded Set, Save or Restore call. Each textOut stores its rotated, clipped bounds so texts()
 * can report them without measuring again. replay walks the calls in order, tracks the current
 * escapement so spacing scales along the text, and keeps saves and restores balanced on the
 * target.
 */
#include "platform/recording_canvas.h"

#include "platform/overloaded.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace platform {

namespace {

// Under the default rounding mode, halves go to the even neighbour: 3 at scale 0.5 gives 2, and 5
// at 0.5 also gives 2.
int scaled(int value, double scale)
{
    return int(std::nearbyint(value * scale));
}

// Scales a length that must not vanish when it was not zero (font heights).
int scaledKeepingSign(int value, double scale)
{
    // For example, height -7 at scale 0.05 gives -0.35, which rounds to 0, so -1 is returned and
    // the sign survives.
    int result = scaled(value, scale);
    if (result == 0 && value != 0)
        return value < 0 ? -1 : 1;
    return result;
}

bool readsVertically(int escapement)
{
    // The % operator keeps the dividend's sign, so the value is shifted before the second modulo.
    // For example, -900 becomes -900 + 3600 = 2700 and counts as vertical, like 900 and 4500.
    int e = ((escapement % 3600) + 3600) % 3600;
    return e == 900 || e == 2700;
}

// The device rectangle covered by a text cell of the given advance and height whose
// top-left corner is at `origin`, turned by the escapement.
Rect rotatedCell(Point origin, int advance, int height, int escapement)
{
    // Escapement is in tenths of a degree: 900 becomes 90 degrees, then radians.
    double angle = escapement / 10.0 * std::numbers::pi / 180.0;
    double c = std::cos(angle);
    double s = std::sin(angle);
    // These are the four corners of the unturned cell, relative to its top-left corner.
    const double corners[4][2] = {
        {0, 0}, {double(advance), 0}, {0, double(height)}, {double(advance), double(height)}};
    // The box starts inverted, so the first corner sets all four edges.
    Rect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const auto& corner : corners) {
        // Counter-clockwise on a screen whose y axis points down.
        int x = origin.x + int(std::nearbyint(corner[0] * c + corner[1] * s));
        // At escapement 900 (c = 0, s = 1), corner (advance, 0) lands at (origin.x, origin.y -
        // advance), so vertical text extends upward from the origin.
        int y = origin.y + int(std::nearbyint(-corner[0] * s + corner[1] * c));
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
    }
    return box;
}

} // namespace

// --- ReplayTransform

Point ReplayTransform::map(Point p) const
{
    // The point is scaled first, then offset: x = 100 with scaleX 0.5 and offsetX 10 gives 60.
    return {scaled(p.x, scaleX) + offsetX, scaled(p.y, scaleY) + offsetY};
}

// Only the two corners are mapped, each rounded the same way as a point. Rectangles that share an
// edge therefore still share it after scaling.
Rect ReplayTransform::map(const Rect& r) const
{
    Point topLeft = map(Point{r.left, r.top});
    Point bottomRight = map(Point{r.right, r.bottom});
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// Each rectangle is mapped and then re-united, so pieces that round to zero width are dropped and
// the result stays disjoint.
Region ReplayTransform::map(const Region& r) const
{
    Region result;
    for (const Rect& rect : r.rects())
        result.unite(map(rect));
    return result;
}

// --- Recording

std::vector<RecordedText> Recording::texts() const
{
    std::vector<RecordedText> result;
    // The index i is kept so that RecordedText::call points back into calls(). Only TextOut calls
    // produce entries.
    for (size_t i = 0; i < calls_.size(); ++i) {
        if (const auto* t = std::get_if<recorded::TextOut>(&calls_[i]))
            result.push_back({i, t->position, t->text, t->bounds});
    }
    return result;
}

void Recording::replay(Canvas& target, const ReplayTransform& transform) const
{
    const double sx = transform.scaleX;
    const double sy = transform.scaleY;
    // This counts only the saves made on the target during this replay, so restores never go below
    // the caller's own state.
    int openSaves = 0;
    // The escapement starts from the target's current font until a recorded SetFont replaces it.
    // alongText then picks sy for text at 900 or 2700, because spacing runs along y there.
    int escapement = target.font().escapement;
    // Spacing runs along the text: horizontal lengths for upright text.
    auto alongText = [&] { return readsVertically(escapement) ? sy : sx; };

    for (const RecordedCall& call : calls_) {
        std::visit(
            Overloaded{
                [&](const recorded::SetFont& c) {
                    Font f = c.font;
                    // Font height follows the vertical scale and never rounds to zero.
                    f.height = scaledKeepingSign(f.height, sy);
                    // The new escapement is remembered so that later spacing and justification
                    // calls scale along this font's direction.
                    escapement = f.escapement;
                    target.setFont(f);
                },
                [&](const recorded::SetPen& c) {
                    Pen p = c.pen;
                    // Widths 0 and 1 are kept as they are. Wider pens scale by the mean of both
                    // scales and never fall below 1: width 4 with sx 0.5 and sy 1.0 gives
                    // round(3.0) = 3.
                    if (p.width > 1)
                        p.width = std::max(1, scaled(p.width, (sx + sy) / 2));
                    target.setPen(p);
                },
                [&](const recorded::SetBrush& c) { target.setBrush(c.color); },
                [&](const recorded::SetBackgroundMode& c) { target.setBackgroundMode(c.mode); },
                [&](const recorded::SetCharSpacing& c) {
                    // For example, 4 pixels of spacing on vertical text at sy 0.5 becomes 2.
                    target.setCharSpacing(scaled(c.pixels, alongText()));
                },
                [&](const recorded::SetTextJustification& c) {
                    target.setTextJustification(scaled(c.extra, alongText()), c.breakCount);
                },
                [&](const recorded::SetClip& c) {
                    // A SetClip without a region means the whole device, so the target's clip is
                    // cleared.
                    if (c.region)
                        target.setClipRegion(transform.map(*c.region));
                    else
                        target.clearClip();
                },
                [&](const recorded::Save&) {
                    target.save();
                    ++openSaves;
                },
                [&](const recorded::Restore&) {
                    // A restore is applied only while a save from this replay is open and the
                    // target reports success. An unmatched recorded restore therefore cannot pop
                    // state the caller saved before the replay.
                    if (openSaves > 0 && target.restore())
                        --openSaves;
                },
                [&](const recorded::TextOut& c) {
                    // Only the start point and the clip are mapped. The text's size follows from
                    // the font height scaled earlier, and the recorded bounds are not used here.
                    Point p = transform.map(c.position);
                    std::optional<Rect> clip;
                    if (c.clip)
                        clip = transform.map(*c.clip);
                    target.textOut(p.x, p.y, c.text, clip);
                },
                [&](const recorded::Line& c) {
                    target.line(transform.map(c.from), transform.map(c.to));
                },
                [&](const recorded::Rectangle& c) { target.rectangle(transform.map(c.rect)); },
                [&](const recorded::FillRect& c) { target.fillRect(transform.map(c.rect)); },
                [&](const recorded::Bitmap& c) {
                    // A Bitmap call without image bytes is skipped.
                    if (c.image)
                        target.drawBitmap(transform.map(c.target), *c.image);
                },
            },
            call);
    }
    // One restore is issued for each save the recording left open.
    while (openSaves-- > 0)
        target.restore();
}

// --- RecordingCanvas

class RecordingCanvas::ReferenceScope {
public:
    // The reference is saved before its font and spacing change, so the destructor's restore puts
    // them back. Copying is deleted so each scope issues exactly one restore.
    ReferenceScope(const RecordingCanvas& owner) : reference_(owner.reference_)
    {
        reference_.save();
        reference_.setFont(owner.font());
        reference_.setCharSpacing(owner.charSpacing());
    }
    ~ReferenceScope() { reference_.restore(); }
    ReferenceScope(const ReferenceScope&) = delete;
    ReferenceScope& operator=(const ReferenceScope&) = delete;

private:
    Canvas& reference_;
};

RecordingCanvas::RecordingCanvas(Canvas& reference, Size size) : reference_(reference)
{
    // The recording takes the reference's capabilities, such as resolution, and replaces only the
    // width and height.
    DeviceCaps caps = reference.deviceCaps();
    caps.width = size.cx;
    caps.height = size.cy;
    recording_ = Recording(caps);
}

Recording RecordingCanvas::takeRecording()
{
    // The moved-from member is given a fresh, empty recording with the same caps, so the canvas
    // can keep recording after a take.
    Recording taken = std::move(recording_);
    recording_ = Recording(taken.caps());
    return taken;
}

Size RecordingCanvas::textExtent(std::string_view text)
{
    // Measuring inside the scope makes the result reflect this canvas's font and spacing, not
    // whatever the reference had selected.
    ReferenceScope scope(*this);
    return reference_.textExtent(text);
}

TextMetrics RecordingCanvas::textMetrics()
{
    ReferenceScope scope(*this);
    return reference_.textMetrics();
}

std::string RecordingCanvas::fontFamilyInUse()
{
    ReferenceScope scope(*this);
    return reference_.fontFamilyInUse();
}

void RecordingCanvas::textOut(int x, int y, std::string_view text, const std::optional<Rect>& clip)
{
    // The advance is the measured width plus the justification extra for each space in order. The
    // running space index tells justificationForSpace which break it is handling.
    Size extent = textExtent(text);
    int advance = extent.cx;
    int space = 0;
    for (char c : text) {
        if (c == ' ')
            advance += justificationForSpace(justificationExtra(), justificationBreaks(), space++);
    }
    // The bounds use the unrotated cell height from the extent, turned by the current escapement,
    // and are then cut to the clip rectangle when one is given.
    Rect bounds = rotatedCell({x, y}, advance, extent.cy, font().escapement);
    if (clip)
        bounds = bounds.intersected(*clip);
    // Coordinates are stored unmapped; replay applies the transform.
    recording_.append(recorded::TextOut{{x, y}, std::string(text), clip, bounds});
}

void RecordingCanvas::line(Point from, Point to)
{
    recording_.append(recorded::Line{from, to});
}

void RecordingCanvas::rectangle(const Rect& r)
{
    recording_.append(recorded::Rectangle{r});
}

void RecordingCanvas::fillRect(const Rect& r)
{
    recording_.append(recorded::FillRect{r});
}

bool RecordingCanvas::drawBitmap(const Rect& target, std::string_view encodedImage)
{
    // The encoded bytes are copied into a shared string, so copies of the Recording share them.
    // Nothing is decoded, so the call always reports success.
    recording_.append(recorded::Bitmap{target, std::make_shared<const std::string>(encodedImage)});
    return true;
}

void RecordingCanvas::changed(Change change)
{
    // Each reported change appends a call that captures the state after the change, so replay can
    // set it directly without tracking earlier values.
    switch (change) {
    case Change::Font:
        recording_.append(recorded::SetFont{font()});
        break;
    case Change::Pen:
        recording_.append(recorded::SetPen{pen()});
        break;
    case Change::Brush:
        recording_.append(recorded::SetBrush{brush()});
        break;
    case Change::BackgroundMode:
        recording_.append(recorded::SetBackgroundMode{backgroundMode()});
        break;
    case Change::CharSpacing:
        recording_.append(recorded::SetCharSpacing{charSpacing()});
        break;
    case Change::Justification:
        recording_.append(
            recorded::SetTextJustification{justificationExtra(), justificationBreaks()});
        break;
    case Change::Clip:
        // When there is no clip, nullopt is recorded, which replay turns into clearClip().
        recording_.append(
            recorded::SetClip{hasClip() ? std::optional<Region>(clipRegion()) : std::nullopt});
        break;
    case Change::Save:
        recording_.append(recorded::Save{});
        break;
    case Change::Restore:
        recording_.append(recorded::Restore{});
        break;
    }
}

} // namespace platform
