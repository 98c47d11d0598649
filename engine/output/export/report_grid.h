#pragma once
// The grid a spreadsheet or a table lays the objects of a report in: its columns come
// from the left and right edges of the text objects of every page, so that one column
// holds the same field on every page; its rows from the tops and bottoms of each
// page's objects. Edges a few units apart are one edge.

#include "engine/output/export/export_format.h"

#include <map>
#include <vector>

namespace nq {

// One object in the grid: its first and last row (of the page) and column, inclusive.
struct GridCell {
    const ExportedObject* Object = nullptr;
    int Row = 0;
    int Column = 0;
    int LastRow = 0;
    int LastColumn = 0;
    // Further objects that fell on the same first cell, shown with it.
    std::vector<const ExportedObject*> Joined;
};

// Edges within kEdgeTolerance of the first edge of a run fall together.
class EdgeSet {
public:
    static constexpr int kEdgeTolerance = 3;

    void Add(int edge) { ++raw_[edge]; }
    bool Empty() const { return raw_.empty(); }
    // Merges close edges; call once after the last Add.
    void Settle();
    // The index of the settled edge `edge` fell into (an edge that was added).
    int IndexOf(int edge) const;
    const std::vector<int>& Edges() const { return edges_; }
    // Spaces between consecutive edges: one fewer than the edges (at least one).
    int Spans() const { return edges_.size() > 1 ? int(edges_.size()) - 1 : 1; }
    int SpanSize(int index) const;

private:
    std::map<int, int> raw_; // edge -> index once settled
    std::vector<int> edges_;
};

class ReportGrid {
public:
    // Whether the object takes a place in the grid (text objects).
    static bool Placed(const ExportedObject& object);

    // The columns: every page's objects go through Survey before Settle.
    void Survey(const ExportedPage& page);
    void Settle();
    const EdgeSet& Columns() const { return columns_; }

    // The rows of one page and its objects placed in them, in row then column order;
    // objects overlapping a placed one are joined to it or kept out of its span.
    struct PageLayout {
        EdgeSet Rows;
        std::vector<GridCell> Cells;
    };
    PageLayout Place(const ExportedPage& page) const;

private:
    EdgeSet columns_;
};

} // namespace nq
