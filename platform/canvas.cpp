/*
 * Keeps the selected font, pen, brush, background mode, spacing, justification and optional clip
 * region in one State, with a stack of saved States for save() and restore(). Every setter first
 * stores the new value and then calls changed(), so an implementation can pass each change on to
 * its device or record it. While no clip is set, clip queries use the device rectangle from
 * deviceCaps(). playRecording wraps a replay in save(), selectDefaults() and a clip to the target,
 * then calls restore().
 */
#include "platform/canvas.h"

#include "engine/core/gbk_text.h"
#include "platform/recording_canvas.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

// The result comes from integer division with the remainder handed out one pixel at a time. For
// example, extra 7 over 3 breaks gives share 2 and rest 1, so index 0 gets 3 and indexes 1 and 2
// get 2, which adds up to 7. With extra -7, index 0 gets -3. An index outside the breaks gets 0.
int justificationForSpace(int extra, int breakCount, int index)
{
    if (breakCount <= 0 || index < 0 || index >= breakCount)
        return 0;
    int share = extra / breakCount;
    int rest = extra % breakCount; // carries the sign of extra
    if (index < std::abs(rest))
        share += rest > 0 ? 1 : -1;
    return share;
}

Rect Canvas::deviceRect() const
{
    DeviceCaps caps = deviceCaps();
    return {0, 0, caps.width, caps.height};
}

void Canvas::setFont(const Font& font)
{
    state_.font = font;
    changed(Change::Font);
}

void Canvas::setPen(const Pen& pen)
{
    state_.pen = pen;
    changed(Change::Pen);
}

void Canvas::setBrush(Color color)
{
    state_.brush = color;
    changed(Change::Brush);
}

void Canvas::setBackgroundMode(BackgroundMode mode)
{
    state_.backgroundMode = mode;
    changed(Change::BackgroundMode);
}

void Canvas::setCharSpacing(int pixels)
{
    state_.charSpacing = pixels;
    changed(Change::CharSpacing);
}

void Canvas::setTextJustification(int extra, int breakCount)
{
    // Without any spaces the extra is also cleared, so no justification is left over that no space
    // could absorb.
    if (breakCount <= 0) {
        extra = 0;
        breakCount = 0;
    }
    state_.justifyExtra = extra;
    state_.justifyBreaks = breakCount;
    changed(Change::Justification);
}

void Canvas::selectDefaults()
{
    // Each default goes through its setter, so changed() is told about every one of them; the clip
    // is not touched.
    State defaults;
    setFont(defaults.font);
    setPen(defaults.pen);
    setBrush(defaults.brush);
    setBackgroundMode(defaults.backgroundMode);
    setCharSpacing(defaults.charSpacing);
    setTextJustification(0, 0);
}

void Canvas::save()
{
    saved_.push_back(state_);
    changed(Change::Save);
}

bool Canvas::restore()
{
    if (saved_.empty())
        return false;
    // The saved state is moved out before it is popped, because the pop destroys the vector's last
    // element.
    state_ = std::move(saved_.back());
    saved_.pop_back();
    changed(Change::Restore);
    return true;
}

void Canvas::setClipRegion(const Region& region)
{
    state_.clip = region;
    changed(Change::Clip);
}

void Canvas::clearClip()
{
    state_.clip.reset();
    changed(Change::Clip);
}

void Canvas::intersectClipRect(const Rect& r)
{
    // With no clip set, clipRegion() gives the device rectangle, so intersecting on an unclipped
    // canvas never reaches beyond the device.
    Region region = clipRegion();
    region.intersect(r);
    state_.clip = std::move(region);
    changed(Change::Clip);
}

void Canvas::excludeClipRect(const Rect& r)
{
    Region region = clipRegion();
    region.subtract(r);
    state_.clip = std::move(region);
    changed(Change::Clip);
}

Region Canvas::clipRegion() const
{
    return state_.clip ? *state_.clip : Region(deviceRect());
}

bool Canvas::rectVisible(const Rect& r) const
{
    return clipRegion().intersects(r);
}

Rect Canvas::textBounds(std::string_view text, const Rect& start)
{
    nq::StringList lines = nq::splitLines(text);
    int width = 0;
    for (const std::string& line : lines)
        width = std::max(width, textExtent(line).cx);
    // An empty text has no lines and so a height of 0. Otherwise every line counts one cell
    // height, including blank ones.
    int height = lines.empty() ? 0 : int(lines.size()) * textMetrics().height;
    return {start.left, start.top, start.left + width, start.top + height};
}

void Canvas::playRecording(const Recording& recording, const Rect& target)
{
    DeviceCaps frame = recording.caps();
    // A frame or target with no area draws nothing, which also keeps the scale divisions below
    // from dividing by zero.
    if (frame.width <= 0 || frame.height <= 0 || target.isEmpty())
        return;
    ReplayTransform transform;
    // For example, a frame 200 pixels wide played into a target 100 wide gives scaleX 0.5.
    transform.scaleX = double(target.width()) / frame.width;
    transform.scaleY = double(target.height()) / frame.height;
    transform.offsetX = target.left;
    transform.offsetY = target.top;
    // Saving comes before the defaults and the clip, so restore() also returns the clip region
    // that was in force before the replay.
    save();
    selectDefaults();
    intersectClipRect(target);
    recording.replay(*this, transform);
    restore();
}

} // namespace platform
