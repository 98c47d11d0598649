#pragma once
// What every rich text engine must do, checked on the fixed-width engine and on the
// engine over Qt alike: the object cuts its content between pages by these answers.

#include "platform/fixed_width_canvas.h"
#include "platform/recording_canvas.h"
#include "platform/rich_text_layout.h"

#include <gtest/gtest.h>

namespace richtest {

using namespace platform;

inline RichDocument contractDocument()
{
    RichDocument doc;
    RichCharFormat body;
    doc.append(U"A first paragraph of several words that must wrap over more than one "
               U"line when the rectangle is narrow.\r",
               body);
    RichCharFormat big = body;
    big.size = 48;
    big.style = fsBold;
    doc.append(U"Big", big);
    doc.append(U" and small 中文文本也要换行，中文文本也要换行。\r", body);
    doc.append(U"\r", body); // an empty paragraph
    doc.append(U"right\rcentre\rend", body);
    RichParaFormat indented;
    indented.leftIndent = 720;
    indented.firstIndent = -360;
    indented.rightIndent = 360;
    indented.spaceBefore = 100;
    indented.spaceAfter = 50;
    doc.setParaFormat(0, indented);
    RichParaFormat right;
    right.align = RichAlign::Right;
    doc.setParaFormat(3, right);
    RichParaFormat centre;
    centre.align = RichAlign::Center;
    doc.setParaFormat(4, centre);
    return doc;
}

// Lines cover the characters from the start to the end, in order, each once.
inline void expectConsecutive(const RichLayout& layout)
{
    int at = layout.start;
    for (const RichLine& line : layout.lines) {
        EXPECT_EQ(line.start, at);
        EXPECT_GE(line.end, line.start);
        at = line.end;
    }
    EXPECT_EQ(at, layout.end);
}

inline void runContract(RichTextEngine& engine)
{
    const RichDocument doc = contractDocument();
    const int width = 3000;
    const RichLayout whole = engine.layOut(doc, 0, width, -1);
    SCOPED_TRACE(typeid(engine).name());
    expectConsecutive(whole);
    EXPECT_EQ(whole.end, doc.length());
    EXPECT_EQ(engine.neededHeight(doc, 0, width), whole.height);
    ASSERT_GT(whole.lines.size(), 8u); // both long paragraphs wrap

    int top = 0;
    for (const RichLine& line : whole.lines) {
        EXPECT_GE(line.top, top); // lines go down the page
        top = line.top + line.height;
        for (const RichRun& run : line.runs) {
            EXPECT_GE(run.x, 0);
            EXPECT_LE(run.x + run.width, width + 20) << run.text;
            EXPECT_GT(run.baseline, line.top);
            EXPECT_LE(run.baseline, line.top + line.height);
        }
    }
    EXPECT_EQ(whole.height, top);

    // Every character has its place on its line, and a caret put there finds it again.
    for (const RichLine& line : whole.lines)
        EXPECT_EQ(line.offsets.size(), size_t(line.end - line.start + 1));
    for (int pos = 0; pos < doc.length(); ++pos) {
        const RichCaret caret = richCaretAt(whole, pos);
        EXPECT_EQ(richCharAt(whole, caret.x, caret.top + 1), pos);
    }
    const RichCaret atEnd = richCaretAt(whole, doc.length());
    EXPECT_EQ(richCharAt(whole, atEnd.x + 500, atEnd.top + 1), doc.length());

    // Indents: the first line at the hanging indent, the next at the left indent, both
    // after the space before the paragraph.
    EXPECT_EQ(whole.lines[0].top, 100);
    EXPECT_EQ(whole.lines[0].runs.front().x, 360);
    EXPECT_EQ(whole.lines[1].runs.front().x, 720);
    // The line with the big word is taller than a line of the body text.
    const auto bigLine =
        std::find_if(whole.lines.begin(), whole.lines.end(),
                     [](const RichLine& l) { return !l.runs.empty() && l.runs[0].text == "Big"; });
    ASSERT_NE(bigLine, whole.lines.end());
    EXPECT_GT(bigLine->height, whole.lines[1].height * 3 / 2);
    EXPECT_EQ(bigLine->top, whole.lines[bigLine - whole.lines.begin() - 1].top +
                                whole.lines[bigLine - whole.lines.begin() - 1].height + 50);
    // Right and centred lines.
    const RichLine& right = whole.lines[whole.lines.size() - 3];
    ASSERT_EQ(right.runs.size(), 1u);
    EXPECT_EQ(right.runs[0].text, "right");
    EXPECT_NEAR(right.runs[0].x + right.runs[0].width, width, 20);
    const RichLine& centre = whole.lines[whole.lines.size() - 2];
    ASSERT_EQ(centre.runs.size(), 1u);
    EXPECT_NEAR(centre.runs[0].x * 2 + centre.runs[0].width, width, 20);

    // Cut at any height, the parts continue each other and make the whole.
    for (int height : {1, 300, 700, 1500}) {
        std::vector<int> breaks;
        int start = 0;
        while (start < doc.length()) {
            const RichLayout part = engine.layOut(doc, start, width, height);
            expectConsecutive(part);
            ASSERT_GT(part.end, start) << "no progress at " << start;
            if (part.lines.size() > 1) {
                EXPECT_LE(part.height, height);
            }
            breaks.push_back(part.end);
            start = part.end;
        }
        EXPECT_GE(breaks.size(), height == 1 ? whole.lines.size() - 1 : 2u) << height;
        // The first part ends where the whole layout's lines cross the height.
        const RichLayout first = engine.layOut(doc, 0, width, height);
        int fitting = 0;
        for (const RichLine& line : whole.lines)
            fitting += line.top + line.height <= height ? 1 : 0;
        EXPECT_EQ(first.lines.size(), size_t(std::max(fitting, 1))) << height;
    }
    // The rest after a cut starts with a line of its own at the top.
    const RichLayout rest = engine.layOut(doc, whole.lines[3].start, width, -1);
    EXPECT_EQ(rest.lines[0].top, 0);
    EXPECT_EQ(rest.lines[0].start, whole.lines[3].start);
    EXPECT_EQ(engine.layOut(doc, doc.length(), width, -1).lines.size(), 0u);
    EXPECT_EQ(engine.neededHeight(RichDocument(), 0, width), 0);

    // Drawn onto a recording at a fifteenth of the twips, every character of the text
    // arrives through text outputs, scaled and in reading order.
    FixedWidthCanvas reference;
    RecordingCanvas canvas(reference, {400, 400});
    engine.draw(whole, whole.height, canvas, {10, 20, 10 + width / 15, 20 + whole.height / 15});
    std::string drawn;
    for (const RecordedText& t : canvas.recording().texts()) {
        drawn += t.text;
        EXPECT_GE(t.position.x, 10);
    }
    std::u32string expected;
    for (char32_t c : doc.text()) {
        if (c != kParagraphMark && c != U' ')
            expected += c;
    }
    std::string drawnNoSpaces;
    for (char c : drawn) {
        if (c != ' ')
            drawnNoSpaces += c;
    }
    EXPECT_EQ(drawnNoSpaces, richToGbk(expected));
}

} // namespace richtest
