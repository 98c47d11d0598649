/*
 * Writes the report as an .xlsx workbook through libxlsxwriter, whose functions are looked up at
 * run time on first use. Calls run BeginDocument, SurveyPage for every page, WritePage for every
 * page, Finish and Commit. Surveys feed the shared ReportGrid's columns and the set of left edges
 * of grouped amounts. The first WritePage settles the columns, and each page is then placed on the
 * grid and written row by row, onto one streamed sheet with page breaks or onto a sheet of its own
 * held in memory. Cell formats are cached by their attributes, and the workbook is written to a
 * staged file that Commit publishes and Abort removes.
 */
#include "engine/output/export/xlsx_export.h"

#include "engine/core/errors.h"
#include "engine/model/enums.h"
#include "engine/output/export/cell_value.h"
#include "engine/output/export/report_grid.h"
#include "engine/printer/printer_metrics.h"
#include "platform/gbk_codec.h"
#include "platform/staged_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <set>
#include <string>
#include <vector>
#include <xlsxwriter.h>

namespace nq {
namespace {

// libxlsxwriter is opened when the first spreadsheet begins: it brings a crypto library
// of its own, which every program that prints or exports anything else would otherwise
// load and hold for nothing.
#define NQ_XLSXWRITER_FUNCTIONS(F)                                                                 \
    F(format_set_align)                                                                            \
    F(format_set_bg_color)                                                                         \
    F(format_set_bold)                                                                             \
    F(format_set_bottom)                                                                           \
    F(format_set_bottom_color)                                                                     \
    F(format_set_font_color)                                                                       \
    F(format_set_font_name)                                                                        \
    F(format_set_font_size)                                                                        \
    F(format_set_italic)                                                                           \
    F(format_set_left)                                                                             \
    F(format_set_left_color)                                                                       \
    F(format_set_num_format)                                                                       \
    F(format_set_pattern)                                                                          \
    F(format_set_right)                                                                            \
    F(format_set_right_color)                                                                      \
    F(format_set_rotation)                                                                         \
    F(format_set_text_wrap)                                                                        \
    F(format_set_top)                                                                              \
    F(format_set_top_color)                                                                        \
    F(format_set_underline)                                                                        \
    F(lxw_strerror)                                                                                \
    F(lxw_workbook_free)                                                                           \
    F(workbook_add_format)                                                                         \
    F(workbook_add_worksheet)                                                                      \
    F(workbook_close)                                                                              \
    F(workbook_new_opt)                                                                            \
    F(workbook_set_properties)                                                                     \
    F(worksheet_merge_range)                                                                       \
    F(worksheet_set_column_pixels)                                                                 \
    F(worksheet_set_h_pagebreaks)                                                                  \
    F(worksheet_set_landscape)                                                                     \
    F(worksheet_set_row_pixels)                                                                    \
    F(worksheet_write_blank)                                                                       \
    F(worksheet_write_number)                                                                      \
    F(worksheet_write_string)

// There is one member per listed function, typed from the library header's own declaration, so
// calls through it are type-checked as direct calls would be.
struct XlsxWriter {
#define NQ_XLSXWRITER_POINTER(name) decltype(&::name) name = nullptr;
    NQ_XLSXWRITER_FUNCTIONS(NQ_XLSXWRITER_POINTER)
#undef NQ_XLSXWRITER_POINTER
    std::string failure; // why the library could not be opened; empty when it was
};

XlsxWriter openXlsxWriter()
{
    XlsxWriter library;
    // RTLD_NOW makes unresolved references fail here rather than at a later call. RTLD_LOCAL keeps
    // the library's symbols from resolving those of libraries loaded afterwards.
    void* handle = dlopen(NQ_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        // dlerror may give no message, and then the library's name stands as the reason.
        library.failure = why ? why : NQ_XLSXWRITER_SONAME;
        return library;
    }
// Every function is looked up even after one is missing. failure keeps the name of the first
// missing one, and any failure makes the whole library unusable.
#define NQ_XLSXWRITER_RESOLVE(name)                                                                \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                      \
    if (!library.name && library.failure.empty())                                                  \
        library.failure = NQ_XLSXWRITER_SONAME " has no " #name;
    NQ_XLSXWRITER_FUNCTIONS(NQ_XLSXWRITER_RESOLVE)
#undef NQ_XLSXWRITER_RESOLVE
    return library; // stays open: workbooks may be written until the program ends
}

// The library's functions, opened on the first call; throws when it cannot be opened.
const XlsxWriter& xlsxWriter()
{
    // This is initialised once, so a failure to open is remembered and every later call throws the
    // same error without trying again.
    static const XlsxWriter library = openXlsxWriter();
    if (!library.failure.empty())
        throw Error("The spreadsheet writer could not be loaded: " + library.failure);
    return library;
}

// The sheet's own limits.
constexpr lxw_row_t kMaxRows = 1048576;
constexpr lxw_col_t kMaxColumns = 16384;
// closeSheet caps the page-break list at this count.
constexpr size_t kMaxPageBreaks = 1023;

// Report units to screen pixels, the unit the sheet's row heights and column widths
// are given in.
double pixels(int units)
{
    // At 96 pixels per inch, one inch of report units becomes 96 pixels.
    return units * 96.0 / kReportUnitsPerInch;
}

uint8_t borderStyle(const ExportedObject& object)
{
    // Widths of 2.5 and over count as thick, and 1.5 and over as medium; e.g. a dashed frame of
    // width 2 gives medium dashed. Dotted and double borders keep one style whatever the width.
    const bool wide = object.FrameWidth >= 2.5f;
    const bool medium = object.FrameWidth >= 1.5f;
    switch (object.FrameStyle) {
    case psDash:
        return medium ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_DASHED;
    case psDot:
        return LXW_BORDER_DOTTED;
    case psDashDot:
        return medium ? LXW_BORDER_MEDIUM_DASH_DOT : LXW_BORDER_DASH_DOT;
    case psDashDotDot:
        return medium ? LXW_BORDER_MEDIUM_DASH_DOT_DOT : LXW_BORDER_DASH_DOT_DOT;
    case psDouble:
        return LXW_BORDER_DOUBLE;
    default:
        return wide ? LXW_BORDER_THICK : medium ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
    }
}

// What a cell holds: a number or date with its display format, or text.
struct CellValue {
    enum Kind { Blank, Text, Number } kind = Blank;
    double number = 0;
    std::string text;   // UTF-8
    std::string format; // UTF-8 display format of a number
};

// `grouped`: the column shows thousands separators elsewhere, so its smaller numbers
// take the same format.
CellValue valueOf(const GridCell& cell, bool grouped)
{
    // Joined objects' texts follow the cell's own, with a space between non-empty ones.
    std::string gbk = cell.Object->Text();
    for (const ExportedObject* joined : cell.Joined) {
        const std::string more = joined->Text();
        if (!more.empty())
            gbk += (gbk.empty() ? "" : " ") + more;
    }
    CellValue value;
    if (gbk.empty())
        return value;
    // Only single-line text is tried as a number or date; a multi-line text always stays text.
    if (gbk.find('\n') == std::string::npos) {
        if (auto number = readDisplayedNumber(gbk)) {
            value.kind = CellValue::Number;
            value.number = number->Value;
            // E.g. in a column whose amounts show 1,234.00, a 12.00 takes the same grouped format;
            // a percentage keeps its own format.
            if (grouped && !number->Percent)
                number->Thousands = true;
            value.format = number->SpreadsheetFormat();
            return value;
        }
        if (const auto date = readDisplayedDate(gbk)) {
            value.kind = CellValue::Number;
            // A date becomes its serial number with a date display format, so the sheet holds it
            // as a date rather than text.
            value.number = date->Serial;
            value.format = date->SpreadsheetFormat;
            return value;
        }
    }
    value.kind = CellValue::Text;
    value.text = platform::gbkToUtf8(gbk);
    return value;
}

} // namespace

struct XlsxExport::Private {
    std::string path;
    bool sheetPerPage = false;
    std::unique_ptr<platform::StagedFile> file;
    lxw_workbook* workbook = nullptr;
    // The rows of one sheet for the whole report are streamed: the library writes each
    // to the sheet's temporary file as the next begins. A sheet per page is held in
    // memory instead: a streamed sheet keeps its temporary file open until the workbook
    // is closed (thousands of pages ran out of open files) and a row buffer of every
    // column (about 130 KB a sheet, more than the cells of a page take).
    bool constantMemory = true;
    lxw_worksheet* sheet = nullptr;
    ReportGrid grid;
    bool settled = false;
    bool finished = false;
    // The sheet row where the current page's first row goes; it restarts at 0 on each new sheet.
    lxw_row_t rowBase = 0;
    int sheets = 0;
    // The sheet rows where the second and later pages begin on a shared sheet.
    std::vector<lxw_row_t> breaks;
    // The workbook's formats by attribute key, so objects that look alike share one. They belong
    // to the workbook and are dropped with it.
    std::map<std::string, lxw_format*> formats;
    // The left edges of objects that printed a number with thousands separators: the
    // amounts of a column, which all take the separators.
    std::set<int> groupedLefts;

    std::string gbkPath() const { return platform::utf8ToGbk(path); }

    // Any library error becomes an Error naming the file in GBK, with the library's message.
    void check(lxw_error error) const
    {
        if (error != LXW_NO_ERROR)
            throw Error("\"" + gbkPath() + "\": " + xlsxWriter().lxw_strerror(error));
    }

    void newSheet(const ExportedPage& page)
    {
        // Page breaks gathered for the previous sheet are set before a new sheet starts.
        closeSheet();
        ++sheets;
        // A sheet per page is named by its 1-based page number, e.g. the third page's sheet is
        // "3".
        const std::string name = sheetPerPage ? std::to_string(page.Index + 1) : "Sheet1";
        sheet = xlsxWriter().workbook_add_worksheet(workbook, name.c_str());
        if (!sheet)
            throw Error("\"" + gbkPath() + "\": no sheet could be added");
        rowBase = 0;
        const EdgeSet& columns = grid.Columns();
        if (!columns.Empty()) {
            // Every sheet gets the same column widths, one per span between settled column edges;
            // an empty grid leaves the default widths.
            if (columns.Spans() > int(kMaxColumns))
                throw Error("\"" + gbkPath() + "\": the report has more columns than a sheet");
            for (int c = 0; c < columns.Spans(); ++c)
                check(xlsxWriter().worksheet_set_column_pixels(
                    sheet, lxw_col_t(c), lxw_col_t(c),
                    uint32_t(std::lround(pixels(columns.SpanSize(c)))), nullptr));
        }
        // A page wider than it is tall prints landscape.
        if (page.SheetWidth > page.SheetHeight)
            xlsxWriter().worksheet_set_landscape(sheet);
    }

    void closeSheet()
    {
        // A sheet per page never records breaks, and a shared sheet holding one page has none, so
        // nothing is set then.
        if (!sheet || breaks.empty())
            return;
        // The sheet keeps at most this many breaks; later pages run on without one.
        std::vector<lxw_row_t> list(breaks.begin(),
                                    breaks.begin() + std::min(breaks.size(), kMaxPageBreaks));
        // A 0 entry ends the list the library reads.
        list.push_back(0);
        check(xlsxWriter().worksheet_set_h_pagebreaks(sheet, list.data()));
        breaks.clear();
    }

    lxw_format* formatOf(const ExportedObject& object, const CellValue& value)
    {
        const TnqFont& font = object.Font;
        const uint32_t rotated = object.Alignment & nqtaVertical;
        const bool wrap =
            value.kind == CellValue::Text && value.text.find('\n') != std::string::npos;
        char key[512];
        // The key joins every attribute the format below reads, so objects with equal keys share
        // one format.
        std::snprintf(key, sizeof key, "%s|%d|%d|%x|%u|%d|%x|%g|%x|%u|%x|%s", font.Name.c_str(),
                      int(font.Size), int(font.Style), unsigned(exportRgb(font.Color, 0)),
                      unsigned(object.Alignment), int(wrap), unsigned(object.FrameTyp),
                      double(object.FrameWidth), unsigned(exportRgb(object.FrameColor, 0)),
                      unsigned(object.FrameStyle), unsigned(exportRgb(object.FillColor, 0x1000000)),
                      value.format.c_str());
        // A new key inserts a null entry, which the code below fills once.
        lxw_format*& format = formats[key];
        if (format)
            return format;
        format = xlsxWriter().workbook_add_format(workbook);
        const std::string fontName = platform::gbkToUtf8(font.Name);
        xlsxWriter().format_set_font_name(format, fontName.c_str());
        // A font without a positive size falls back to 10 points.
        xlsxWriter().format_set_font_size(format, font.Size > 0 ? font.Size : 10);
        if (font.Style & fsBold)
            xlsxWriter().format_set_bold(format);
        if (font.Style & fsItalic)
            xlsxWriter().format_set_italic(format);
        if (font.Style & fsUnderline)
            xlsxWriter().format_set_underline(format, LXW_UNDERLINE_SINGLE);
        xlsxWriter().format_set_font_color(format, exportRgb(font.Color, 0));
        switch (object.Alignment & nqtaHorizontalMask) {
        case nqtaRight:
            xlsxWriter().format_set_align(format, LXW_ALIGN_RIGHT);
            break;
        case nqtaCenter:
            xlsxWriter().format_set_align(format, LXW_ALIGN_CENTER);
            break;
        case nqtaJustify:
            xlsxWriter().format_set_align(format, LXW_ALIGN_JUSTIFY);
            break;
        default:
            xlsxWriter().format_set_align(format, LXW_ALIGN_LEFT);
            break;
        }
        const uint32_t vertical = object.Alignment & nqtaVerticalMask;
        // Middle wins over down when both bits are set; with neither, the text sits at the top.
        xlsxWriter().format_set_align(format, vertical & nqtaMiddle ? LXW_ALIGN_VERTICAL_CENTER
                                              : vertical & nqtaDown ? LXW_ALIGN_VERTICAL_BOTTOM
                                                                    : LXW_ALIGN_VERTICAL_TOP);
        // The vertical-text flag turns the text by 90 degrees.
        if (rotated)
            xlsxWriter().format_set_rotation(format, 90);
        // Wrapping is set only for text with a line break, so the sheet shows each line.
        if (wrap)
            xlsxWriter().format_set_text_wrap(format);
        if (!value.format.empty())
            xlsxWriter().format_set_num_format(format, value.format.c_str());
        // A frame needs both a side flag and a positive width; each flagged side takes the same
        // style and colour.
        if (object.FrameTyp != nqftNone && object.FrameWidth > 0) {
            const uint8_t style = borderStyle(object);
            const lxw_color_t color = exportRgb(object.FrameColor, 0);
            if (object.FrameTyp & nqftLeft) {
                xlsxWriter().format_set_left(format, style);
                xlsxWriter().format_set_left_color(format, color);
            }
            if (object.FrameTyp & nqftRight) {
                xlsxWriter().format_set_right(format, style);
                xlsxWriter().format_set_right_color(format, color);
            }
            if (object.FrameTyp & nqftTop) {
                xlsxWriter().format_set_top(format, style);
                xlsxWriter().format_set_top_color(format, color);
            }
            if (object.FrameTyp & nqftBottom) {
                xlsxWriter().format_set_bottom(format, style);
                xlsxWriter().format_set_bottom_color(format, color);
            }
        }
        const uint32_t fill = exportRgb(object.FillColor, 0x1000000);
        // 0x1000000 lies outside 24-bit RGB and is the fallback passed to exportRgb, so only a
        // real fill colour sets a solid pattern.
        if (fill != 0x1000000) {
            xlsxWriter().format_set_pattern(format, LXW_PATTERN_SOLID);
            xlsxWriter().format_set_bg_color(format, fill);
        }
        return format;
    }

    void writeValue(lxw_row_t row, lxw_col_t column, const CellValue& value, lxw_format* format)
    {
        switch (value.kind) {
        case CellValue::Number:
            check(xlsxWriter().worksheet_write_number(sheet, row, column, value.number, format));
            break;
        case CellValue::Text:
            check(xlsxWriter().worksheet_write_string(sheet, row, column, value.text.c_str(),
                                                      format));
            break;
        case CellValue::Blank:
            check(xlsxWriter().worksheet_write_blank(sheet, row, column, format));
            break;
        }
    }

    void writePage(const ExportedPage& page)
    {
        // The first page, and every page when each has its own sheet, opens a sheet. Later pages
        // on the shared sheet record their first row as a page break; e.g. pages of 40 and 35 rows
        // followed by a third put breaks at rows 40 and 75.
        if (!sheet || sheetPerPage)
            newSheet(page);
        else
            breaks.push_back(rowBase);
        const ReportGrid::PageLayout layout = grid.Place(page);
        // A page without text objects has no row edges and takes no rows.
        const int rows = layout.Rows.Empty() ? 0 : layout.Rows.Spans();
        // This is checked before any row is written, so a page that would pass the sheet's last
        // row fails whole.
        if (rowBase + lxw_row_t(rows) > kMaxRows)
            throw Error("\"" + gbkPath() + "\": the report has more rows than a sheet");

        struct Open {
            const GridCell* cell;
            lxw_format* format;
            CellValue value;
        };
        std::vector<Open> open; // cells spanning rows below their first
        size_t next = 0;
        for (int r = 0; r < rows; ++r) {
            const lxw_row_t row = rowBase + lxw_row_t(r);
            // Each row is at least 1 pixel high, even where a span rounds to 0.
            check(xlsxWriter().worksheet_set_row_pixels(
                sheet, row, uint32_t(std::max(1L, std::lround(pixels(layout.Rows.SpanSize(r))))),
                nullptr));
            // Rows are written in order and each once: the sheet keeps only the current
            // row, so a merge over several rows is declared on its last row, after the
            // first cell has its value.
            for (; next < layout.Cells.size() && layout.Cells[next].Row == r; ++next) {
                const GridCell& cell = layout.Cells[next];
                // The grouped format is chosen by the object's exact left edge, as SurveyPage
                // recorded it, not by its settled column.
                const CellValue value =
                    valueOf(cell, groupedLefts.count(cell.Object->Box.Left) != 0);
                lxw_format* format = formatOf(*cell.Object, value);
                const lxw_col_t first = lxw_col_t(cell.Column);
                const lxw_col_t last = lxw_col_t(cell.LastColumn);
                // A cell on one row is merged before its value is written: the merge leaves its
                // first cell empty, and writing the value then fills it.
                if (cell.LastRow == cell.Row && last > first)
                    check(xlsxWriter().worksheet_merge_range(sheet, row, first, row, last, "",
                                                             format));
                writeValue(row, first, value, format);
                // A cell spanning rows writes its value and blanks on its first row and waits in
                // open for its last. E.g. for rows 2 to 4 over columns 1 and 2, row 2 writes the
                // value at column 1 and a blank at 2. Row 3 writes blanks at both, and row 4
                // writes blanks and then merges rows 2 to 4.
                if (cell.LastRow > cell.Row) {
                    for (lxw_col_t c = first + 1; c <= last; ++c)
                        check(xlsxWriter().worksheet_write_blank(sheet, row, c, format));
                    open.push_back({&cell, format, value});
                }
            }
            for (auto it = open.begin(); it != open.end();) {
                const GridCell& cell = *it->cell;
                // Cells opened on this row already had their first row written above.
                if (cell.Row >= r) {
                    ++it;
                    continue;
                }
                for (int c = cell.Column; c <= cell.LastColumn; ++c)
                    check(xlsxWriter().worksheet_write_blank(sheet, row, lxw_col_t(c), it->format));
                if (cell.LastRow == r) {
                    check(xlsxWriter().worksheet_merge_range(
                        sheet, rowBase + lxw_row_t(cell.Row), lxw_col_t(cell.Column), row,
                        lxw_col_t(cell.LastColumn), "", it->format));
                    // A sheet held in memory takes the merge's empty first cell over the
                    // value; a streamed one has already written that row.
                    if (!constantMemory)
                        writeValue(rowBase + lxw_row_t(cell.Row), lxw_col_t(cell.Column), it->value,
                                   it->format);
                    // erase returns the next entry, so the loop goes on without skipping one.
                    it = open.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // The next page on a shared sheet starts below this one.
        rowBase += lxw_row_t(rows);
    }
};

XlsxExport::XlsxExport(std::string path, bool sheetPerPage) : d(std::make_unique<Private>())
{
    d->path = std::move(path);
    d->sheetPerPage = sheetPerPage;
}

XlsxExport::~XlsxExport()
{
    // Destruction without Commit frees an unclosed workbook and removes the staged file.
    Abort();
}

void XlsxExport::BeginDocument(const std::string& title)
{
    // Any document still open is dropped first.
    Abort();
    xlsxWriter(); // a missing library fails the export before any file is made
    d->file = std::make_unique<platform::StagedFile>(d->path);
    // Rows are streamed only when all pages share one sheet; see constantMemory.
    d->constantMemory = !d->sheetPerPage;
    lxw_workbook_options options{};
    options.constant_memory = d->constantMemory ? LXW_TRUE : LXW_FALSE;
    // The library writes to the staged file's temporary path; the real path is used only on
    // Commit.
    d->workbook = xlsxWriter().workbook_new_opt(d->file->temporaryPath().c_str(), &options);
    if (!d->workbook)
        throw Error("\"" + d->gbkPath() + "\": the workbook could not be created");
    lxw_doc_properties properties{};
    std::string utf8Title = platform::gbkToUtf8(title);
    // properties points into utf8Title, which stays alive through the call below.
    properties.title = utf8Title.data();
    d->check(xlsxWriter().workbook_set_properties(d->workbook, &properties));
    // State from any earlier document is reset, so the same object can export again.
    d->grid = {};
    d->settled = false;
    d->sheet = nullptr;
    d->sheets = 0;
    d->rowBase = 0;
    d->breaks.clear();
    d->formats.clear();
    d->groupedLefts.clear();
}

void XlsxExport::SurveyPage(const ExportedPage& page)
{
    d->grid.Survey(page);
    for (const ExportedObject& object : page.Objects) {
        // Only single-line text objects are tested for thousands separators.
        if (!ReportGrid::Placed(object) || object.Lines.size() != 1)
            continue;
        const auto number = readDisplayedNumber(object.Lines.front().Text);
        // Left edges are kept exactly, without the column tolerance, and valueOf matches them the
        // same way.
        if (number && number->Thousands)
            d->groupedLefts.insert(object.Box.Left);
    }
}

void XlsxExport::WritePage(const ExportedPage& page)
{
    if (!d->workbook)
        throw Error("No document is open in \"" + d->gbkPath() + "\"");
    // Columns settle on the first WritePage, so every SurveyPage must come before it.
    if (!d->settled) {
        d->grid.Settle();
        d->settled = true;
    }
    d->writePage(page);
}

void XlsxExport::Finish()
{
    if (!d->workbook)
        throw Error("No document is open in \"" + d->gbkPath() + "\"");
    // A report with no pages written still gets one sheet, opened for a default page.
    if (!d->sheet)
        d->newSheet({});
    d->closeSheet();
    // The workbook is detached before closing, because closing frees it whatever the result. Abort
    // then cannot free it a second time, and the formats it owns are dropped too.
    lxw_workbook* workbook = d->workbook;
    d->workbook = nullptr;
    d->sheet = nullptr;
    d->formats.clear();
    // Closing writes the file and frees the workbook whatever the outcome.
    d->check(xlsxWriter().workbook_close(workbook));
    // A failed close throws before this line, so Commit refuses a workbook that was not written.
    d->finished = true;
}

void XlsxExport::Commit()
{
    if (!d->finished || !d->file)
        throw Error("\"" + d->gbkPath() + "\" is not complete");
    d->file->commit();
    d->file.reset();
    d->finished = false;
}

void XlsxExport::Abort()
{
    // An unclosed workbook is freed without being written; Finish has already detached a closed
    // one.
    if (d->workbook)
        xlsxWriter().lxw_workbook_free(d->workbook);
    d->workbook = nullptr;
    d->sheet = nullptr;
    d->formats.clear();
    d->file.reset(); // removes the temporary
    d->finished = false;
}

} // namespace nq
