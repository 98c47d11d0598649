/*
 * Collects one prepared page's objects for an export format and puts them in reading order.
 * beginCollecting resets the page and works out how its units map onto the sheet. The export hook
 * then calls ExportObject for each object and ExportTextLine for that object's printed lines, so
 * lines always attach to the most recently exported object. finishCollecting sorts the objects by
 * top, then left. TextRows regroups every line of the collected page into rows for formats that
 * lay text out row by row, and exportRgb turns stored colours into 0xRRGGBB.
 */
#include "engine/output/export/export_format.h"

#include "engine/model/enums.h"
#include "engine/model/memo_view.h"
#include "engine/prepared/prepared_page.h"
#include "engine/printer/printer_metrics.h"

#include <algorithm>
#include <cmath>

namespace nq {
namespace {

// Lines whose tops lie this close (report units, about a millimetre) share a row:
// texts of one band row aligned differently still read as one row.
constexpr int kRowTolerance = 4;

// 254 tenths of a millimetre make an inch, so 2540 tenths (254 mm) give 10 * kReportUnitsPerInch
// units, rounded to the nearest whole unit.
int unitsOfTenths(int tenths)
{
    return int(std::nearbyint(tenths / 254.0 * kReportUnitsPerInch));
}

} // namespace

// Line feeds go only between lines, never after the last one, and no Lines gives an empty string;
// the first line is found by address, so a repeated text still gets its separator.
std::string ExportedObject::Text() const
{
    std::string text;
    for (const ExportedLine& line : Lines) {
        if (&line != &Lines.front())
            text += '\n';
        text += line.Text;
    }
    return text;
}

// A new row starts when a line's top lies more than kRowTolerance below the top of the row's first
// line, not the previous line, so a row cannot creep downward: tops 100, 103, 104 and 106 give
// rows {100, 103, 104} and {106}. The pointers point into Objects and stay valid only while the
// page is unchanged.
std::vector<std::vector<const ExportedLine*>> ExportedPage::TextRows() const
{
    std::vector<const ExportedLine*> lines;
    for (const ExportedObject& object : Objects)
        for (const ExportedLine& line : object.Lines)
            lines.push_back(&line);
    std::stable_sort(lines.begin(), lines.end(), [](const ExportedLine* a, const ExportedLine* b) {
        return a->Y != b->Y ? a->Y < b->Y : a->X < b->X;
    });
    std::vector<std::vector<const ExportedLine*>> rows;
    // Read only once a row exists, so its starting value never matters.
    int rowTop = 0;
    for (const ExportedLine* line : lines) {
        if (rows.empty() || line->Y - rowTop > kRowTolerance) {
            rows.emplace_back();
            rowTop = line->Y;
        }
        rows.back().push_back(line);
    }
    // Lines of one row can come from different tops, so each row is sorted again by X alone; the
    // stable sort keeps the earlier order for equal X.
    for (auto& row : rows)
        std::stable_sort(row.begin(), row.end(),
                         [](const ExportedLine* a, const ExportedLine* b) { return a->X < b->X; });
    return rows;
}

// Must be called before the hook exports the page, since it clears the objects of the previous
// page.
void ExportFormat::beginCollecting(const TnqPreparedPage& page, int index)
{
    page_.Index = index;
    page_.Objects.clear();
    page_.SheetWidth = page.Metrics.SheetWidth;
    page_.SheetHeight = page.Metrics.SheetHeight;
    page_.ScaleX = page_.ScaleY = 1;
    page_.OffsetX = page_.OffsetY = 0;
    const TnqPrinterMetrics& m = page.Metrics;
    // A page not printed within its own margins is scaled into the printable area less the
    // margins: AreaWidth 2000, margins 100 and 100, SheetWidth 2000 give ScaleX 0.9 and OffsetX
    // 100 plus the metrics' offset.
    if (page.MarginsUsed == 0 && m.SheetWidth > 0 && m.SheetHeight > 0) {
        const TnqRect& margins = page.Margins;
        page_.ScaleX = double(m.AreaWidth - margins.Left - margins.Right) / m.SheetWidth;
        page_.ScaleY = double(m.AreaHeight - margins.Top - margins.Bottom) / m.SheetHeight;
        page_.OffsetX = margins.Left + m.OffsetX;
        page_.OffsetY = margins.Top + m.OffsetY;
    }
    // Metrics without a sheet size fall back to the paper size; the scale then stays 1 and the
    // offset 0, because the block above needs a sheet size.
    if (page_.SheetWidth <= 0 || page_.SheetHeight <= 0) {
        page_.SheetWidth = unitsOfTenths(page.PaperWidth);
        page_.SheetHeight = unitsOfTenths(page.PaperHeight);
    }
}

void ExportFormat::finishCollecting()
{
    // Stable, so objects with the same top and left keep the order the hook gave them; the lines
    // inside each object are not reordered.
    std::stable_sort(page_.Objects.begin(), page_.Objects.end(),
                     [](const ExportedObject& a, const ExportedObject& b) {
                         return a.Box.Top != b.Box.Top ? a.Box.Top < b.Box.Top
                                                       : a.Box.Left < b.Box.Left;
                     });
}

void ExportFormat::ExportObject(TnqView& view)
{
    ExportedObject object;
    // Any object type other than memo, line or picture keeps the kind Other.
    switch (view.ObjectType) {
    case otMemo:
        object.Kind = ExportedKind::Text;
        break;
    case otLine:
        object.Kind = ExportedKind::Line;
        break;
    case otPicture:
        object.Kind = ExportedKind::Picture;
        break;
    default:
        break;
    }
    object.Box = {view.Left, view.Top, view.Left + view.Width, view.Top + view.Height};
    object.FrameTyp = view.FrameTyp;
    object.FrameWidth = view.FrameWidth;
    object.FrameColor = view.FrameColor;
    object.FrameStyle = view.FrameStyle;
    object.FillColor = view.FillColor;
    object.FormatCode = view.FormatCode;
    // Half the frame width, rounded to the nearest integer with ties to even, is added to the gap:
    // GapX 2 with FrameWidth 3 gives 2 + 2 = 4.
    object.GapX = view.GapX + int(std::nearbyint(view.FrameWidth / 2));
    if (view.ObjectType == otMemo) {
        // Only a memo's ObjectType leads here, so the view is taken as a memo view; other kinds
        // keep the default font and alignment.
        const auto& memo = static_cast<const TnqMemoView&>(view);
        object.Font = memo.Font;
        object.Alignment = memo.Alignment;
    }
    page_.Objects.push_back(std::move(object));
}

void ExportFormat::ExportTextLine(TnqMemoView&, int x, int y, std::string_view line)
{
    // The lines follow the object they belong to.
    if (page_.Objects.empty())
        return;
    // The view argument is not used: the line goes to the last object pushed, with its drawing
    // position and a copy of its text.
    page_.Objects.back().Lines.push_back({x, y, std::string(line)});
}

uint32_t exportRgb(int32_t color, uint32_t fallback)
{
    // Any colour with a high byte set, as well as clNone, gives the fallback.
    if (color == clNone || (uint32_t(color) & 0xFF000000u) != 0)
        return fallback;
    const uint32_t c = uint32_t(color);
    // The low byte moves to the top, so the stored value holds red in its low byte: 0x0000FF
    // becomes 0xFF0000.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

} // namespace nq
