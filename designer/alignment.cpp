/*
 * Implements the designer's align tools over a selection of views on a page: alignTargets answers
 * which views a tool will touch, and applyAlignment moves or resizes them. Most tools place every
 * selected view against the first selected one, the lead. With a band selected, Left and Right
 * instead line up the objects lying inside that band. Chain and the size tools leave bands out.
 * Every move goes through mayMove and every resize through maySize, so a view they reject keeps
 * its place or size while the others still change. Results are written straight into the views'
 * fields.
 */
#include "designer/alignment.h"

#include "designer/restrictions.h"
#include "engine/model/page.h"
#include "engine/model/view.h"

#include <algorithm>
#include <climits>

namespace nq {
namespace {

bool isBand(const TnqView* v)
{
    return v->ObjectType == otBand;
}

std::vector<TnqView*> nonBands(const std::vector<TnqView*>& selection)
{
    std::vector<TnqView*> out;
    for (TnqView* v : selection) {
        if (!isBand(v))
            out.push_back(v);
    }
    return out;
}

const TnqView* firstBand(const std::vector<TnqView*>& selection)
{
    for (TnqView* v : selection) {
        if (isBand(v))
            return v;
    }
    return nullptr;
}

// The non-band objects of the page lying within the band's vertical extent.
std::vector<TnqView*> objectsInBand(const TnqPage& page, const TnqView& band)
{
    std::vector<TnqView*> out;
    for (const auto& object : page.Objects) {
        TnqView* v = object.get();
        if (!isBand(v) && v->Top >= band.Top && v->Top + v->Height <= band.Top + band.Height)
            out.push_back(v);
    }
    return out;
}

void sortBy(std::vector<TnqView*>& views, bool horizontal)
{
    // stable_sort keeps views with equal positions in their incoming order, so ties are placed in
    // selection or page order.
    std::stable_sort(views.begin(), views.end(), [horizontal](const TnqView* a, const TnqView* b) {
        return horizontal ? a->Left < b->Left : a->Top < b->Top;
    });
}

// Side by side without gaps inside a band, from the left margin rightwards or from the
// right edge leftwards, all at the top of the outermost selected object.
bool lineUpInBand(const std::vector<TnqView*>& selection, const TnqPage& page, const TnqView& band,
                  bool fromLeft)
{
    std::vector<TnqView*> row = objectsInBand(page, band);
    if (row.empty())
        return false;
    sortBy(row, true);
    std::vector<TnqView*> selectedObjects = nonBands(selection);
    // The common top comes from the leftmost selected non-band object, or the one ending furthest
    // right. When only the band is selected, it comes from the band's own row.
    const std::vector<TnqView*>& topSource = selectedObjects.empty() ? row : selectedObjects;
    const TnqView* outer = topSource.front();
    for (const TnqView* v : topSource) {
        if (fromLeft ? v->Left < outer->Left : v->Left + v->Width > outer->Left + outer->Width)
            outer = v;
    }
    const int top = outer->Top;
    if (fromLeft) {
        // Objects that may not move are skipped and do not advance x. The next movable object
        // starts where the previous movable one ended.
        int x = page.leftMargin();
        for (TnqView* v : row) {
            if (!mayMove(*v))
                continue;
            v->Left = x;
            v->Top = top;
            x += v->Width;
        }
    } else {
        // Walks right to left, so the rightmost object ends at the right edge and each one ends
        // where the next one begins.
        int x = page.rightEdge();
        for (auto it = row.rbegin(); it != row.rend(); ++it) {
            TnqView* v = *it;
            if (!mayMove(*v))
                continue;
            x -= v->Width;
            v->Left = x;
            v->Top = top;
        }
    }
    return true;
}

// Spaces views evenly by position between the first and the last, which both stay put. Integer
// division truncates: first at 0 and last at 100 over four views gives step 33, so the middle two
// go to 33 and 66. At least two views are needed, and applyAlignment passes three or more.
void spread(std::vector<TnqView*> views, bool horizontal)
{
    sortBy(views, horizontal);
    auto pos = [horizontal](TnqView* v) -> int32_t& { return horizontal ? v->Left : v->Top; };
    const int first = pos(views.front());
    const int step = (pos(views.back()) - first) / int(views.size() - 1);
    for (size_t i = 1; i + 1 < views.size(); ++i) {
        if (mayMove(*views[i]))
            pos(views[i]) = first + int(i) * step;
    }
}

void centreInWindow(const std::vector<TnqView*>& selection, bool horizontal, int extent)
{
    int low = INT_MAX;
    int high = INT_MIN;
    for (const TnqView* v : selection) {
        low = std::min(low, horizontal ? v->Left : v->Top);
        high = std::max(high, horizontal ? v->Left + v->Width : v->Top + v->Height);
    }
    const int shift = (extent - (high - low)) / 2 - low;
    for (TnqView* v : selection) {
        if (mayMove(*v))
            (horizontal ? v->Left : v->Top) += shift;
    }
}

} // namespace

// Follows the same choices as applyAlignment: the band's contents for Left or Right when a band is
// selected, the non-bands for Chain and the size tools, and the whole selection for every other
// tool.
std::vector<TnqView*> alignTargets(AlignTool tool, const std::vector<TnqView*>& selection,
                                   const TnqPage& page)
{
    if ((tool == AlignTool::Left || tool == AlignTool::Right)) {
        if (const TnqView* band = firstBand(selection))
            return objectsInBand(page, *band);
    }
    switch (tool) {
    case AlignTool::Chain:
    case AlignTool::MinWidth:
    case AlignTool::MaxWidth:
    case AlignTool::MinHeight:
    case AlignTool::MaxHeight:
        return nonBands(selection);
    default:
        return selection;
    }
}

// Returns false for an empty selection, for an empty band row, or when a tool gets too few views:
// three to spread, two to chain, one non-band to resize. Otherwise it returns true, even if
// mayMove or maySize allowed nothing to change.
bool applyAlignment(AlignTool tool, const std::vector<TnqView*>& selection, const TnqPage& page,
                    int pageWidth, int pageHeight)
{
    if (selection.empty())
        return false;
    // The lead's box is copied first because the lead is itself in the selection. That way every
    // view is placed against the lead's original box, whatever moving the lead does.
    const TnqView& lead = *selection.front();
    const int leadLeft = lead.Left;
    const int leadTop = lead.Top;
    const int leadWidth = lead.Width;
    const int leadHeight = lead.Height;
    auto moveEach = [&](auto&& place) {
        for (TnqView* v : selection) {
            if (mayMove(*v))
                place(*v);
        }
        return true;
    };
    switch (tool) {
    case AlignTool::Left:
        if (const TnqView* band = firstBand(selection))
            return lineUpInBand(selection, page, *band, true);
        return moveEach([&](TnqView& v) { v.Left = leadLeft; });
    case AlignTool::Right:
        if (const TnqView* band = firstBand(selection))
            return lineUpInBand(selection, page, *band, false);
        return moveEach([&](TnqView& v) { v.Left = leadLeft + leadWidth - v.Width; });
    case AlignTool::Top:
        return moveEach([&](TnqView& v) { v.Top = leadTop; });
    case AlignTool::Bottom:
        return moveEach([&](TnqView& v) { v.Top = leadTop + leadHeight - v.Height; });
    case AlignTool::HCentre:
        // Both halves are integer divisions. Lead at 100 with width 51 and a view of width 20
        // gives 100 + 25 − 10 = 115.
        return moveEach([&](TnqView& v) { v.Left = leadLeft + leadWidth / 2 - v.Width / 2; });
    case AlignTool::VCentre:
        return moveEach([&](TnqView& v) { v.Top = leadTop + leadHeight / 2 - v.Height / 2; });
    case AlignTool::HCentreWindow:
        centreInWindow(selection, true, pageWidth);
        return true;
    case AlignTool::VCentreWindow:
        centreInWindow(selection, false, pageHeight);
        return true;
    case AlignTool::HSpread:
    case AlignTool::VSpread:
        if (selection.size() < 3)
            return false;
        spread(selection, tool == AlignTool::HSpread);
        return true;
    // Sorted left to right, each view after the first is placed at the previous view's right end.
    // A view that may not move stays where it is, and the next view chains on from wherever that
    // one is.
    case AlignTool::Chain: {
        std::vector<TnqView*> chain = nonBands(selection);
        if (chain.size() < 2)
            return false;
        sortBy(chain, true);
        for (size_t i = 1; i < chain.size(); ++i) {
            if (mayMove(*chain[i]))
                chain[i]->Left = chain[i - 1]->Left + chain[i - 1]->Width;
        }
        return true;
    }
    case AlignTool::MinWidth:
    case AlignTool::MaxWidth:
    case AlignTool::MinHeight:
    // Finds the smallest or largest width or height among the non-band objects, then gives that
    // size to each object maySize allows. Bands are never resized.
    case AlignTool::MaxHeight: {
        std::vector<TnqView*> objects = nonBands(selection);
        if (objects.empty())
            return false;
        const bool width = tool == AlignTool::MinWidth || tool == AlignTool::MaxWidth;
        const bool smallest = tool == AlignTool::MinWidth || tool == AlignTool::MinHeight;
        auto size = [width](TnqView* v) -> int32_t& { return width ? v->Width : v->Height; };
        int target = size(objects.front());
        for (TnqView* v : objects)
            target = smallest ? std::min(target, size(v)) : std::max(target, size(v));
        for (TnqView* v : objects) {
            if (maySize(*v))
                size(v) = target;
        }
        return true;
    }
    }
    // Reached only for a tool value that the switch does not handle.
    return false;
}

} // namespace nq
