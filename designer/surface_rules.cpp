/*
 * Stateless geometry for the design surface: each function reads only what it is given and returns
 * a value, so the surface may call them in any order. The grid functions return their input
 * unchanged when aligning is off or the grid is not positive.
 */
#include "designer/surface_rules.h"

#include "engine/model/page.h"
#include "engine/model/view.h"
#include "engine/printer/printer_metrics.h"

#include <cmath>
#include <cstdlib>

namespace nq {

platform::Point snapToGrid(platform::Point p, int grid, bool align)
{
    if (!align || grid <= 0)
        return p;
    // Integer division truncates toward zero: with grid 8, x 13 gives 8 and x -5 gives 0.
    return {grid * (p.x / grid), grid * (p.y / grid)};
}

platform::Point quantiseStep(platform::Point movement, int grid, bool align)
{
    if (!align || grid <= 0)
        return movement;
    // With grid 8, movement (5, -3) makes no step, and (13, -3) gives (8, 0), each axis reduced on
    // its own.
    if (std::abs(movement.x) < grid && std::abs(movement.y) < grid)
        return {0, 0};
    return {movement.x / grid * grid, movement.y / grid * grid};
}

platform::Point lineStart(platform::Point p, const TnqPage& page, int grid, bool align)
{
    if (!align || grid <= 0)
        return p;
    std::optional<platform::Point> nearest;
    // The search starts at one grid step and uses a strict comparison, so a corner exactly one
    // step away is not taken. Among equally near corners, the first one found stays.
    double best = grid;
    for (const auto& object : page.Objects) {
        const TnqView& v = *object;
        const platform::Point corners[] = {{v.Left, v.Top},
                                           {v.Left + v.Width, v.Top},
                                           {v.Left, v.Top + v.Height},
                                           {v.Left + v.Width, v.Top + v.Height}};
        for (const platform::Point& c : corners) {
            const double d = std::hypot(double(c.x - p.x), double(c.y - p.y));
            if (d < best) {
                best = d;
                nearest = c;
            }
        }
    }
    if (nearest)
        return *nearest;
    // std::nearbyint rounds to nearest in the default rounding mode: with grid 8, x 13 gives
    // 1.625, then 2, then 16.
    auto round = [grid](int v) { return int(std::nearbyint(double(v) / grid)) * grid; };
    return {round(p.x), round(p.y)};
}

std::vector<MarkAt> selectionMarks(const TnqView& v, bool single)
{
    std::vector<MarkAt> marks;
    const int right = v.Left + v.Width;
    const int bottom = v.Top + v.Height;
    // An object with zero width or height, such as a line, gets only the two marks at its ends.
    const bool sized = v.Width != 0 && v.Height != 0;
    marks.push_back({Mark::TopLeft, {v.Left, v.Top}});
    if (sized) {
        marks.push_back({Mark::TopRight, {right, v.Top}});
        marks.push_back({Mark::BottomLeft, {v.Left, bottom}});
    }
    marks.push_back({Mark::BottomRight, {right, bottom}});
    if (single && sized) {
        marks.push_back({Mark::Top, {v.Left + v.Width / 2, v.Top}});
        marks.push_back({Mark::Bottom, {v.Left + v.Width / 2, bottom}});
        marks.push_back({Mark::LeftSide, {v.Left, v.Top + v.Height / 2}});
        marks.push_back({Mark::RightSide, {right, v.Top + v.Height / 2}});
    }
    return marks;
}

bool onMark(platform::Point p, platform::Point h, int t)
{
    // With t 2 and the mark at (10, 10), x and y from 8 to 13 count as on it.
    return h.x - t <= p.x && p.x <= h.x + t + 1 && h.y - t <= p.y && p.y <= h.y + t + 1;
}

platform::Size defaultInsertionSize(int grid, int fontSize, bool band, int panelWidth)
{
    int height = 18;
    if (fontSize == 12 || fontSize == 13)
        height = 20;
    else if (fontSize >= 14 && fontSize <= 16)
        height = 24;
    const int width = band ? panelWidth : (grid == 18 ? 108 : 96);
    return {width, height};
}

platform::Size panelSize(const TnqPage& page, bool unlimitedHeight)
{
    if (page.isDialog())
        return {page.Width, page.Height};
    int width = page.PrnInfo.SheetWidth;
    int height = page.PrnInfo.SheetHeight;
    if (width <= 0 || height <= 0) {
        width = paperToReportUnits(page.PaperWidth);
        height = paperToReportUnits(page.PaperHeight);
        if (page.Orientation == poLandscape && width < height)
            std::swap(width, height);
    }
    return {width, unlimitedHeight ? height * 3 : height};
}

int panelLeft(int clientWidth, int panelWidth, PagePosition position)
{
    // A panel wider than the client area stands at 10 whatever the position. Centred example:
    // client 1000 and panel 800 give 100.
    if (clientWidth < panelWidth || position == PagePosition::Left)
        return 10;
    if (position == PagePosition::Right)
        return clientWidth - panelWidth - 11;
    return (clientWidth - panelWidth) / 2;
}

platform::Rect objectRect(const TnqView& v)
{
    return {v.Left, v.Top, v.Left + v.Width + 1, v.Top + v.Height + 1};
}

TnqView* objectAt(const TnqPage& page, platform::Point p)
{
    // Walking from the end of Objects lets a later object win over one beneath it; ClipRegion's
    // right and bottom are tested as exclusive.
    for (auto it = page.Objects.rbegin(); it != page.Objects.rend(); ++it) {
        const TnqRect r = (*it)->ClipRegion(false);
        if (p.x >= r.Left && p.x < r.Right && p.y >= r.Top && p.y < r.Bottom)
            return it->get();
    }
    return nullptr;
}

} // namespace nq
