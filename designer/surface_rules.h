#pragma once
// The geometric rules of the design surface: snapping to the grid, quantising a drag,
// where a line starts, the marks of a selected object and whether a point is on one,
// the size of a new object, and where the page's panel stands in the scrolling area.

#include "designer/designer_options.h"
#include "platform/geometry.h"

#include <optional>
#include <vector>

namespace nq {

class TnqPage;
class TnqView;

// A point moved down to the grid (truncating), or as it is when not aligning.
platform::Point snapToGrid(platform::Point p, int grid, bool align);

// The step a drag makes from its press point: nothing while both movements are under one
// grid step; otherwise each reduced to a multiple of the grid step toward zero. Without
// aligning, the movement itself. The press point advances by the step.
platform::Point quantiseStep(platform::Point movement, int grid, bool align);

// Where a line drawn from `p` starts: with aligning, the nearest corner of an object of
// the page closer than one grid step, else `p` rounded to the grid.
platform::Point lineStart(platform::Point p, const TnqPage& page, int grid, bool align);

// The marks of a selected object, in this order: top-left, top-right, bottom-left,
// bottom-right, then (for a single selected object) the middles of top, bottom, left,
// right. Missing marks are absent from the list.
enum class Mark : int {
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    Top,
    Bottom,
    LeftSide,
    RightSide,
};
struct MarkAt {
    Mark mark;
    platform::Point at;
};
std::vector<MarkAt> selectionMarks(const TnqView& view, bool single);

// Whether `p` is on the mark at `h`: within t (2 hovering, 3 while resizing) left and up
// and t + 1 right and down.
bool onMark(platform::Point p, platform::Point h, int t);

// The size of a new object made by a click: width 96 (108 on the 5 mm grid), height by
// the font size of new text objects; a band spans the panel.
platform::Size defaultInsertionSize(int grid, int fontSize, bool band, int panelWidth);

// The panel of a report page: its sheet in report units (three sheets high with unlimited
// height), and where it stands in a scrolling area of that client width.
platform::Size panelSize(const TnqPage& page, bool unlimitedHeight);
int panelLeft(int clientWidth, int panelWidth, PagePosition position);

// The object under `p`, the topmost first; nullptr when none.
TnqView* objectAt(const TnqPage& page, platform::Point p);

// The rectangle of an object including its right and bottom edges.
platform::Rect objectRect(const TnqView& view);

} // namespace nq
