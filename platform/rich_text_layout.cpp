/*
 * Lays rich text out in twips, draws a layout scaled to device pixels, and maps between points,
 * positions and caret boxes. The fixed-width engine walks the document paragraph by paragraph and
 * builds lines of same-format runs, each line with one x offset per position it covers. draw,
 * richCharAt and richCaretAt read only those lines, runs and offsets, so they work with any
 * engine's layouts. A file-wide pointer holds the installed engine, and richTextEngine falls back
 * to a static fixed-width one while it is null. neededHeight calls the virtual layOut with no
 * height limit, so it measures with whichever engine it is called on.
 */
#include "platform/rich_text_layout.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Set by installRichTextEngine; while null, richTextEngine answers with its static fixed-width
// fallback.
RichTextEngine* installed = nullptr;

// Rounds in the current rounding mode, which is ties-to-even by default: 15 * 0.5 = 7.5 gives 8,
// but 5 * 0.5 = 2.5 gives 2.
int scaled(int value, double factor)
{
    return int(std::nearbyint(value * factor));
}

bool breaksAnywhere(char32_t c)
{
    return c >= 0x2E80; // ideographs and their punctuation break between any two
}

} // namespace

// Sizes are in half points and a half point is 10 twips, so size 24 (12 points) gives 240 twips,
// and a super- or subscript of that size gives 160. A size below 1 counts as 1, so the em is never
// zero.
int richEm(const RichCharFormat& format)
{
    const int em = std::max(format.size, 1) * 10; // half points to twips
    return format.script == RichScript::Normal ? em : em * 2 / 3;
}

// Measured from the full em, not the reduced script em: size 24 has an em of 240, so a superscript
// rises 80 twips and a subscript sinks 40.
int richBaselineRaise(const RichCharFormat& format)
{
    const int em = std::max(format.size, 1) * 10;
    switch (format.script) {
    case RichScript::Super:
        return em / 3;
    case RichScript::Sub:
        return -em / 6;
    default:
        return 0;
    }
}

// The negative height asks for character height, scaled from twips and kept at least one pixel.
// For example, size 24 at 1/15 pixel per twip gives 240 / 15 = 16, so the height is -16.
Font richRunFont(const RichCharFormat& format, double pixelsPerTwip)
{
    Font f;
    f.name = format.fontName;
    f.height = -std::max(1, scaled(richEm(format), pixelsPerTwip));
    f.style = format.style;
    f.color = format.color;
    return f;
}

// A start at or past the end yields 0 without laying anything out; otherwise the rest of the text
// is laid out with height -1 (no limit) and its bottom is returned.
int RichTextEngine::neededHeight(const RichDocument& doc, int start, int width)
{
    if (start >= doc.length())
        return 0;
    return layOut(doc, start, width, -1).height;
}

void RichTextEngine::draw(const RichLayout& layout, int height, Canvas& canvas, const Rect& target)
{
    // Both scale factors divide by these dimensions, so a zero width or height, or an empty
    // target, draws nothing.
    if (layout.width <= 0 || height <= 0 || target.isEmpty())
        return;
    // Each axis gets its own factor, so a layout is stretched to the target rather than kept in
    // proportion.
    const double sx = double(target.width()) / layout.width;
    const double sy = double(target.height()) / height;
    // The clip and background mode are set inside save/restore, so the caller's canvas state comes
    // back after drawing.
    canvas.save();
    canvas.intersectClipRect(target);
    canvas.setBackgroundMode(BackgroundMode::Transparent);
    for (const RichLine& line : layout.lines) {
        for (const RichRun& run : line.runs) {
            const int left = target.left + scaled(run.x, sx);
            // The background covers the run's width over the whole line height, not just the
            // glyphs.
            if (run.background != clNone) {
                canvas.setBrush(run.background);
                canvas.fillRect({left, target.top + scaled(line.top, sy),
                                 target.left + scaled(run.x + run.width, sx),
                                 target.top + scaled(line.top + line.height, sy)});
            }
            // Runs without text still paint their background above, but they need no font or text
            // output.
            if (run.text.empty())
                continue;
            Font font = run.font;
            // Run font heights are in twips; they are rescaled with the vertical factor, and stay
            // at least one pixel.
            font.height = -std::max(1, scaled(-run.font.height, sy));
            canvas.setFont(font);
            // A text output places its line's em box; the glyphs' baseline lies about
            // where the font's descent leaves room below it.
            const TextMetrics m = canvas.textMetrics();
            const int em = -font.height;
            // The distance from the em box's top to the baseline: the ascent, but no more than the
            // em minus the descent, kept within 0..em. Subtracting it from the scaled baseline
            // gives the top edge that textOut places.
            const int above = std::clamp(std::min(m.ascent, em - m.descent), 0, em);
            canvas.textOut(left, target.top + scaled(run.baseline, sy) - above, run.text);
        }
    }
    canvas.restore();
}

// The line is the first one whose bottom lies below y, or the last line for points beneath the
// text. Within it, the position whose offset lies nearest x wins, and on equal distance the
// earlier one. An empty layout answers its start.
int richCharAt(const RichLayout& layout, int x, int y)
{
    if (layout.lines.empty())
        return layout.start;
    const RichLine* line = &layout.lines.back();
    for (const RichLine& l : layout.lines) {
        if (y < l.top + l.height) {
            line = &l;
            break;
        }
    }
    // A line's last position before its break or mark, unless it is the text's end.
    const int last = line->end > line->start && line == &layout.lines.back() &&
                             line->end == layout.end && layout.end > 0
                         ? line->end
                         : std::max(line->start, line->end - 1);
    // For example, on a line covering 10..15 whose position 15 is its mark, last is 14, so a click
    // right of the text lands before the mark. Only the text's final line can hand out its end
    // position itself.
    int best = line->start;
    int bestDistance = -1;
    for (int pos = line->start; pos <= last; ++pos) {
        const size_t i = size_t(pos - line->start);
        // Stops if an engine gave fewer offsets than positions, rather than reading past them.
        if (i >= line->offsets.size())
            break;
        const int distance = std::abs(line->offsets[i] - x);
        if (bestDistance < 0 || distance < bestDistance) {
            best = pos;
            bestDistance = distance;
        }
    }
    return best;
}

// A position belongs to the line that starts at or before it and ends after it; the last line also
// takes any position past its end. With no matching line (an empty layout, or a position before
// the first line) the caret stays all zero.
RichCaret richCaretAt(const RichLayout& layout, int pos)
{
    RichCaret caret;
    for (const RichLine& line : layout.lines) {
        const bool inLine = pos >= line.start && (pos < line.end || &line == &layout.lines.back());
        if (!inLine)
            continue;
        // The index is clamped to the line's span, which has one more offset than characters; if
        // the offsets are still short, the last offset stands in.
        const size_t i = size_t(std::clamp(pos - line.start, 0, line.end - line.start));
        caret.x = i < line.offsets.size() ? line.offsets[i]
                                          : (line.offsets.empty() ? 0 : line.offsets.back());
        caret.top = line.top;
        caret.height = line.height;
        return caret;
    }
    return caret;
}

RichTextEngine& richTextEngine()
{
    // A function-local static, built on first use and kept for the program's life.
    static FixedWidthRichTextEngine fallback;
    return installed ? *installed : fallback;
}

// Returning the previous engine lets a caller put it back afterwards.
RichTextEngine* installRichTextEngine(RichTextEngine* engine)
{
    RichTextEngine* previous = installed;
    installed = engine;
    return previous;
}

// Space before a paragraph is added only where the paragraph really starts, so a layout resumed
// mid-paragraph (the next page) adds none. Each line is filled, cut into runs, sized, shifted for
// alignment and given offsets. The loop stops before a line that would pass the height limit, but
// only once some line has been placed.
RichLayout FixedWidthRichTextEngine::layOut(const RichDocument& doc, int start, int width,
                                            int height)
{
    RichLayout layout;
    layout.width = width;
    // A start outside the text is clamped, so start and end always lie within 0..length.
    layout.start = std::clamp(start, 0, doc.length());
    layout.end = layout.start;
    const std::u32string& text = doc.text();
    // One number per paragraph; it is indexed by the paragraph's index for the first line's number
    // run.
    const std::vector<int> numbers = richListNumbers(doc);
    const int length = doc.length();
    int y = 0;
    int pos = layout.start;
    while (pos < length) {
        const int paragraph = doc.paragraphOf(pos);
        const RichParaFormat& para = doc.paraFormat(paragraph);
        const bool paragraphStart = pos == 0 || text[size_t(pos - 1)] == kParagraphMark;
        // paraEnd is the position of the paragraph's mark, or the text's length when the last
        // paragraph has none.
        int paraEnd = pos;
        while (paraEnd < length && text[size_t(paraEnd)] != kParagraphMark)
            ++paraEnd;
        if (paragraphStart)
            y += para.spaceBefore;
        bool firstLine = paragraphStart;
        int p = pos;
        do {
            const int indent = para.leftIndent + (firstLine ? para.firstIndent : 0);
            int x = indent;
            RichLine line;
            line.start = p;
            std::vector<RichRun> runs;
            // The number run sits at the first-line indent, half an em per character. With a
            // hanging indent (firstIndent < 0) the text starts at leftIndent or after the number,
            // whichever is further: with leftIndent 720 and firstIndent -360 at em 240, "1." spans
            // 360..600, so the text starts at 720. Otherwise the text starts 360 twips after the
            // number.
            if (firstLine && para.numbering != RichNumbering::None) {
                RichRun number;
                const RichCharFormat& f = doc.charFormat(p);
                number.text = richToGbk(richNumberText(para, numbers[size_t(paragraph)]));
                number.font = richRunFont(f);
                number.x = x;
                number.width = int(richFromGbk(number.text).size()) * richEm(f) / 2;
                runs.push_back(number);
                x = para.firstIndent < 0 ? std::max(para.leftIndent, x + number.width)
                                         : x + number.width + 360;
            }
            const int right = width - para.rightIndent;
            int lineEm = richEm(doc.charFormat(p));
            // Characters until the line is full, breaking after the last space.
            int q = p;
            // lastBreak is the position a too-long line may be cut back to; -1 means no break
            // point yet.
            int lastBreak = -1;
            int cx = x;
            while (q < paraEnd) {
                const char32_t c = text[size_t(q)];
                if (c == kLineBreak) {
                    ++q;
                    break;
                }
                // A tab advances to the next multiple of 720 twips: at cx = 1000 it is 440 wide
                // and ends at 1440. Any other character is half its em wide.
                const int w = c == U'\t' ? 720 - (cx % 720) : richEm(doc.charFormat(q)) / 2;
                // A line only overflows after taking at least one character (q > p), so every line
                // advances. A space that overflows is swallowed. Another character sends the line
                // back to the last break point, if there is one past p and the character itself
                // cannot break anywhere; otherwise the line breaks right before it.
                if (cx + w > right && q > p) {
                    if (c == U' ') {
                        ++q; // a space at the end of a line takes no room
                    } else if (lastBreak > p && !breaksAnywhere(c)) {
                        q = lastBreak;
                    }
                    break;
                }
                cx += w;
                ++q;
                // A break may fall after a space or an ideograph, or before an ideograph.
                if (c == U' ' || breaksAnywhere(c) ||
                    (q < paraEnd && breaksAnywhere(text[size_t(q)])))
                    lastBreak = q;
            }
            // Runs of one format without tabs.
            int rx = x;
            for (int i = p; i < q;) {
                const char32_t c = text[size_t(i)];
                const RichCharFormat& f = doc.charFormat(i);
                // A script's reduced em times 3/2 restores the full size, so super- and subscripts
                // still give the line its full height: size 24 gives 160 * 3 / 2 = 240.
                lineEm = std::max(lineEm, richEm(f) * (f.script == RichScript::Normal ? 1 : 3) / 2);
                if (c == U'\t') {
                    rx += 720 - (rx % 720);
                    ++i;
                    continue;
                }
                if (c == kLineBreak) {
                    ++i;
                    continue;
                }
                // A run ends at a change of format, at a tab or at a line break, because tabs and
                // breaks only move rx and are never drawn.
                int j = i;
                while (j < q && doc.charFormat(j) == f && text[size_t(j)] != U'\t' &&
                       text[size_t(j)] != kLineBreak)
                    ++j;
                RichRun run;
                run.x = rx;
                run.width = (j - i) * richEm(f) / 2;
                run.text = richToGbk(std::u32string_view(text).substr(size_t(i), size_t(j - i)));
                run.font = richRunFont(f);
                run.background = f.background;
                // Only the script raise is stored here; the line's own baseline is added once the
                // line's top and em are known.
                run.baseline = -richBaselineRaise(f); // the line's baseline added below
                runs.push_back(run);
                rx += run.width;
                i = j;
            }
            // With lineMultiple, lineSpacing is in 240ths of the line: 360 turns an em of 240 into
            // 360. A positive spacing without lineMultiple is a minimum, and a negative one is an
            // exact height.
            int lineHeight = lineEm;
            if (para.lineMultiple && para.lineSpacing > 0)
                lineHeight = lineHeight * para.lineSpacing / 240;
            else if (para.lineSpacing > 0)
                lineHeight = std::max(lineHeight, para.lineSpacing);
            else if (para.lineSpacing < 0)
                lineHeight = -para.lineSpacing;
            // The free space is measured to rx, the end of the runs; if the runs overflow, the
            // negative shift is ignored below.
            const int shift = para.align == RichAlign::Center  ? (right - rx) / 2
                              : para.align == RichAlign::Right ? right - rx
                                                               : 0;
            // The line that would overflow is left out and layout.end stays at the previous line's
            // end, so the next layout starts there. The first line is placed even if it does not
            // fit.
            if (height >= 0 && !layout.lines.empty() && y + lineHeight > height)
                return layout;
            for (RichRun& run : runs) {
                // Only the number run of a numbered first line is left unshifted, so the number
                // stays at its indent when the line is centred or right aligned.
                if (&run != &runs.front() || para.numbering == RichNumbering::None || !firstLine)
                    run.x += std::max(shift, 0);
                // The baseline lies 4/5 of the line's em below the line's top: 192 twips for an em
                // of 240.
                run.baseline += y + lineEm * 4 / 5;
            }
            line.top = y;
            line.height = lineHeight;
            // A line cut inside the paragraph ends at its break. The paragraph's last line also
            // takes the mark (paraEnd + 1), clamped to the length when there is no mark.
            line.end = q < paraEnd ? q : std::min(paraEnd + 1, length);
            {
                // One offset per position from p through line.end. Tabs are measured from the
                // unshifted position, so aligned lines keep the same tab widths; breaks and marks
                // take no width.
                int ox = x + std::max(shift, 0);
                for (int i = p; i <= line.end && i <= length; ++i) {
                    line.offsets.push_back(ox);
                    if (i >= line.end || i >= length)
                        break;
                    const char32_t c = text[size_t(i)];
                    if (c == U'\t')
                        ox += 720 - ((ox - std::max(shift, 0)) % 720);
                    else if (c != kLineBreak && c != kParagraphMark)
                        ox += richEm(doc.charFormat(i)) / 2;
                }
            }
            line.runs = std::move(runs);
            layout.lines.push_back(std::move(line));
            y += lineHeight;
            layout.height = y;
            layout.end = layout.lines.back().end;
            p = q;
            firstLine = false;
        } while (p < paraEnd);
        // Space after is added below the paragraph's last line, so it is not part of any line's
        // height.
        y += para.spaceAfter;
        pos = std::min(paraEnd + 1, length);
        // A text without a final mark ends with its last paragraph.
        if (paraEnd == length)
            break;
        if (pos == length && text.back() == kParagraphMark) {
            // the empty last paragraph after a final mark
            const RichParaFormat& last = doc.paraFormat(paragraph + 1);
            y += last.spaceBefore;
            // The empty line after the final mark takes the mark's size as its height.
            const int em = richEm(doc.charFormat(length - 1));
            if (height >= 0 && y + em > height)
                return layout;
            RichLine line;
            line.top = y;
            line.height = em;
            line.start = line.end = length;
            // The caret of the empty line stands at its paragraph's first-line indent.
            line.offsets.push_back(last.leftIndent + last.firstIndent);
            layout.lines.push_back(line);
            y += em;
            layout.height = y;
            break;
        }
    }
    // Reached only when every line was placed, so end is the text's length.
    layout.end = length;
    return layout;
}

} // namespace platform
