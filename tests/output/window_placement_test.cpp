#include "engine/output/window_placement.h"

#include <climits>
#include <gtest/gtest.h>

using nq::fitToWorkArea;
using platform::Rect;

TEST(WindowPlacement, KeptPlacementsOpenInsideTheWorkArea)
{
    // A 1920 × 1080 screen with a 24-pixel panel along its top.
    const Rect area{0, 24, 1920, 1080};
    struct Case {
        int x, y, width, height;
        Rect expected;
    };
    const Case cases[] = {
        {100, 50, 640, 480, {100, 50, 740, 530}},        // inside: kept as it is
        {0, 0, 100000, 100000, {0, 24, 1920, 1080}},     // too large: the work area
        {-500, -300, 800, 600, {0, 24, 800, 624}},       // above and left of it
        {5000, 4000, 800, 600, {1120, 480, 1920, 1080}}, // beyond its far corner
        {1500, 1000, 800, 600, {1120, 480, 1920, 1080}}, // partly outside
        {10, 30, 0, -5, {0, 24, 1920, 1080}},            // no size: the work area
        {300, 100, -800, 600, {0, 100, 1920, 700}},      // one axis without size
        {INT_MIN, INT_MAX, INT_MAX, INT_MIN, {0, 24, 1920, 1080}},
        {INT_MAX, INT_MIN, 1, INT_MAX, {1919, 24, 1920, 1080}},
    };
    for (const Case& c : cases) {
        const Rect r = fitToWorkArea(c.x, c.y, c.width, c.height, area);
        EXPECT_EQ(r, c.expected) << c.x << ", " << c.y << ", " << c.width << " x " << c.height;
    }
}

TEST(WindowPlacement, WorkAreaOfASecondScreen)
{
    // A screen to the right of the first, and one whose area reaches the integer limit.
    EXPECT_EQ(fitToWorkArea(100, 100, 800, 600, {1920, 0, 3200, 1024}),
              (Rect{1920, 100, 2720, 700}));
    EXPECT_EQ(fitToWorkArea(INT_MIN, 0, INT_MAX, 10, {INT_MAX - 100, 0, INT_MAX, 50}),
              (Rect{INT_MAX - 100, 0, INT_MAX, 10}));
    EXPECT_EQ(fitToWorkArea(0, 0, 100, 100, Rect{}), Rect{});
}
