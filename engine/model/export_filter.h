#pragma once
// The export hook. ExportPage hands every object of a prepared page to the report's
// current export filter through the object's PassToExport: each object first, loaded
// from its printing record, and a text object then each of its lines as drawing would
// place them at scale 1, in report units. The formats that write files from these
// calls (engine/output/export) implement this interface; the report holds the one in
// use in CurrentExportFilter while its pages are exported.

#include <string_view>

namespace nq {

class TnqMemoView;
class TnqView;

class ExportFilter {
public:
    virtual ~ExportFilter() = default;

    // An object of the page being exported; its geometry is in report units on the page.
    virtual void ExportObject(TnqView& view) = 0;
    // One printed line of the text object handed over last, its text without the
    // paragraph mark, (x, y) the top left corner where drawing would put it.
    virtual void ExportTextLine(TnqMemoView& view, int x, int y, std::string_view line) = 0;
};

// The filter of the active report while it exports, else nullptr.
ExportFilter* activeExportFilter();

} // namespace nq
