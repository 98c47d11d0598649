// The look of the controls on the design surface: drawn with the canvas's own lines,
// fills and texts, so a page of controls draws the same on every device.

#include "engine/model/controls/dialog_controls.h"
#include "platform/canvas.h"

namespace nq {
namespace {

// Draws each dialog control's design-time look from a few private helpers. drawEdge gives the
// two-tone sunken or raised border, fillField paints a background with a sunken border,
// centredLine places one clipped line of text in the vertical middle, and dropButton draws the
// raised arrow box at a field's right end. Each paintContent override gets the control's box as
// left, top, right, bottom, with right and bottom exclusive. The combo box and the date edit share
// one layout: a text field whose text stops where the square drop button begins.
constexpr platform::Color kShadow = 0x808080;
constexpr platform::Color kHighlight = 0xFFFFFF;
constexpr platform::Color kWindow = 0xFFFFFF;
constexpr platform::Color kDark = 0x404040;

// A sunken field (edits, lists) or a raised face (buttons).
void drawEdge(platform::Canvas& canvas, int left, int top, int right, int bottom, bool sunken)
{
    // The top and left edges take one colour and the bottom and right edges the other, so swapping
    // the pair turns a sunken field into a raised face. Lines stop at right - 1 and bottom - 1 to
    // keep the border inside the box.
    canvas.setPen({sunken ? kShadow : kHighlight});
    canvas.line({left, bottom - 1}, {left, top});
    canvas.line({left, top}, {right - 1, top});
    canvas.setPen({sunken ? kHighlight : kDark});
    canvas.line({right - 1, top}, {right - 1, bottom - 1});
    canvas.line({right - 1, bottom - 1}, {left, bottom - 1});
}

void fillField(platform::Canvas& canvas, int32_t color, int left, int top, int right, int bottom)
{
    // clWindow is not taken as an RGB value: it maps to kWindow, and every other colour value is
    // used as it stands.
    canvas.setBrush(color == clWindow ? kWindow : platform::Color(color));
    canvas.fillRect({left, top, right, bottom});
    drawEdge(canvas, left, top, right, bottom, true);
}

// One line of text, vertically centred, clipped to the box.
void centredLine(platform::Canvas& canvas, int x, int top, int right, int bottom,
                 const std::string& line)
{
    // Example: a box from top 10 to bottom 31 with text 13 high puts the text at y = 10 + (21 -
    // 13) / 2 = 14; the clip rectangle cuts off text that runs past right.
    const int height = canvas.textMetrics().height;
    canvas.textOut(x, top + (bottom - top - height) / 2, line,
                   platform::Rect{x, top, right, bottom});
}

void dropButton(platform::Canvas& canvas, int top, int right, int bottom)
{
    // The button is a square as tall as the field less 2 pixels on each side. A field 21 high
    // gives size 17, so the button spans right - 19 to right - 2.
    const int size = bottom - top - 4;
    const int left = right - 2 - size;
    canvas.setBrush(platform::Color(clBtnFace));
    canvas.fillRect({left, top + 2, right - 2, bottom - 2});
    drawEdge(canvas, left, top + 2, right - 2, bottom - 2, false);
    const int cx = left + size / 2;
    const int cy = top + 2 + size / 2;
    canvas.setPen({platform::clBlack});
    // The arrow is three rows below the centre, each one pixel shorter at both ends than the row
    // above, narrowing to a point.
    for (int i = 0; i < 3; ++i)
        canvas.line({cx - 2 + i, cy - 1 + i}, {cx + 2 - i, cy - 1 + i});
}

} // namespace

void TnqLabelControl::paintContent(platform::Canvas& canvas, int left, int top, int right, int)
{
    // Right justification ends the text at right, and centring splits the spare width; a box 100
    // wide with a caption 40 wide starts centred text at left + 30. The text sits at top with no
    // clip rectangle.
    const int width = canvas.textExtent(Caption).cx;
    int x = left;
    if (Alignment == taRightJustify)
        x = right - width;
    else if (Alignment == taCenter)
        x = left + (right - left - width) / 2;
    canvas.textOut(x, top, Caption);
}

void TnqEditControl::paintContent(platform::Canvas& canvas, int left, int top, int right,
                                  int bottom)
{
    // The text starts 3 pixels in, clear of the sunken border, and is clipped 2 pixels short of
    // right.
    fillField(canvas, Color, left, top, right, bottom);
    centredLine(canvas, left + 3, top, right - 2, bottom, Text);
}

void TnqMemoControl::paintContent(platform::Canvas& canvas, int left, int top, int right,
                                  int bottom)
{
    fillField(canvas, Color, left, top, right, bottom);
    // Lines are stacked one text height apart, starting 2 pixels below the top. Drawing stops at
    // the first line whose top reaches bottom, and the clip rectangle trims a last line that only
    // partly fits.
    const int height = canvas.textMetrics().height;
    int y = top + 2;
    for (const std::string& line : Lines) {
        if (y >= bottom)
            break;
        canvas.textOut(left + 3, y, line, platform::Rect{left + 2, top + 2, right - 2, bottom - 2});
        y += height;
    }
}

void TnqButtonControl::paintContent(platform::Canvas& canvas, int left, int top, int right,
                                    int bottom)
{
    drawEdge(canvas, left, top, right, bottom, false);
    // A default button gets an extra black outline over its raised edge. The brush is set to
    // clNone first so the rectangle does not paint over the face.
    if (Default) {
        canvas.setPen({platform::clBlack});
        canvas.setBrush(platform::clNone);
        canvas.rectangle({left, top, right, bottom});
    }
    const int width = canvas.textExtent(Caption).cx;
    centredLine(canvas, left + (right - left - width) / 2, top, right, bottom, Caption);
}

void TnqCheckControl::paintContent(platform::Canvas& canvas, int left, int top, int right,
                                   int bottom)
{
    constexpr int kMark = 13;
    // Alignment names the caption's side. taLeftJustify puts the mark at the right edge with the
    // caption on its left, while the default taRightJustify puts the mark first. The 13-pixel mark
    // is centred vertically, so a control 21 high puts it at top + 4.
    const bool markRight = Alignment == taLeftJustify;
    const int markLeft = markRight ? right - kMark : left;
    const int markTop = top + (bottom - top - kMark) / 2;
    // A radio button draws an outlined box with a filled 5-pixel square inside when checked. A
    // check box draws a sunken field with a two-segment tick in a 2-pixel pen.
    if (round_) {
        canvas.setPen({kShadow});
        canvas.setBrush(kWindow);
        canvas.rectangle({markLeft, markTop, markLeft + kMark, markTop + kMark});
        if (Checked) {
            canvas.setBrush(platform::clBlack);
            canvas.fillRect({markLeft + 4, markTop + 4, markLeft + kMark - 4, markTop + kMark - 4});
        }
    } else {
        fillField(canvas, clWindow, markLeft, markTop, markLeft + kMark, markTop + kMark);
        if (Checked) {
            canvas.setPen({platform::clBlack, 2});
            canvas.line({markLeft + 3, markTop + 6}, {markLeft + 5, markTop + 9});
            canvas.line({markLeft + 5, markTop + 9}, {markLeft + 10, markTop + 3});
        }
    }
    // The caption keeps a 4-pixel gap from the mark on whichever side it falls.
    const int textLeft = markRight ? left : left + kMark + 4;
    const int textRight = markRight ? markLeft - 4 : right;
    centredLine(canvas, textLeft, top, textRight, bottom, Caption);
}

void TnqListBoxControl::paintContent(platform::Canvas& canvas, int left, int top, int right,
                                     int bottom)
{
    fillField(canvas, Color, left, top, right, bottom);
    const int height = canvas.textMetrics().height;
    int y = top + 2;
    // Items are drawn until one would start at or below bottom. The row matching ItemIndex gets a
    // filled band one text height tall behind its text.
    for (size_t i = 0; i < Items.size() && y < bottom; ++i, y += height) {
        if (int32_t(i) == ItemIndex) {
            canvas.setBrush(0x6A240A); // the selection's colour
            canvas.fillRect({left + 2, y, right - 2, y + height});
        }
        canvas.textOut(left + 3, y, Items[i],
                       platform::Rect{left + 2, top + 2, right - 2, bottom - 2});
    }
}

void TnqComboBoxControl::paintContent(platform::Canvas& canvas, int left, int top, int right,
                                      int bottom)
{
    fillField(canvas, Color, left, top, right, bottom);
    // The text stops where dropButton's square begins, using the same size formula, so long text
    // never runs under the button.
    const int buttonLeft = right - 2 - (bottom - top - 4);
    centredLine(canvas, left + 3, top, buttonLeft, bottom, DisplayText());
    dropButton(canvas, top, right, bottom);
}

void TnqDateEditControl::paintContent(platform::Canvas& canvas, int left, int top, int right,
                                      int bottom)
{
    fillField(canvas, Color, left, top, right, bottom);
    const int buttonLeft = right - 2 - (bottom - top - 4);
    centredLine(canvas, left + 3, top, buttonLeft, bottom, DateText());
    dropButton(canvas, top, right, bottom);
}

} // namespace nq
