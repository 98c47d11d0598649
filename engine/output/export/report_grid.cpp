/*
 * Builds the table grid from object edges. EdgeSet gathers raw edges, merges those within
 * tolerance when settled, and maps any edge to a settled index. ReportGrid collects column edges
 * from the text objects of every surveyed page. For each page it settles row edges and gives each
 * text object a rectangle of cells, resolving overlaps. Survey of all pages and then Settle must
 * come before Place, which reads the settled columns.
 */
#include "engine/output/export/report_grid.h"

#include <algorithm>
#include <utility>

namespace nq {

void EdgeSet::Settle()
{
    edges_.clear();
    // raw_ is a std::map, so this walks the edges in ascending order and each run starts at its
    // smallest edge. E.g. edges 10, 12, 13 and 15 settle to 10 and 15: 13 is 3 from 10, but 15 is
    // 5 away. That gives them indices 0, 0, 0 and 1. The counts from Add are overwritten by these
    // indices.
    for (auto& [edge, index] : raw_) {
        if (edges_.empty() || edge - edges_.back() > kEdgeTolerance)
            edges_.push_back(edge);
        index = int(edges_.size()) - 1;
    }
}

int EdgeSet::IndexOf(int edge) const
{
    const auto found = raw_.find(edge);
    if (found != raw_.end())
        return found->second;
    // Not surveyed: the last settled edge at or before it.
    const auto after = std::upper_bound(edges_.begin(), edges_.end(), edge);
    // With settled edges 10 and 15, an unsurveyed 14 gives index 0 and 20 gives 1. An edge before
    // the first settled one also gives 0.
    return after == edges_.begin() ? 0 : int(after - edges_.begin()) - 1;
}

int EdgeSet::SpanSize(int index) const
{
    // The last edge, or an index outside the edges, has no following edge and so spans 0.
    if (index < 0 || index + 1 >= int(edges_.size()))
        return 0;
    return edges_[size_t(index) + 1] - edges_[size_t(index)];
}

bool ReportGrid::Placed(const ExportedObject& object)
{
    return object.Kind == ExportedKind::Text;
}

void ReportGrid::Survey(const ExportedPage& page)
{
    for (const ExportedObject& object : page.Objects) {
        if (!Placed(object))
            continue;
        columns_.Add(object.Box.Left);
        // A zero-width or inverted box still gets a right edge one unit past its left, though the
        // tolerance may merge the two.
        columns_.Add(std::max(object.Box.Right, object.Box.Left + 1));
    }
}

void ReportGrid::Settle()
{
    columns_.Settle();
}

ReportGrid::PageLayout ReportGrid::Place(const ExportedPage& page) const
{
    PageLayout layout;
    for (const ExportedObject& object : page.Objects) {
        if (!Placed(object))
            continue;
        layout.Rows.Add(object.Box.Top);
        layout.Rows.Add(std::max(object.Box.Bottom, object.Box.Top + 1));
    }
    // Rows belong to one page, so unlike the columns they settle here, from this page's objects
    // alone.
    layout.Rows.Settle();

    // Which placed object holds each cell; an object whose first cell is held shows
    // with that object.
    std::map<std::pair<int, int>, size_t> owner;
    for (const ExportedObject& object : page.Objects) {
        if (!Placed(object))
            continue;
        GridCell cell;
        cell.Object = &object;
        cell.Row = layout.Rows.IndexOf(object.Box.Top);
        // The bottom edge opens the row below the object, hence the minus one. E.g. a top at row 0
        // and a bottom at settled edge 2 spans rows 0 and 1. Merged edges can put this before Row,
        // so it is kept at least Row.
        cell.LastRow = std::max(cell.Row, layout.Rows.IndexOf(object.Box.Bottom) - 1);
        cell.Column = columns_.IndexOf(object.Box.Left);
        cell.LastColumn = std::max(cell.Column, columns_.IndexOf(object.Box.Right) - 1);
        // owner maps cells to positions in Cells. Those positions stay valid because sorting waits
        // until every object is placed.
        if (const auto held = owner.find({cell.Row, cell.Column}); held != owner.end()) {
            layout.Cells[held->second].Joined.push_back(&object);
            continue;
        }
        // A span reaching into held cells shrinks to what is free on its first row.
        bool free = true;
        for (int r = cell.Row; r <= cell.LastRow && free; ++r)
            for (int c = cell.Column; c <= cell.LastColumn && free; ++c)
                free = !owner.count({r, c});
        // E.g. an object over columns 2 to 5, whose first row has column 4 held, keeps only
        // columns 2 and 3 of that row.
        if (!free) {
            cell.LastRow = cell.Row;
            int c = cell.Column + 1;
            while (c <= cell.LastColumn && !owner.count({cell.Row, c}))
                ++c;
            cell.LastColumn = c - 1;
        }
        for (int r = cell.Row; r <= cell.LastRow; ++r)
            for (int c = cell.Column; c <= cell.LastColumn; ++c)
                owner[{r, c}] = layout.Cells.size();
        layout.Cells.push_back(std::move(cell));
    }
    // Cells are placed in page order. This sort gives the row-then-column order that a writer
    // walks row by row.
    std::stable_sort(layout.Cells.begin(), layout.Cells.end(),
                     [](const GridCell& a, const GridCell& b) {
                         return a.Row != b.Row ? a.Row < b.Row : a.Column < b.Column;
                     });
    return layout;
}

} // namespace nq
