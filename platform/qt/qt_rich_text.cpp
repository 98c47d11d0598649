/*
 * Lays out a rich document into lines with Qt's QTextLayout, one paragraph at a time, and turns
 * Qt's results into a RichLayout of lines and runs. Each paragraph's UTF-32 characters become a
 * UTF-16 QString, with an offset table that maps characters to UTF-16 positions both ways. Fonts
 * per format range, tab stops and alignment are set, and Qt breaks the lines between the
 * paragraph's indents. Each line then gets a height from its ascent, descent and the paragraph's
 * line spacing, caret x offsets, and runs of one format; a numbered paragraph's number is an extra
 * run on its first line. With a non-negative height, layout stops before the first line that would
 * pass it.
 */
#include "platform/qt/qt_rich_text.h"

#include "platform/qt/qt_text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// As the canvas draws text: each character advances by its own width.
QFont qtFont(const RichCharFormat& format)
{
    // Kerning, shaping and hinting are off, so each character's advance is its own width. The
    // pixel size comes from richEm and is at least 1.
    QFont q(toQString(format.fontName));
    q.setKerning(false);
    q.setStyleStrategy(QFont::PreferNoShaping);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setItalic(format.style & fsItalic);
    q.setBold(format.style & fsBold);
    q.setUnderline(format.style & fsUnderline);
    q.setStrikeOut(format.style & fsStrikeOut);
    q.setPixelSize(std::max(1, richEm(format)));
    return q;
}

int rounded(double v)
{
    return int(std::nearbyint(v));
}

QTextOption::TabType tabType(RichTabKind kind)
{
    switch (kind) {
    case RichTabKind::Center:
        return QTextOption::CenterTab;
    case RichTabKind::Right:
        return QTextOption::RightTab;
    case RichTabKind::Decimal:
        // Decimal stops become Qt delimiter tabs; the delimiter given with them is '.'.
        return QTextOption::DelimiterTab;
    default:
        return QTextOption::LeftTab;
    }
}

// One paragraph's text for Qt, with where each of its characters starts in it.
struct QtParagraph {
    QString text;
    // offset[j] - offset[i] is the UTF-16 length of characters i to j-1, so the table holds one
    // entry more than there are characters.
    std::vector<int> offset; // per character, and one past the last
};

QtParagraph toQt(std::u32string_view chars)
{
    QtParagraph p;
    p.offset.reserve(chars.size() + 1);
    for (char32_t c : chars) {
        p.offset.push_back(int(p.text.size()));
        // A line break becomes Qt's line separator, which breaks the line without ending the
        // paragraph.
        if (c == kLineBreak) {
            p.text += QChar(QChar::LineSeparator);
        } else if (c > 0xFFFF) {
            // Characters above U+FFFF become a surrogate pair. For U+1F600, v is 0xF600, giving
            // 0xD83D and 0xDE00, and the next offset lies two further on.
            const char32_t v = c - 0x10000;
            p.text += QChar(char16_t(0xD800 + (v >> 10)));
            p.text += QChar(char16_t(0xDC00 + (v & 0x3FF)));
        } else {
            p.text += QChar(char16_t(c));
        }
    }
    p.offset.push_back(int(p.text.size()));
    return p;
}

} // namespace

RichLayout QtRichTextEngine::layOut(const RichDocument& doc, int start, int width, int height)
{
    RichLayout layout;
    layout.width = width;
    // The start is clamped to [0, length]; from the end on, the layout is empty with end equal to
    // start.
    layout.start = std::clamp(start, 0, doc.length());
    layout.end = layout.start;
    const std::u32string& text = doc.text();
    const int length = doc.length();
    if (layout.start >= length)
        return layout;
    // One number per paragraph, indexed by paragraph.
    const std::vector<int> numbers = richListNumbers(doc);
    int y = 0;
    int pos = layout.start;
    // When the text ends in a paragraph mark, one more pass lays out the empty paragraph after it,
    // at pos == length.
    bool emptyLast = false; // the empty paragraph after a final mark
    while (pos < length || emptyLast) {
        const int paragraph = doc.paragraphOf(pos);
        const RichParaFormat& para = doc.paraFormat(paragraph);
        // This is false when the layout starts mid-paragraph. Space before, first indent and
        // number then apply only at a real paragraph start.
        const bool paragraphStart = pos == 0 || text[size_t(pos - 1)] == kParagraphMark;
        int paraEnd = pos;
        while (paraEnd < length && text[size_t(paraEnd)] != kParagraphMark)
            ++paraEnd;
        if (paragraphStart)
            y += para.spaceBefore;
        // markEnd includes the paragraph mark, so the paragraph's last line ends past it; without
        // a mark at the text's end it is length.
        const int markEnd = std::min(paraEnd + 1, length);

        // The number (or bullet) of the first line, at the first line's indent.
        const RichCharFormat& lead = doc.charFormat(std::min(pos, length - 1));
        const bool numbered = paragraphStart && para.numbering != RichNumbering::None;
        RichRun number;
        int firstX = para.leftIndent + (paragraphStart ? para.firstIndent : 0);
        if (numbered) {
            const QString shown =
                toQString(richToGbk(richNumberText(para, numbers[size_t(paragraph)])));
            number.text = fromQString(shown);
            number.font = richRunFont(lead);
            number.x = firstX;
            number.width = rounded(QFontMetricsF(qtFont(lead)).horizontalAdvance(shown));
            // The text follows the number. With a hanging indent it starts at the left indent,
            // unless the number plus 60 reaches further; otherwise it starts 360 past the number.
            // Example: left 720, first -360 and number width 200 give firstX 360, then max(720,
            // 620) = 720.
            firstX = para.firstIndent < 0 ? std::max(para.leftIndent, firstX + number.width + 60)
                                          : firstX + number.width + 360;
        }

        const QtParagraph qt =
            toQt(std::u32string_view(text).substr(size_t(pos), size_t(paraEnd - pos)));
        QTextLayout tl(qt.text, qtFont(lead));
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Default stops every 720 units, half an inch at 1440 per inch.
        option.setTabStopDistance(720);
        // Qt counts tab stops from where a line starts, the format from the text's
        // left edge: the stops are moved by the left indent.
        QList<QTextOption::Tab> tabs;
        for (const RichTabStop& t : para.tabs) {
            // Stops at or left of the left indent are dropped, as they would fall at or before the
            // line's start.
            if (t.position > para.leftIndent)
                tabs.append(QTextOption::Tab(t.position - para.leftIndent, tabType(t.kind),
                                             QLatin1Char('.')));
        }
        option.setTabs(tabs);
        switch (para.align) {
        case RichAlign::Center:
            option.setAlignment(Qt::AlignHCenter);
            break;
        case RichAlign::Right:
            option.setAlignment(Qt::AlignRight);
            break;
        case RichAlign::Justify:
            option.setAlignment(Qt::AlignJustify);
            break;
        default:
            option.setAlignment(Qt::AlignLeft);
            break;
        }
        tl.setTextOption(option);
        QList<QTextLayout::FormatRange> ranges;
        // Consecutive characters of equal format form one range; its start and length are
        // converted to UTF-16 through the offset table.
        for (int i = pos; i < paraEnd;) {
            const RichCharFormat& f = doc.charFormat(i);
            int j = i + 1;
            while (j < paraEnd && doc.charFormat(j) == f)
                ++j;
            QTextLayout::FormatRange range;
            range.start = qt.offset[size_t(i - pos)];
            range.length = qt.offset[size_t(j - pos)] - range.start;
            range.format.setFont(qtFont(f));
            ranges.append(range);
            i = j;
        }
        tl.setFormats(ranges);

        tl.beginLayout();
        bool firstLine = true;
        for (;;) {
            QTextLine line = tl.createLine();
            if (!line.isValid())
                break;
            // The first line starts at firstX and later lines at the left indent. The width is
            // what remains up to the right indent, at least 1.
            const int x = firstLine ? firstX : para.leftIndent;
            line.setLineWidth(std::max(1, width - para.rightIndent - x));
            line.setPosition(QPointF(x, 0));
            firstLine = false;
        }
        tl.endLayout();

        // An empty paragraph takes its height from the format of its mark, or from the text's last
        // character.
        const QFontMetricsF markMetrics(qtFont(doc.charFormat(std::min(paraEnd, length - 1))));
        // At least one line is kept, so an empty paragraph still produces one; `real` is false for
        // it and its metrics come from markMetrics.
        const int lineCount = std::max(tl.lineCount(), 1);
        for (int li = 0; li < lineCount; ++li) {
            const bool real = li < tl.lineCount() && !qt.text.isEmpty();
            const QTextLine line = real ? tl.lineAt(li) : QTextLine();
            double ascent = real ? line.ascent() : markMetrics.ascent();
            double descent = real ? line.descent() : markMetrics.descent();
            const int natural = std::max(1, rounded(ascent + descent));
            int lineHeight = natural;
            // With lineMultiple, the spacing is in 240ths of the natural height: 360 on a natural
            // 20 gives 30. Otherwise a positive value is a minimum and a negative one an exact
            // height.
            if (para.lineMultiple && para.lineSpacing > 0)
                lineHeight = natural * para.lineSpacing / 240;
            else if (para.lineSpacing > 0)
                lineHeight = std::max(natural, para.lineSpacing);
            else if (para.lineSpacing < 0)
                lineHeight = -para.lineSpacing;
            // The line that would pass height is not placed. The first line is always placed, so
            // layout moves on even when one line is taller than the page; end stays at the last
            // placed line's end.
            if (height >= 0 && !layout.lines.empty() && y + lineHeight > height)
                return layout;

            RichLine out;
            out.top = y;
            out.height = lineHeight;
            // The characters of the line, from Qt's positions back to the text's.
            auto charAt = [&](int qtOffset) {
                // Qt's line boundaries fall on character starts, so lower_bound finds the exact
                // character index.
                return int(std::lower_bound(qt.offset.begin(), qt.offset.end(), qtOffset) -
                           qt.offset.begin()) +
                       pos;
            };
            const int from = real ? charAt(line.textStart()) : pos;
            const int to = real ? charAt(line.textStart() + line.textLength()) : paraEnd;
            out.start = from;
            // Only the paragraph's last line extends to markEnd to take in the mark; earlier lines
            // end where Qt broke them.
            out.end = li + 1 < lineCount ? to : markEnd;
            // Gives one caret x per boundary from `from` to out.end. The boundary past the mark
            // repeats the x at `to`, and an empty paragraph gets its start x alone.
            for (int c = from; c <= out.end && c <= to + 1; ++c) {
                const int at = std::min(c, to);
                out.offsets.push_back(real ? rounded(line.cursorToX(qt.offset[size_t(at - pos)]))
                                           : (paragraphStart ? firstX : para.leftIndent));
                if (c >= out.end)
                    break;
            }
            // The baseline sits descent above the line's bottom, so extra line spacing goes above
            // the text.
            const int baseline = y + lineHeight - rounded(descent);
            if (li == 0 && numbered) {
                number.baseline = baseline;
                out.runs.push_back(number);
            }
            // Runs of one format, cut at tabs and breaks, and between words when the
            // spaces of the line are stretched.
            const bool justified = para.align == RichAlign::Justify && li + 1 < lineCount;
            for (int i = from; i < to;) {
                const char32_t c = text[size_t(i)];
                if (c == U'\t' || c == kLineBreak || (justified && c == U' ')) {
                    ++i;
                    continue;
                }
                const RichCharFormat& f = doc.charFormat(i);
                int j = i + 1;
                while (j < to && doc.charFormat(j) == f) {
                    const char32_t d = text[size_t(j)];
                    if (d == U'\t' || d == kLineBreak || (justified && d == U' '))
                        break;
                    ++j;
                }
                RichRun run;
                const double x1 = line.cursorToX(qt.offset[size_t(i - pos)]);
                const double x2 = line.cursorToX(qt.offset[size_t(j - pos)]);
                // min and abs keep the run's width and x right when x2 lies left of x1.
                run.x = rounded(std::min(x1, x2));
                run.width = rounded(std::abs(x2 - x1));
                // Each run's baseline is moved by richBaselineRaise of its format.
                run.baseline = baseline - richBaselineRaise(f);
                run.text = richToGbk(std::u32string_view(text).substr(size_t(i), size_t(j - i)));
                run.font = richRunFont(f);
                run.background = f.background;
                out.runs.push_back(std::move(run));
                i = j;
            }
            layout.lines.push_back(std::move(out));
            y += lineHeight;
            layout.height = y;
            layout.end = layout.lines.back().end;
        }
        y += para.spaceAfter;
        if (emptyLast)
            break;
        pos = markEnd;
        // This is true only after a final paragraph mark, and the loop then runs once more for the
        // empty paragraph.
        emptyLast = pos == length && paraEnd < length; // a final mark opens one more line
    }
    // Every character was placed, so the layout ends at the text's end.
    layout.end = length;
    return layout;
}

} // namespace platform
