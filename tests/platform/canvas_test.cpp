/*
 * Tests the platform drawing layer. It covers how extra justification width is shared over spaces,
 * and how save and restore bring back the selected font, pen, brush, spacing and clip. It also
 * covers what a clip leaves visible on a device of a given size, and how a fixed-width canvas
 * measures single bytes and double-byte characters. The replaceable process-wide measuring canvas
 * and the resolution of system colour values are tested too.
 */
#include "platform/canvas.h"
#include "platform/color.h"
#include "platform/device_limit.h"
#include "platform/fixed_width_canvas.h"
#include "platform/measuring_canvas.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Canvas, JustificationSpreadsTheRestOverTheFirstSpaces)
{
    struct Case {
        int extra, breaks;
        std::vector<int> shares;
    };
    // Integer division with the remainder given to the first spaces: 10 over 3 is 3 each with 1
    // left, so 4, 3, 3; -10 mirrors it; 2 over 4 is 0 each plus 1 to the first two; with no breaks
    // nothing is shared.
    const Case cases[] = {
        {10, 3, {4, 3, 3}}, {-10, 3, {-4, -3, -3}}, {2, 4, {1, 1, 0, 0}}, {9, 3, {3, 3, 3}},
        {7, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> shares;
        int sum = 0;
        for (int i = 0; i < c.breaks; ++i) {
            shares.push_back(justificationForSpace(c.extra, c.breaks, i));
            sum += shares.back();
        }
        EXPECT_EQ(shares, c.shares) << c.extra << " over " << c.breaks;
        // The shares must add up to the extra width, checked only when there is at least one
        // space.
        if (c.breaks > 0) {
            EXPECT_EQ(sum, c.extra);
        }
        EXPECT_EQ(justificationForSpace(c.extra, c.breaks, c.breaks), 0); // past the last space
    }
}

TEST(Canvas, SaveAndRestoreBringBackSelectionAndClip)
{
    // Each byte is 10 wide here, on a 200 × 100 device.
    FixedWidthCanvas canvas(10, {200, 100});
    Font song{"\xCB\xCE\xCC\xE5", -16, fsBold, rgb(255, 0, 0), 0};
    canvas.setFont(song);
    canvas.setCharSpacing(2);
    canvas.intersectClipRect({0, 0, 100, 100});
    // The snapshot holds the font, spacing and first clip set above, together with the pen and
    // brush still at their defaults.
    canvas.save();

    canvas.setFont(Font{});
    canvas.setPen({clWhite, 3, PenStyle::Dot});
    canvas.setBrush(clNone);
    canvas.setCharSpacing(0);
    canvas.setTextJustification(5, 2);
    // This leaves only x 50 to 100 of the first clip visible.
    canvas.excludeClipRect({0, 0, 50, 100});
    EXPECT_FALSE(canvas.rectVisible({10, 10, 20, 20}));
    EXPECT_TRUE(canvas.rectVisible({60, 10, 70, 20}));

    EXPECT_TRUE(canvas.restore());
    EXPECT_EQ(canvas.font(), song);
    // The pen and brush were never set before save, so restore gives back a default Pen and a
    // white brush.
    EXPECT_EQ(canvas.pen(), Pen{});
    EXPECT_EQ(canvas.brush(), clWhite);
    EXPECT_EQ(canvas.charSpacing(), 2);
    EXPECT_EQ(canvas.justificationBreaks(), 0);
    EXPECT_TRUE(canvas.rectVisible({10, 10, 20, 20}));
    EXPECT_FALSE(canvas.rectVisible({100, 0, 200, 100})); // still inside the first clip
    EXPECT_FALSE(canvas.restore());                       // nothing saved any more
}

TEST(Canvas, WithoutClipTheDeviceIsVisible)
{
    FixedWidthCanvas canvas(10, {200, 100});
    EXPECT_FALSE(canvas.hasClip());
    EXPECT_EQ(canvas.clipRegion(), Region(Rect{0, 0, 200, 100}));
    EXPECT_TRUE(canvas.rectVisible({-10, -10, 1, 1}));
    // A rectangle overlapping the device's top-left corner counts as visible; one starting at x
    // 200 lies wholly outside.
    EXPECT_FALSE(canvas.rectVisible({200, 0, 300, 100}));

    canvas.intersectClipRect({300, 300, 400, 400}); // outside the device: nothing is visible
    EXPECT_TRUE(canvas.hasClip());
    EXPECT_FALSE(canvas.rectVisible({0, 0, 200, 100}));
    canvas.clearClip();
    EXPECT_TRUE(canvas.rectVisible({0, 0, 1, 1}));
}

TEST(FixedWidthCanvas, MeasuresBytesAndDoubleByteCharacters)
{
    FixedWidthCanvas canvas(7);
    canvas.setFont({"Arial", -13});
    struct Case {
        const char* text;
        int spacing;
        int width;
    };
    // Bytes are 7 wide and double-byte characters 14. Spacing is added once per character, so
    // "abc" at 2 gives 21 + 3 × 2 = 27, and the two double-byte characters at 3 give 28 + 2 × 3 =
    // 34.
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 0, 21},
        {"abc", 2, 27},
        {"\xD6\xD0\xCE\xC4", 0, 28},       // two double-byte characters
        {"\xD6\xD0\xCE\xC4", 3, 34},       // spacing after each character, not each byte
        {"a\xD6\xD0 ", 1, 7 + 14 + 7 + 3}, // mixed
        {"a\xD6", 0, 14},                  // a lone lead byte at the end counts as one byte
    };
    for (const Case& c : cases) {
        canvas.setCharSpacing(c.spacing);
        EXPECT_EQ(canvas.textExtent(c.text), (Size{c.width, 13})) << c.text;
    }
    // A long text at a spacing no sheet shows: the extent stops at the device limit
    // on either side instead of overflowing.
    const std::string longText(5000, 'a');
    // 5000 × (7 + 1,000,000) exceeds the device limit, so the extent is clamped, and likewise on
    // the negative side. At 10,000 the product of 50,035,000 is returned exactly.
    canvas.setCharSpacing(1'000'000);
    EXPECT_EQ(canvas.textExtent(longText).cx, kDeviceLimit);
    canvas.setCharSpacing(-1'000'000);
    EXPECT_EQ(canvas.textExtent(longText).cx, -kDeviceLimit);
    canvas.setCharSpacing(10'000);
    EXPECT_EQ(canvas.textExtent(longText).cx, 5000 * (7 + 10'000));
}

TEST(FixedWidthCanvas, TextBoundsCoverEveryLine)
{
    FixedWidthCanvas canvas(10);
    canvas.setFont({"Arial", -15});
    // CR LF and a lone LF both break lines. The widest line "abcd" gives a right of 5 + 40, and
    // three lines of 15 give a bottom of 7 + 45 = 52. The rectangle's own right and bottom do not
    // limit the result.
    EXPECT_EQ(canvas.textBounds("ab\r\nabcd\nx", {5, 7, 6, 8}), (Rect{5, 7, 45, 52}));
    // Empty text yields an empty rectangle at the given corner.
    EXPECT_EQ(canvas.textBounds("", {5, 7, 6, 8}), (Rect{5, 7, 5, 7}));
    canvas.setFont({"Arial", 20}); // a cell height measures the same
    EXPECT_EQ(canvas.textMetrics().height, 20);
}

TEST(MeasuringCanvas, FallsBackToFixedWidthsUntilOneIsInstalled)
{
    Canvas& fallback = measuringCanvas();
    // With nothing installed, the fallback measures 10 per byte.
    EXPECT_EQ(fallback.textExtent("ab").cx, 20);

    FixedWidthCanvas mine(3);
    // Installing returns the canvas that was replaced; installing nullptr brings back the
    // fallback.
    EXPECT_EQ(installMeasuringCanvas(&mine), nullptr);
    EXPECT_EQ(&measuringCanvas(), &mine);
    EXPECT_EQ(installMeasuringCanvas(nullptr), &mine);
    EXPECT_EQ(&measuringCanvas(), &fallback);
}

TEST(Color, SystemColoursResolveToTheDesktopScheme)
{
    EXPECT_EQ(resolveColor(0x80000005), clWhite);            // window background
    EXPECT_EQ(resolveColor(0x8000000F), rgb(240, 240, 240)); // button face
    EXPECT_EQ(resolveColor(0x80000008), clBlack);            // window text
    EXPECT_EQ(resolveColor(0x800000FF), clBlack);            // unknown index
    EXPECT_EQ(resolveColor(rgb(1, 2, 3)), 0x030201u);
    EXPECT_EQ(resolveColor(clNone), clNone);
}
