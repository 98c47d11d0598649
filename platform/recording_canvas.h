#pragma once
// A canvas that keeps every drawing call in order instead of drawing: a page drawn into
// it can be searched for its texts, played onto another canvas at any scale, compared
// call by call in tests, or kept as bytes with a built page.

#include "platform/canvas.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

namespace recorded {

struct SetFont {
    Font font;
    friend bool operator==(const SetFont&, const SetFont&) = default;
};
struct SetPen {
    Pen pen;
    friend bool operator==(const SetPen&, const SetPen&) = default;
};
struct SetBrush {
    Color color = clNone;
    friend bool operator==(const SetBrush&, const SetBrush&) = default;
};
struct SetBackgroundMode {
    BackgroundMode mode = BackgroundMode::Transparent;
    friend bool operator==(const SetBackgroundMode&, const SetBackgroundMode&) = default;
};
struct SetCharSpacing {
    int pixels = 0;
    friend bool operator==(const SetCharSpacing&, const SetCharSpacing&) = default;
};
struct SetTextJustification {
    int extra = 0;
    int breakCount = 0;
    friend bool operator==(const SetTextJustification&, const SetTextJustification&) = default;
};
// The clip region after the call; none: the whole device.
struct SetClip {
    std::optional<Region> region;
    friend bool operator==(const SetClip&, const SetClip&) = default;
};
struct Save {
    friend bool operator==(const Save&, const Save&) = default;
};
struct Restore {
    friend bool operator==(const Restore&, const Restore&) = default;
};
struct TextOut {
    Point position;
    std::string text;
    std::optional<Rect> clip;
    Rect bounds; // what the text covers, within its clip rectangle
    friend bool operator==(const TextOut&, const TextOut&) = default;
};
struct Line {
    Point from;
    Point to;
    friend bool operator==(const Line&, const Line&) = default;
};
struct Rectangle {
    Rect rect;
    friend bool operator==(const Rectangle&, const Rectangle&) = default;
};
struct FillRect {
    Rect rect;
    friend bool operator==(const FillRect&, const FillRect&) = default;
};
struct Bitmap {
    Rect target;
    std::shared_ptr<const std::string> image; // encoded bytes, shared between copies
    friend bool operator==(const Bitmap& a, const Bitmap& b)
    {
        return a.target == b.target &&
               (a.image == b.image || (a.image && b.image && *a.image == *b.image));
    }
};

} // namespace recorded

using RecordedCall = std::variant<recorded::SetFont, recorded::SetPen, recorded::SetBrush,
                                  recorded::SetBackgroundMode, recorded::SetCharSpacing,
                                  recorded::SetTextJustification, recorded::SetClip, recorded::Save,
                                  recorded::Restore, recorded::TextOut, recorded::Line,
                                  recorded::Rectangle, recorded::FillRect, recorded::Bitmap>;

// One text output of a recording, as text search reads it.
struct RecordedText {
    size_t call = 0; // index into Recording::calls()
    Point position;
    std::string text;
    Rect bounds;
};

// Where a replay puts the recording: x' = round(x * scaleX) + offsetX, likewise y.
// Font heights, pen widths, spacing and justification scale with it.
struct ReplayTransform {
    double scaleX = 1.0;
    double scaleY = 1.0;
    int offsetX = 0;
    int offsetY = 0;

    Point map(Point p) const;
    Rect map(const Rect& r) const;
    Region map(const Region& r) const;
};

class Recording {
public:
    Recording() = default;
    explicit Recording(const DeviceCaps& caps) : caps_(caps) {}

    // The resolution and size of the recorded surface.
    const DeviceCaps& caps() const { return caps_; }
    const std::vector<RecordedCall>& calls() const { return calls_; }
    void append(RecordedCall call) { calls_.push_back(std::move(call)); }

    std::vector<RecordedText> texts() const;

    // Makes the recorded calls on the target. Saves and restores stay balanced: a
    // restore without its save is skipped and missing restores are made at the end.
    void replay(Canvas& target, const ReplayTransform& transform = {}) const;

    // A compact byte form; deserialize throws nq::StreamError on anything else.
    std::string serialize() const;
    static Recording deserialize(std::string_view bytes);

    friend bool operator==(const Recording&, const Recording&) = default;

private:
    DeviceCaps caps_;
    std::vector<RecordedCall> calls_;
};

// Records instead of drawing. Text is measured on a reference canvas (typically the
// measuring canvas) with this canvas's font and spacing; the reference's own state is
// left as it was.
class RecordingCanvas : public Canvas {
public:
    // The recorded surface has the reference's resolution and the given size.
    RecordingCanvas(Canvas& reference, Size size);

    DeviceCaps deviceCaps() const override { return recording_.caps(); }
    const Recording& recording() const { return recording_; }
    Recording takeRecording();

    Size textExtent(std::string_view text) override;
    TextMetrics textMetrics() override;
    std::string fontFamilyInUse() override;

    void textOut(int x, int y, std::string_view text,
                 const std::optional<Rect>& clip = std::nullopt) override;
    void line(Point from, Point to) override;
    void rectangle(const Rect& r) override;
    void fillRect(const Rect& r) override;
    bool drawBitmap(const Rect& target, std::string_view encodedImage) override;

protected:
    void changed(Change change) override;

private:
    // Selects this canvas's font and spacing on the reference for one measurement.
    class ReferenceScope;

    Canvas& reference_;
    Recording recording_;
};

} // namespace platform
