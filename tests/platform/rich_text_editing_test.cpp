/*
 * Drives RichTextEditor over a RichDocument through what a toolbar, ruler and file menu use, then
 * reads text, character formats and paragraph formats back from editor.document(). The document
 * handed to the editor stays as it was, so undoing every step must make the edited one equal to it
 * again. Files are written and read by their name's extension, as RTF or as GBK plain text,
 * through static members that need no editor.
 */
#include "platform/canvas.h"
#include "platform/gbk_codec.h"
#include "platform/rich_text_editing.h"
#include "platform/rich_text_rtf.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(RichTextEditor, TypingReplacesTheSelectionInTheFormatBeforeTheCaret)
{
    RichDocument doc;
    RichCharFormat bold;
    bold.style = fsBold;
    doc.append(U"ab", bold);
    doc.append(U"cd", RichCharFormat());
    RichTextEditor editor(doc);
    editor.setCaret(2);
    // With the caret after the bold "b", the typed X takes bold from the character before it.
    editor.typeText(U"X"); // after the bold "b"
    EXPECT_EQ(editor.document().text(), U"abXcd");
    EXPECT_EQ(editor.document().charFormat(2).style, fsBold);
    editor.setCaret(1);
    editor.setCaret(4, true);
    // The selection from 1 to 4 of "abXcd" is "bXc", and typing replaces it, leaving "a-d".
    editor.typeText(U"-");
    EXPECT_EQ(editor.document().text(), U"a-d");
    editor.newParagraph();
    EXPECT_EQ(editor.document().paragraphCount(), 2);
    // The first backspace removes the paragraph mark that newParagraph inserted, and the second
    // removes the "-".
    editor.backspace();
    editor.backspace();
    EXPECT_EQ(editor.document().text(), U"ad");
    editor.setCaret(0);
    editor.deleteForward();
    EXPECT_EQ(editor.document().text(), U"d");
    editor.backspace(); // nothing before the caret
    EXPECT_EQ(editor.document().text(), U"d");

    // Every change goes back, one step at a time, to the start.
    EXPECT_TRUE(editor.modified());
    int steps = 0;
    while (editor.canUndo()) {
        editor.undo();
        ++steps;
    }
    // Six steps: two typings, the new paragraph, two backspaces and the forward delete; the
    // backspace that changed nothing adds no step.
    EXPECT_EQ(steps, 6);
    EXPECT_TRUE(editor.document() == doc);
}

TEST(RichTextEditor, ToolbarFormatsTheSelectionOrWhatIsTypedNext)
{
    RichDocument doc;
    doc.append(U"one two\rthree", RichCharFormat());
    RichTextEditor editor(doc);
    editor.setCaret(0);
    editor.setCaret(3, true);
    editor.toggleStyle(fsBold);
    // Sizes are stored at twice the toolbar's number, so 14 reads back as 28 while toolbarState
    // reports 14.
    editor.setFontSize(14);
    EXPECT_EQ(editor.document().charFormat(0).style, fsBold);
    EXPECT_EQ(editor.document().charFormat(2).size, 28);
    EXPECT_EQ(editor.document().charFormat(3).style, 0);
    editor.setCaret(1);
    RichToolbarState state = editor.toolbarState();
    EXPECT_TRUE(state.bold);
    EXPECT_EQ(state.fontSize, 14);

    // Without a selection the choice waits for the text typed next.
    editor.setCaret(7);
    // Caret 7 sits at the paragraph mark of "one two\rthree"; with nothing selected, italic is
    // held for the next typing and the text already there stays upright.
    editor.toggleStyle(fsItalic);
    EXPECT_TRUE(editor.toolbarState().italic);
    EXPECT_EQ(editor.document().charFormat(6).style, 0);
    editor.typeText(U"!");
    EXPECT_EQ(editor.document().charFormat(7).style, fsItalic);
    editor.setCaret(2);
    // The toolbar follows the format at the caret, and the characters at 2 are not italic.
    EXPECT_FALSE(editor.toolbarState().italic);

    // Paragraph formats go to every paragraph the selection touches.
    editor.setCaret(5);
    // After the "!", positions 5 to 10 of "one two!\rthree" span the mark at 8, so both paragraphs
    // change.
    editor.setCaret(10, true);
    editor.setAlignment(RichAlign::Center);
    EXPECT_EQ(editor.document().paraFormat(0).align, RichAlign::Center);
    EXPECT_EQ(editor.document().paraFormat(1).align, RichAlign::Center);
    editor.toggleBullets();
    EXPECT_EQ(editor.document().paraFormat(1).numbering, RichNumbering::Bullet);
    // A bullet brings a negative first indent, so the first line starts left of the rest.
    EXPECT_LT(editor.document().paraFormat(1).firstIndent, 0);
    EXPECT_TRUE(editor.toolbarState().bullets);
    editor.toggleBullets();
    EXPECT_EQ(editor.document().paraFormat(0).numbering, RichNumbering::None);
}

TEST(RichTextEditor, RulerMarkersMoveTheIndents)
{
    RichDocument doc;
    doc.append(U"text", RichCharFormat());
    RichTextEditor editor(doc);
    const int width = 6000;
    EXPECT_EQ(editor.markerPosition(RulerMarker::RightIndent, width), width);
    // The left indent becomes 720 while the first-line marker stays at 0, so the first indent
    // becomes -720 relative to it.
    editor.dragMarker(RulerMarker::LeftIndent, 720, width);
    // The first line stays where it was.
    EXPECT_EQ(editor.document().paraFormat(0).leftIndent, 720);
    EXPECT_EQ(editor.markerPosition(RulerMarker::FirstIndent, width), 0);
    editor.dragMarker(RulerMarker::FirstIndent, 1000, width);
    // The first indent is measured from the left indent: 1000 - 720 = 280.
    EXPECT_EQ(editor.document().paraFormat(0).firstIndent, 280);
    editor.dragMarker(RulerMarker::RightIndent, 5000, width);
    // The right indent is measured back from the width: 6000 - 5000 = 1000.
    EXPECT_EQ(editor.document().paraFormat(0).rightIndent, 1000);
    editor.dragMarker(RulerMarker::RightIndent, 99999, width); // held to the text
    // Past the width, the right indent is held at 0 rather than going negative.
    EXPECT_EQ(editor.document().paraFormat(0).rightIndent, 0);
}

TEST(RichTextEditor, FilesByTheirNames)
{
    RichDocument doc;
    RichCharFormat bold;
    bold.style = fsBold;
    doc.append(U"粗体\rplain", bold);
    const std::string rtf = RichTextEditor::fileContent(doc, "a.rtf");
    EXPECT_TRUE(looksLikeRtf(rtf));
    EXPECT_TRUE(RichTextEditor::readFile(rtf, "a.rtf") == doc);
    // The extension matches without regard to case; plain text is written as GBK with \r\n line
    // ends and reads back with \r alone.
    const std::string txt = RichTextEditor::fileContent(doc, "A.TXT");
    EXPECT_EQ(txt, utf8ToGbk("粗体\r\nplain"));
    EXPECT_EQ(RichTextEditor::readFile(txt, "a.txt").text(), U"粗体\rplain");
    // A text file holding rich text's opening stays text.
    EXPECT_EQ(RichTextEditor::readFile("{\\rtf1 x}", "a.txt").text(), U"{\\rtf1 x}");
    EXPECT_EQ(RichTextEditor::fontSizes().front(), 5);
    EXPECT_EQ(RichTextEditor::fontSizes().back(), 72);
    // 19 sizes from 5 up to 72.
    EXPECT_EQ(RichTextEditor::fontSizes().size(), 19u);
}
