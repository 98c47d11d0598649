/*
 * Keeps a region as disjoint rectangles. unite adds only the parts of a new rectangle not already
 * covered, cutting it against each existing rectangle with appendDifference, and subtract replaces
 * each rectangle with its pieces outside the cut. Intersections clip rectangle by rectangle, which
 * keeps the pieces disjoint because they come from disjoint rectangles. Equality compares the
 * covered area, then checks that nothing of one region lies outside the other.
 */
#include "platform/region.h"

namespace platform {

namespace {

// Appends the parts of r that lie outside cut (at most four rectangles).
void appendDifference(const Rect& r, const Rect& cut, std::vector<Rect>& out)
{
    Rect common = r.intersected(cut);
    // If r and cut do not overlap, r is kept whole.
    if (common.isEmpty()) {
        out.push_back(r);
        return;
    }
    // The top and bottom bands span r's full width, while the side bands span only the common
    // rows, so the pieces never overlap. For r (0,0,10,10) and cut (3,3,6,6), the pieces are
    // (0,0,10,3), (0,6,10,10), (0,3,3,6) and (6,3,10,6).
    if (r.top < common.top)
        out.push_back({r.left, r.top, r.right, common.top});
    if (common.bottom < r.bottom)
        out.push_back({r.left, common.bottom, r.right, r.bottom});
    if (r.left < common.left)
        out.push_back({r.left, common.top, common.left, common.bottom});
    if (common.right < r.right)
        out.push_back({common.right, common.top, r.right, common.bottom});
}

long long area(const std::vector<Rect>& rects)
{
    long long sum = 0;
    for (const Rect& r : rects)
        sum += static_cast<long long>(r.width()) * r.height();
    return sum;
}

} // namespace

Region::Region(const Rect& r)
{
    if (!r.isEmpty())
        rects_.push_back(r);
}

Rect Region::bounds() const
{
    // An empty region returns a default Rect.
    Rect b;
    for (const Rect& r : rects_)
        b = b.united(r);
    return b;
}

void Region::unite(const Rect& r)
{
    if (r.isEmpty())
        return;
    // Keep the rectangles disjoint: add only the parts of r not yet covered.
    std::vector<Rect> pieces{r};
    // The pieces are cut against each existing rectangle in turn. The loop stops early once
    // nothing is left, meaning r was already covered.
    for (const Rect& existing : rects_) {
        std::vector<Rect> rest;
        for (const Rect& p : pieces)
            appendDifference(p, existing, rest);
        pieces.swap(rest);
        if (pieces.empty())
            return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void Region::intersect(const Rect& r)
{
    std::vector<Rect> kept;
    for (const Rect& existing : rects_) {
        Rect common = existing.intersected(r);
        if (!common.isEmpty())
            kept.push_back(common);
    }
    rects_.swap(kept);
}

void Region::intersect(const Region& other)
{
    std::vector<Rect> kept;
    for (const Rect& a : rects_) {
        // Pairwise intersections of two disjoint sets are themselves disjoint, so no further
        // cutting is needed.
        for (const Rect& b : other.rects_) {
            Rect common = a.intersected(b);
            if (!common.isEmpty())
                kept.push_back(common);
        }
    }
    rects_.swap(kept);
}

void Region::subtract(const Rect& r)
{
    // An empty cut leaves the region unchanged.
    if (r.isEmpty())
        return;
    std::vector<Rect> rest;
    for (const Rect& existing : rects_)
        appendDifference(existing, r, rest);
    rects_.swap(rest);
}

bool Region::intersects(const Rect& r) const
{
    for (const Rect& existing : rects_) {
        if (existing.intersects(r))
            return true;
    }
    return false;
}

bool Region::contains(Point p) const
{
    for (const Rect& existing : rects_) {
        if (existing.contains(p))
            return true;
    }
    return false;
}

bool operator==(const Region& a, const Region& b)
{
    // Disjoint sets: equal when a lies inside b and both cover as many pixels.
    if (area(a.rects_) != area(b.rects_))
        return false;
    // A copy of a is cut by each of b's rectangles, and anything left over lies outside b.
    Region outside = a;
    for (const Rect& r : b.rects_)
        outside.subtract(r);
    return outside.isEmpty();
}

} // namespace platform
