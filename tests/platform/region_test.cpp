/*
 * Checks Region, a set of pixels kept as disjoint rectangles: union, subtraction, intersection,
 * point and rectangle tests, bounds, and equality judged by the pixels covered rather than by how
 * they are split.
 */
#include "platform/region.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Summing areas gives the pixel count only because the rectangles in rects() never overlap.
long long pixelCount(const Region& r)
{
    long long n = 0;
    for (const Rect& rect : r.rects())
        n += (long long)rect.width() * rect.height();
    return n;
}

} // namespace

TEST(Region, UnionKeepsRectanglesDisjoint)
{
    Region r(Rect{0, 0, 10, 10});
    r.unite({5, 5, 15, 15});
    r.unite({0, 0, 10, 10}); // already inside: adds nothing
    // Two 10 x 10 squares share a 5 x 5 corner: 100 + 100 - 25 = 175 pixels.
    EXPECT_EQ(pixelCount(r), 100 + 100 - 25);
    EXPECT_EQ(r.bounds(), (Rect{0, 0, 15, 15}));
    EXPECT_TRUE(r.contains({14, 14}));
    EXPECT_FALSE(r.contains({14, 0}));
    EXPECT_FALSE(r.contains({15, 15})); // right and bottom edges lie outside
}

TEST(Region, SubtractLeavesAFrameAroundTheHole)
{
    Region r(Rect{0, 0, 30, 30});
    r.subtract({10, 10, 20, 20});
    EXPECT_EQ(pixelCount(r), 900 - 100);
    EXPECT_FALSE(r.intersects({12, 12, 18, 18}));
    EXPECT_TRUE(r.intersects({12, 12, 21, 18})); // reaches the frame on the right
    EXPECT_EQ(r.bounds(), (Rect{0, 0, 30, 30}));

    r.intersect(Rect{0, 0, 10, 30}); // only the left band of the frame stays
    EXPECT_EQ(r, Region(Rect{0, 0, 10, 30}));
}

TEST(Region, EqualityIgnoresHowPixelsAreSplit)
{
    Region split(Rect{0, 0, 10, 5});
    split.unite({0, 5, 10, 10});
    EXPECT_EQ(split, Region(Rect{0, 0, 10, 10}));
    EXPECT_FALSE(split == Region(Rect{0, 0, 10, 9}));
    EXPECT_FALSE(Region(Rect{0, 0, 2, 1}) == Region(Rect{5, 5, 7, 6})); // same area, elsewhere
}

TEST(Region, EmptyRectanglesAddNothing)
{
    // A rectangle of zero width, and one whose right edge lies left of its left edge, both count
    // as empty.
    Region r(Rect{5, 5, 5, 10});
    EXPECT_TRUE(r.isEmpty());
    r.unite({3, 3, 2, 8});
    EXPECT_TRUE(r.isEmpty());
    EXPECT_FALSE(r.intersects({0, 0, 100, 100}));
}
