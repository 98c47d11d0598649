#pragma once
// The drawing surface report objects draw on: the screen, a printer, a PDF file, an
// off-screen image or a recording. It keeps a selected font, pen and brush the way the
// page layout rules expect a device context to, and measures text with them, so the
// same layout code measures, draws, prints and records.
//
// Coordinates are device pixels; the y axis points down. Texts are GBK.

#include "platform/color.h"
#include "platform/geometry.h"
#include "platform/region.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Recording;

// Font style bits, as templates store them.
enum FontStyleBit : int { fsItalic = 1, fsBold = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct Font {
    std::string name = "Arial"; // family name, GBK
    // In pixels. Negative: the character height (the em square, Qt's pixel size);
    // positive: the cell height (ascent plus descent); 0: a character height of 13.
    int height = -13;
    int style = 0; // FontStyleBit set
    Color color = clBlack;
    // Direction of the baseline in tenths of a degree, counter-clockwise: 0 reads left
    // to right, 900 reads upwards.
    int escapement = 0;

    friend bool operator==(const Font&, const Font&) = default;
};

enum class PenStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot };

// A width of 0 or 1 is one device pixel. The dash styles apply to one-pixel pens; a
// wider pen always draws solid (a wide dotted frame is drawn as several thin lines).
// Dashes are as long on paper as on a 96 dpi screen. A pen of colour clNone draws
// nothing, and neither does text in that colour.
struct Pen {
    Color color = clBlack;
    int width = 1;
    PenStyle style = PenStyle::Solid;

    friend bool operator==(const Pen&, const Pen&) = default;
};

// Opaque: the cells of drawn text and the gaps of dashed lines are filled with the brush
// colour (nothing is filled while there is no brush).
enum class BackgroundMode : uint8_t { Transparent, Opaque };

struct DeviceCaps {
    int dpiX = 96; // pixels per inch
    int dpiY = 96;
    int width = 0; // drawable size in pixels
    int height = 0;

    friend bool operator==(const DeviceCaps&, const DeviceCaps&) = default;
};

struct TextMetrics {
    int ascent = 0;
    int descent = 0;
    int height = 0;          // ascent + descent: the cell height
    int internalLeading = 0; // cell height minus character height
    int averageCharWidth = 0;
};

// The extra pixels of the index-th space (0-based) when `extra` pixels are spread over
// `breakCount` spaces: an even share, the first |extra % breakCount| spaces one more.
int justificationForSpace(int extra, int breakCount, int index);

class Canvas {
public:
    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    virtual ~Canvas() = default;

    virtual DeviceCaps deviceCaps() const = 0;
    Rect deviceRect() const;

    // The selected drawing objects.
    void setFont(const Font& font);
    const Font& font() const { return state_.font; }
    void setPen(const Pen& pen);
    const Pen& pen() const { return state_.pen; }
    void setBrush(Color color); // clNone: no brush, nothing is filled
    Color brush() const { return state_.brush; }
    void setBackgroundMode(BackgroundMode mode);
    BackgroundMode backgroundMode() const { return state_.backgroundMode; }

    // Extra pixels after every character, in measuring and in output.
    void setCharSpacing(int pixels);
    int charSpacing() const { return state_.charSpacing; }

    // Spreads `extra` pixels over the first `breakCount` spaces of every following text
    // output until reset with (0, 0). Measuring ignores it.
    void setTextJustification(int extra, int breakCount);
    int justificationExtra() const { return state_.justifyExtra; }
    int justificationBreaks() const { return state_.justifyBreaks; }

    // Selects the default font, pen (black, one pixel), brush (white), opaque background,
    // no spacing and no justification; the clip region stays.
    void selectDefaults();

    // Saves the selected objects, spacing, justification and clip region; restore()
    // returns to the last saved state, or answers false when nothing is saved.
    void save();
    bool restore();

    // The clip region, in device pixels. While none is set the whole device is drawn on.
    void setClipRegion(const Region& region);
    void clearClip();
    void intersectClipRect(const Rect& r);
    void excludeClipRect(const Rect& r);
    bool hasClip() const { return state_.clip.has_value(); }
    Region clipRegion() const; // the device's rectangle while none is set
    bool rectVisible(const Rect& r) const;

    // Measuring with the selected font and character spacing. The extent of a text is
    // its advance (spacing included) by the cell height.
    virtual Size textExtent(std::string_view text) = 0;
    virtual TextMetrics textMetrics() = 0;
    // The family the selected font's name resolved to on this device (GBK), for dumps.
    virtual std::string fontFamilyInUse() = 0;
    // The rectangle a text of several lines (CR LF, LF or CR) needs when placed at the
    // top-left of `start`: as wide as its widest line, one cell height per line.
    Rect textBounds(std::string_view text, const Rect& start);

    // Draws a text with the selected font. (x, y) is the top-left corner of its line's
    // em box (one character height high, as the layout budgets a line); the glyphs are
    // placed inside that box wherever they fit in it, whatever the font's ascent.
    // Rotated text turns about that point. With a clip rectangle, nothing outside it is
    // drawn.
    virtual void textOut(int x, int y, std::string_view text,
                         const std::optional<Rect>& clip = std::nullopt) = 0;
    // A line with the selected pen; both end points are drawn, wide lines end square.
    virtual void line(Point from, Point to) = 0;
    // The rectangle's outline with the pen and its inside with the brush.
    virtual void rectangle(const Rect& r) = 0;
    // The rectangle with the brush, no outline.
    virtual void fillRect(const Rect& r) = 0;
    // An encoded image (BMP, PNG, JPEG, ICO ...) stretched into the target, pixels
    // repeated or dropped, never smoothed; an enhanced metafile is played into it. False
    // when the bytes are no image this canvas can decode.
    virtual bool drawBitmap(const Rect& target, std::string_view encodedImage) = 0;
    // Plays a recording stretched into the target rectangle and clipped to it, starting
    // from the default selection; the canvas's state is the same afterwards.
    virtual void playRecording(const Recording& recording, const Rect& target);

protected:
    enum class Change : uint8_t {
        Font,
        Pen,
        Brush,
        BackgroundMode,
        CharSpacing,
        Justification,
        Clip,
        Save,
        Restore, // everything may have changed
    };
    // Told after every change of the state above, so an implementation can pass it on
    // to its device or record it.
    virtual void changed(Change) {}

private:
    struct State {
        Font font;
        Pen pen;
        Color brush = clWhite;
        BackgroundMode backgroundMode = BackgroundMode::Opaque;
        int charSpacing = 0;
        int justifyExtra = 0;
        int justifyBreaks = 0;
        std::optional<Region> clip;
    };

    State state_;
    std::vector<State> saved_;
};

} // namespace platform
