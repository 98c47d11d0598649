// Drawing a text object: background, frame and rules, then its lines with their
// alignment, spacing and rotation.

#include "engine/core/engine_state.h"
#include "engine/model/export_filter.h"
#include "engine/model/memo_view.h"
#include "engine/model/text_wrap.h"
#include "platform/canvas.h"

#include <algorithm>
#include <cmath>

namespace nq {
namespace {

int32_t rounded(double v)
{
    return int32_t(std::nearbyint(v));
}

int spaceCount(std::string_view line)
{
    return int(std::count(line.begin(), line.end(), ' '));
}

// The pixels a justified line starting at x spreads over its spaces: it reaches `end`,
// the box's right gap, but not past the clip rectangle, which lies two pixels inside the
// box and would cut the last letter where the gap is narrower (a small zoom, no gap).
int justifyExtra(int x, int end, const platform::Rect& clip, int textWidth)
{
    return std::min(end, clip.right) - x - textWidth;
}

} // namespace

void TnqMemoView::Draw(platform::Canvas& canvas)
{
    Canvas = &canvas;
    const bool printing = engineState().printing();
    const bool autoWidth = hasFlag(flAutoWidth) && printing;
    if (autoWidth && !Memo.empty()) {
        const int32_t width = CalcWidth();
        if (rotated()) {
            Height = width;
        } else {
            if (Alignment & nqtaRight) // right or justified: the right edge stays
                Left += Width - width;
            Width = width;
        }
    }
    ApplyBandAlign();
    ClipLines = false;

    ExpandedText = Memo;
    if (!ExpandedText.empty()) {
        Prewrapped =
            std::any_of(ExpandedText.begin(), ExpandedText.end(), [](const std::string& l) {
                return l.find(kParagraphMark) != std::string::npos;
            });
        if (ExpandedText.back() == std::string(1, kParagraphMark))
            ExpandedText.pop_back();
        const double sx = DrawScaleX;
        const double sy = DrawScaleY;
        DrawScaleX = DrawScaleY = 1.0;
        ScaleForDrawing();
        if (autoWidth)
            Width += 100;
        StringList lines;
        WrapText(lines);
        DrawScaleX = sx;
        DrawScaleY = sy;
        RestoreGeometry();
        ExpandedText = std::move(lines);
    }

    ScaleForDrawing();
    if (!Exporting) {
        DrawBackground();
        DrawFrame();
        if (hasFlag(flUnderlines))
            drawUnderlines();
    }
    if (!ExpandedText.empty())
        drawLines();
    canvas.setCharSpacing(0);
    RestoreGeometry();
}

void TnqMemoView::drawUnderlines()
{
    platform::Canvas& canvas = *Canvas;
    canvas.setPen({platform::Color(FrameColor), drawnFrameWidth(), platform::PenStyle::Solid});
    const platform::Font font = drawingFont();
    canvas.setFont(font);
    const int step = rounded(LineSpacing * DrawScaleY) - font.height;
    if (step <= 0)
        return;
    // Only the rules that can show: an object far taller than the device (a damaged page)
    // would otherwise cost one call per rule.
    // A rule lies two pixels below its line, in the spacing before the next one; with
    // the usual spacing of two that is the next line's top row, where the glyphs of the
    // Chinese font begin, so there it takes the last row of the spacing instead.
    const int below =
        std::min(rounded(2 * DrawScaleY), std::max(0, rounded(LineSpacing * DrawScaleY) - 1));
    const int64_t first = int64_t(Top) + GapY + below - font.height;
    const platform::Rect visible = canvas.clipRegion().bounds();
    const int64_t count = Height / step;
    const int64_t from = std::clamp<int64_t>((int64_t(visible.top) - first) / step, 0, count);
    const int64_t to = std::clamp<int64_t>((int64_t(visible.bottom) - first) / step + 1, 0, count);
    for (int64_t i = from; i < to; ++i) {
        const int y = int(first + step * i);
        canvas.line({Left, y}, {Left + Width - 1, y});
    }
}

void TnqMemoView::drawLines()
{
    platform::Canvas& canvas = *Canvas;
    const platform::Font font = drawingFont();
    canvas.setFont(font);
    canvas.setBackgroundMode(platform::BackgroundMode::Transparent);
    canvas.setCharSpacing(rounded(CharSpacing * DrawScaleX));
    const platform::Rect clip{DrawRect.Left + 1, DrawRect.Top, DrawRect.Right - 2,
                              DrawRect.Bottom - 1};

    const uint32_t vertical = Alignment & nqtaVerticalMask;
    if (vertical == 0) {
        if (rotated())
            drawRotatedLines(canvas, clip, font.height);
        else
            drawHorizontalLines(canvas, clip, font.height);
        return;
    }
    const int32_t left = Left;
    const int32_t top = Top;
    const uint32_t alignment = Alignment;
    Alignment &= ~nqtaVerticalMask;
    // The lines' extent grows with their count, which the data decide: in 64 bits.
    const int64_t n = int64_t(ExpandedText.size());
    const int64_t s = int64_t(LineSpacing) - font.height;
    auto moved = [](int64_t v) { return clampGeometry(v, kDeviceLimit); };
    if (alignment & nqtaVertical) {
        if (vertical & nqtaMiddle)
            Left = moved(Left + (int64_t(Width) + LineSpacing - s * n) / 2);
        else // the last line ends GapX before the edge, as the first begins after it
            Left = moved(int64_t(Left) + Width + LineSpacing - s * n - 2 * int64_t(GapX));
        drawRotatedLines(canvas, clip, font.height);
    } else {
        if (!ClipLines) {
            if (vertical & nqtaMiddle)
                Top = moved(Top + (int64_t(Height) + LineSpacing - s * n) / 2);
            else
                Top = moved(int64_t(Top) + Height + LineSpacing - s * n - 2 * int64_t(GapY));
        }
        drawHorizontalLines(canvas, clip, font.height);
    }
    Alignment = alignment;
    Left = left;
    Top = top;
}

void TnqMemoView::drawHorizontalLines(platform::Canvas& canvas, const platform::Rect& clip,
                                      int fontHeight)
{
    // Each line moves one step down: in 64 bits, however many lines the data give.
    int64_t y = int64_t(Top) + GapY;
    const int64_t step = int64_t(rounded(LineSpacing * DrawScaleY)) - fontHeight;
    const int rectWidth = DrawRect.width();
    PrintedLines = 0;
    uint32_t alignment = Alignment;
    // A designed field name wider than the object shows its end, where the name is.
    if (!engineState().printing() && ExpandedText.size() == 1 &&
        ExpandedText.front().starts_with('[') &&
        canvas.textExtent(ExpandedText.front()).cx > clip.width())
        alignment = nqtaRight;
    for (const std::string& stored : ExpandedText) {
        if (ClipLines && clip.bottom < y + step)
            break;
        std::string_view line = stored;
        const bool marked = !line.empty() && line.back() == kParagraphMark;
        if (marked)
            line.remove_suffix(1);
        const bool paragraphEnd = marked || line.empty();
        // Measured only where the alignment places the line by its width.
        int x = Left + GapX;
        bool justified = false;
        switch (alignment) {
        case nqtaLeft:
            break;
        case nqtaRight:
            x = Left + rectWidth - GapX - canvas.textExtent(line).cx - 1;
            break;
        case nqtaJustify:
            if (spaceCount(line) > 0 && !paragraphEnd) {
                canvas.setTextJustification(
                    justifyExtra(x, Left + rectWidth - GapX, clip, canvas.textExtent(line).cx),
                    spaceCount(line));
                justified = true;
            }
            break;
        default:
            x = Left + GapX + (rectWidth - 2 * GapX - canvas.textExtent(line).cx) / 2;
            break;
        }
        if (!Exporting)
            canvas.textOut(x, clampGeometry(y, kDeviceLimit), line, clip);
        else if (ExportFilter* filter = activeExportFilter())
            filter->ExportTextLine(*this, x, clampGeometry(y, kDeviceLimit), line);
        if (justified)
            canvas.setTextJustification(0, 0);
        ++PrintedLines;
        y += step;
    }
}

void TnqMemoView::drawRotatedLines(platform::Canvas& canvas, const platform::Rect& clip,
                                   int fontHeight)
{
    int64_t x = int64_t(Left) + GapX;
    const int64_t step = int64_t(rounded(LineSpacing * DrawScaleX)) - fontHeight;
    const int rectHeight = DrawRect.height();
    PrintedLines = 0;
    for (std::string line : ExpandedText) {
        const bool paragraphEnd = takeParagraphMark(line) || line.empty();
        const int textWidth = canvas.textExtent(line).cx;
        int y = 0;
        switch (Alignment) {
        case nqtaVertical | nqtaLeft:
            y = DrawRect.Bottom - GapY;
            break;
        case nqtaVertical | nqtaRight:
            y = textWidth + Top + GapY;
            break;
        case nqtaVertical | nqtaCenter:
            y = DrawRect.Bottom - GapY - (rectHeight - 2 * GapY - textWidth) / 2 - 1;
            break;
        default:
            y = Top + rectHeight - GapY;
            if (spaceCount(line) > 0 && !paragraphEnd)
                canvas.setTextJustification(rectHeight - 2 * GapY - textWidth, spaceCount(line));
            break;
        }
        if (!Exporting)
            canvas.textOut(clampGeometry(x, kDeviceLimit), y, line, clip);
        else if (ExportFilter* filter = activeExportFilter())
            filter->ExportTextLine(*this, clampGeometry(x, kDeviceLimit), y, line);
        canvas.setTextJustification(0, 0);
        ++PrintedLines;
        x += step;
    }
}

} // namespace nq
