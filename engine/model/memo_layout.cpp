// A text object's text: expanded from its designed lines and wrapped to its width on
// the measuring canvas.

#include "engine/core/engine_state.h"
#include "engine/model/expression_hooks.h"
#include "engine/model/memo_view.h"
#include "engine/model/text_wrap.h"
#include "platform/canvas.h"
#include "platform/measuring_canvas.h"

#include <algorithm>
#include <cmath>

namespace nq {
namespace {

int32_t rounded(double v)
{
    return int32_t(std::nearbyint(v));
}

platform::Font canvasFont(const TnqFont& font, int height, bool rotated)
{
    platform::Font f;
    f.name = font.Name;
    f.height = height;
    f.style = font.Style;
    f.color = platform::Color(font.Color);
    f.escapement = rotated ? 900 : 0;
    return f;
}

} // namespace

platform::Font TnqMemoView::measuringFont() const
{
    // Measuring always uses 96 pixels per inch at scale 1, so a 12-point font gets height -16.
    return canvasFont(Font, -rounded(Font.Size * 96.0 / 72.0), rotated());
}

platform::Font TnqMemoView::drawingFont() const
{
    int height = 0;
    if (PrinterOutput && Canvas) {
        // On a printer the size follows the device's vertical dpi: 10 points at 600 dpi give -83.
        height = -rounded(Font.Size * double(Canvas->deviceCaps().dpiY) / 72.0);
    } else {
        const double pixels = Font.Size * 96.0 / 72.0 * DrawScaleY;
        // At any zoom other than 1 the height is truncated instead of rounded. For example, 10
        // points at scale 1.3 give 17.33, which becomes -17.
        height = DrawScaleY == 1.0 ? -rounded(pixels) : -int(pixels);
    }
    return canvasFont(Font, height, rotated());
}

void TnqMemoView::ExpandText()
{
    // Each designed line is expanded unless TextOnly is set. One expanded line may hold several
    // lines, which splitLines separates. An empty line is kept as one empty line.
    ExpandedText.clear();
    for (const std::string& designed : Memo) {
        std::string line = designed;
        if (!hasFlag(flTextOnly))
            expandBrackets(*this, line);
        if (line.empty()) {
            ExpandedText.emplace_back();
            continue;
        }
        for (std::string& piece : splitLines(line))
            ExpandedText.push_back(std::move(piece));
    }
}

int32_t TnqMemoView::WrapText(StringList& lines)
{
    lines.clear();
    platform::Canvas& canvas = platform::measuringCanvas();
    const platform::Font font = measuringFont();
    canvas.setFont(font);
    canvas.setCharSpacing(CharSpacing);
    // font.height is negative, so LineHeight is the spacing plus the glyph height: spacing 2 with
    // a 12-point font gives 2 + 16 = 18.
    LineHeight = LineSpacing - font.height;
    const auto textWidth = [&canvas](std::string_view text) { return canvas.textExtent(text).cx; };
    const bool wordWrap = hasFlag(flWordWrap);
    const bool wordBreak = hasFlag(flWordBreak);

    if (rotated()) {
        // A rotated text wraps against the object's height, and its result adds GapX instead of
        // GapY.
        const int available = Height - 2 * GapY;
        for (const std::string& line : ExpandedText) {
            // Prewrapped lines already carry their breaks and are kept as given.
            if (Prewrapped)
                lines.push_back(line);
            else if (wordWrap)
                breakLine(line, available, wordBreak, textWidth, lines);
            else
                lines.push_back(line);
        }
        return clampGeometry(int64_t(lines.size()) * LineHeight + 2 * int64_t(GapX), kDeviceLimit);
    }

    const int available = Width - 2 * GapX;
    // A designed field name wider than the object is shown whole, not wrapped.
    if (!engineState().printing() && ExpandedText.size() == 1 &&
        textWidth(ExpandedText.front()) > available && ExpandedText.front().starts_with('[')) {
        lines.push_back(ExpandedText.front());
    } else {
        for (const std::string& line : ExpandedText) {
            if (Prewrapped)
                lines.push_back(line);
            else if (wordWrap)
                breakLine(line, available, wordBreak, textWidth, lines);
            else
                lines.push_back(line + kParagraphMark);
        }
    }
    // The height is the lines times LineHeight plus both vertical gaps: 3 lines of 18 with GapY 2
    // give 58.
    return clampGeometry(int64_t(lines.size()) * LineHeight + 2 * int64_t(GapY), kDeviceLimit);
}

int32_t TnqMemoView::CalcWidth()
{
    // The designed lines are joined with CRLF, paragraph marks and the last break are dropped, and
    // the block is measured at drawing scale. The right bound is scaled back to report units and
    // gains the frame, both gaps and 1. For example, 200 at scale 2 with frame 1 and GapX 2 gives
    // 106.
    std::string text;
    for (const std::string& line : Memo)
        text += line + "\r\n";
    text.erase(std::remove(text.begin(), text.end(), kParagraphMark), text.end());
    if (text.ends_with("\r\n"))
        text.resize(text.size() - 2);
    platform::Canvas& canvas = Canvas ? *Canvas : platform::measuringCanvas();
    canvas.setFont(drawingFont());
    canvas.setCharSpacing(rounded(CharSpacing * DrawScaleX));
    const platform::Rect bounds = canvas.textBounds(text, {0, 0, Width, Height});
    return rounded(bounds.right / DrawScaleX + FrameWidth + 2 * GapX + 1);
}

int32_t TnqMemoView::NeededWidth()
{
    // The printed lines are moved aside and restored even when expansion throws, so measuring
    // leaves the object's text as it was.
    StringList printed = std::move(ExpandedText);
    StringList lines;
    try {
        ExpandText();
        lines = std::move(ExpandedText);
    } catch (...) {
        ExpandedText = std::move(printed);
        throw;
    }
    ExpandedText = std::move(printed);

    platform::Canvas& canvas = platform::measuringCanvas();
    canvas.setFont(measuringFont());
    canvas.setCharSpacing(CharSpacing);
    int widest = 0;
    for (std::string& line : lines) {
        std::erase(line, kParagraphMark);
        widest = std::max(widest, canvas.textExtent(line).cx);
    }
    // The gaps wrapping leaves free, as ScaleForDrawing makes them at scale 1.
    const int32_t halfFrame = rounded(FrameWidth / 2.0);
    const int32_t gap = rotated() ? GapY + halfFrame / 2 : GapX + halfFrame;
    return widest + 2 * gap;
}

} // namespace nq
