#pragma once
// Laying rich text out in a rectangle and drawing the result: what a rich text object
// asks of the platform to measure its content, cut it between pages and draw it.
//
// Layouts are in twips (1/1440 inch), whatever device they are drawn on: the same
// lines break at the same characters on screen, on paper and in a measurement, and a
// drawing only scales them. The application installs the engine over its fonts at
// start-up (QtRichTextEngine); until then, and in tests that install nothing, a
// fixed-width engine answers: every character half its font size wide, lines one font
// size high.

#include "platform/canvas.h"
#include "platform/rich_text.h"

#include <string>
#include <vector>

namespace platform {

inline constexpr int kTwipsPerInch = 1440;

// A piece of one line in one format, drawn as one text output.
struct RichRun {
    int x = 0;        // left edge, from the left of the layout
    int width = 0;    // advance
    int baseline = 0; // from the top of the layout
    std::string text; // GB18030
    Font font;        // height in twips, negative: the character height
    Color background = clNone;
};

struct RichLine {
    int top = 0;    // from the top of the layout, space before its paragraph included
    int height = 0; // without the space after its paragraph
    int start = 0;  // first character
    int end = 0;    // first character of the next line
    std::vector<RichRun> runs;
    // Where each character of the line starts, and the last one ends: end - start + 1
    // positions from the left of the layout.
    std::vector<int> offsets;
};

struct RichLayout {
    int width = 0;
    int start = 0;
    // The first character not placed; the text's length when everything fits.
    int end = 0;
    // The bottom of the last line placed.
    int height = 0;
    std::vector<RichLine> lines;
};

class RichTextEngine {
public:
    virtual ~RichTextEngine() = default;

    // Lays the text out from `start` in lines `width` twips wide, as many whole lines as
    // fit in `height` twips (all of them for a negative height). At least one line is
    // placed while text is left, so that cutting a text between pages always advances.
    virtual RichLayout layOut(const RichDocument& doc, int start, int width, int height) = 0;

    // The smallest height in twips that holds the text from `start` in `width` twips;
    // 0 for no text.
    int neededHeight(const RichDocument& doc, int start, int width);

    // Draws a layout stretched from its (width, height) in twips onto `target` in
    // device pixels, clipped to the target. Runs are drawn through text outputs, so any
    // canvas (a recording too) receives the text.
    virtual void draw(const RichLayout& layout, int height, Canvas& canvas, const Rect& target);
};

RichTextEngine& richTextEngine();
// The character nearest to a point of a layout (for a caret), and where the caret
// before a character stands: its left edge and its line.
int richCharAt(const RichLayout& layout, int x, int y);
struct RichCaret {
    int x = 0;
    int top = 0;
    int height = 0;
};
RichCaret richCaretAt(const RichLayout& layout, int pos);

// The font a run is drawn with on a device of `pixelsPerTwip` vertically.
Font richRunFont(const RichCharFormat& format, double pixelsPerTwip = 1.0);
// The em of a character format in twips (its size; less for super- and subscripts) and
// how far its baseline lies above the line's.
int richEm(const RichCharFormat& format);
int richBaselineRaise(const RichCharFormat& format);

// Installs an engine the caller keeps alive; nullptr returns to the fixed-width one.
// Returns the previously installed engine (nullptr for the fixed-width one).
RichTextEngine* installRichTextEngine(RichTextEngine* engine);

// Lines of characters each half their font size wide, breaking after spaces (or before
// any character when a word is longer than the line); left, centred and right lines.
class FixedWidthRichTextEngine : public RichTextEngine {
public:
    RichLayout layOut(const RichDocument& doc, int start, int width, int height) override;
};

} // namespace platform
