#pragma once
// A clipping region: a set of pixels kept as disjoint rectangles. Enough for what
// report drawing asks (intersect with a rectangle, cut a rectangle out, test whether a
// rectangle shows) without a graphics library.

#include "platform/geometry.h"

#include <vector>

namespace platform {

class Region {
public:
    Region() = default;
    explicit Region(const Rect& r);

    bool isEmpty() const { return rects_.empty(); }
    // Disjoint, non-empty rectangles in no particular order.
    const std::vector<Rect>& rects() const { return rects_; }
    Rect bounds() const;

    void unite(const Rect& r);
    void intersect(const Rect& r);
    void intersect(const Region& other);
    void subtract(const Rect& r);

    bool intersects(const Rect& r) const;
    bool contains(Point p) const;

    // Same pixels, whatever the split into rectangles.
    friend bool operator==(const Region& a, const Region& b);

private:
    std::vector<Rect> rects_;
};

} // namespace platform
