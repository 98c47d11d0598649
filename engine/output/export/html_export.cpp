/*
 * Writes a report as one HTML file through a staged file, in one of two layouts. In the page
 * layout each page becomes a fixed-size div whose fills, frames, lines and printed text lines are
 * absolutely placed divs, positioned on the sheet by the page's scale and offset. In the table
 * layout every page is first surveyed into one shared ReportGrid; the first written page settles
 * the grid and writes its column widths, and each page becomes table rows whose cells span the
 * grid columns and rows their objects cover, pages parted by a break row. BeginDocument must come
 * first and Finish writes the closing tags; only Commit puts the file in place, while Abort or
 * destruction drops it.
 */
#include "engine/output/export/html_export.h"

#include "engine/core/errors.h"
#include "engine/model/enums.h"
#include "engine/printer/printer_metrics.h"
#include "platform/gbk_codec.h"
#include "platform/staged_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace nq {
namespace {

// CSS pixels are 1/96 inch.
std::string px(double units)
{
    // 32 characters hold any "%.1fpx" of a report-sized value; an inch of report units gives
    // "96.0px".
    char text[32];
    std::snprintf(text, sizeof text, "%.1fpx", units * 96.0 / kReportUnitsPerInch);
    return text;
}

std::string hexColor(uint32_t rgb)
{
    // Only the low 24 bits are printed, as six lower-case digits: 0xFF8000 gives "#ff8000", which
    // with '#' and the terminator fills the 8 bytes.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", unsigned(rgb & 0xFFFFFF));
    return text;
}

std::string fontStyle(const ExportedObject& object)
{
    const TnqFont& font = object.Font;
    // The report draws a font of n points n * 96 / 72 report units high.
    std::string style = "font-family:" + cssFontFamily(font.Name) +
                        ";font-size:" + px((font.Size > 0 ? font.Size : 10) * 96.0 / 72);
    if (font.Style & fsBold)
        style += ";font-weight:bold";
    if (font.Style & fsItalic)
        style += ";font-style:italic";
    if (font.Style & fsUnderline)
        style += ";text-decoration:underline";
    // Black and colours exportRgb cannot map both come out as 0, so neither adds a colour rule and
    // the text keeps the page's default colour.
    const uint32_t color = exportRgb(font.Color, 0);
    if (color != 0)
        style += ";color:" + hexColor(color);
    return style;
}

// How thick a frame line is drawn: a double one is three lines of the frame's width,
// the middle one in the fill's colour, which CSS draws as one "double" border.
double frameLineWidth(const ExportedObject& object)
{
    // A double frame rounds its width first and triples it so CSS has room for two lines and the
    // gap: 1.4 gives 3, 2.6 gives 9; any other style keeps at least 1 without rounding.
    if (object.FrameStyle == psDouble)
        return 3 * std::max(1.0f, std::nearbyint(object.FrameWidth));
    return std::max(1.0f, object.FrameWidth);
}

std::string borderStyle(const ExportedObject& object)
{
    // No frame sides or no width means no border; otherwise each framed side adds one declaration
    // starting with ';', so the result appends to another style.
    if (object.FrameTyp == nqftNone || object.FrameWidth <= 0)
        return {};
    // CSS has no dash-dot lines, so dash-dot is drawn dashed and dash-dot-dot dotted.
    const char* line = object.FrameStyle == psDash         ? "dashed"
                       : object.FrameStyle == psDot        ? "dotted"
                       : object.FrameStyle == psDouble     ? "double"
                       : object.FrameStyle == psDashDot    ? "dashed"
                       : object.FrameStyle == psDashDotDot ? "dotted"
                                                           : "solid";
    const std::string border = ":" + px(frameLineWidth(object)) + " " + line + " " +
                               hexColor(exportRgb(object.FrameColor, 0));
    std::string style;
    if (object.FrameTyp & nqftLeft)
        style += ";border-left" + border;
    if (object.FrameTyp & nqftRight)
        style += ";border-right" + border;
    if (object.FrameTyp & nqftTop)
        style += ";border-top" + border;
    if (object.FrameTyp & nqftBottom)
        style += ";border-bottom" + border;
    return style;
}

std::string fillStyle(const ExportedObject& object)
{
    // The fallback lies outside 0xRRGGBB, so no-colour and system colours can be told from black,
    // and they alone get no background.
    const uint32_t fill = exportRgb(object.FillColor, 0x1000000);
    return fill == 0x1000000 ? std::string() : ";background:" + hexColor(fill);
}

const char* textAlign(uint32_t alignment)
{
    // Only the horizontal bits count; any value other than right, centre or justify reads as left.
    switch (alignment & nqtaHorizontalMask) {
    case nqtaRight:
        return "right";
    case nqtaCenter:
        return "center";
    case nqtaJustify:
        return "justify";
    default:
        return "left";
    }
}

// The title goes in by a literal replacement of "%s" in BeginDocument, not by printf, so a '%' in
// the title is not read as a format. The ".page div" rules serve the page layout, "table.report"
// the table layout, and a break row shows as a grey gap on screen and as a page break in print.
const char* kHead = R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>%s</title>
<style>
body{margin:0;padding:8px 0;background:#808080}
.page{position:relative;margin:0 auto 8px;background:#fff;overflow:hidden}
.page div{position:absolute;box-sizing:border-box;white-space:pre;overflow:visible;line-height:1}
table.report{border-collapse:collapse;margin:0 auto;background:#fff;table-layout:fixed}
table.report td{padding:1px 2px;white-space:pre-wrap;vertical-align:top;overflow:hidden}
tr.break td{height:8px;background:#808080;padding:0}
@media print{body{background:#fff;padding:0}.page{margin:0;page-break-after:always}
tr.break{page-break-after:always}tr.break td{background:#fff}}
</style>
</head>
<body>
)";

} // namespace

// The GBK name is turned into UTF-8 and only its ASCII letters are lowered, so multibyte names
// compare byte for byte; the quoted name drops quotes, angle brackets, ';' and '\' so that it
// cannot end the quoted string or the style attribute. "Arial" gives "'Arial','Liberation
// Sans',Arial,sans-serif", and any name outside the groups gets a sans-serif fallback.
std::string cssFontFamily(const std::string& fontName)
{
    const std::string name = platform::gbkToUtf8(fontName);
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(c < 0x80 ? std::tolower(c) : c); });
    const auto is = [&](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return lower == n; });
    };
    std::string quoted = "'";
    for (char c : name)
        if (c != '\'' && c != '"' && c != '<' && c != '>' && c != ';' && c != '\\')
            quoted += c;
    quoted += "'";
    if (is({"arial", "helvetica", "liberation sans"}))
        return quoted + ",'Liberation Sans',Arial,sans-serif";
    if (is({"times new roman", "times", "liberation serif"}))
        return quoted + ",'Liberation Serif','Times New Roman',serif";
    if (is({"courier new", "courier", "liberation mono"}))
        return quoted + ",'Liberation Mono','Courier New',monospace";
    if (is({"\xE9\xBB\x91\xE4\xBD\x93", "simhei",
            "\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91",
            "microsoft yahei"})) // 黑体, 微软雅黑
        return quoted + ",SimHei,'Microsoft YaHei','WenQuanYi Micro Hei',sans-serif";
    if (is({"\xE5\xAE\x8B\xE4\xBD\x93", "simsun", "\xE6\x96\xB0\xE5\xAE\x8B\xE4\xBD\x93", "nsimsun",
            "\xE4\xBB\xBF\xE5\xAE\x8B", "fangsong", "\xE6\xA5\xB7\xE4\xBD\x93",
            "kaiti"})) // 宋体, 新宋体, 仿宋, 楷体
        return quoted + ",SimSun,'WenQuanYi Micro Hei',serif";
    return quoted + ",'WenQuanYi Micro Hei',sans-serif";
}

// Rewrites the value of each font-family attribute of an SVG document into the cssFontFamily list
// for it; all other text is copied unchanged.
std::string svgWithFontFallbacks(const std::string& svg)
{
    static const std::string kAttribute = "font-family=\"";
    const auto unescaped = [](std::string value) {
        // "&amp;" is undone last, so "&amp;lt;" becomes "&lt;" and not '<'.
        static const std::pair<const char*, char> kEntities[] = {
            {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
        for (const auto& [entity, c] : kEntities)
            for (size_t at = value.find(entity); at != std::string::npos;
                 at = value.find(entity, at + 1))
                value.replace(at, std::strlen(entity), 1, c);
        return value;
    };
    std::string out;
    // Room for an eighth more, since the fallback lists are longer than the names they replace.
    out.reserve(svg.size() + svg.size() / 8);
    size_t from = 0;
    for (size_t at = svg.find(kAttribute); at != std::string::npos;
         at = svg.find(kAttribute, from)) {
        const size_t begin = at + kAttribute.size();
        const size_t end = svg.find('"', begin);
        // An attribute without a closing quote ends the rewriting; the rest of the document is
        // copied as it is.
        if (end == std::string::npos)
            break;
        out.append(svg, from, begin - from);
        // The list keeps no quote of its own but single ones; & is the one character
        // left to escape in the attribute.
        for (char c : cssFontFamily(platform::utf8ToGbk(unescaped(svg.substr(begin, end - begin)))))
            if (c == '&')
                out += "&amp;";
            else
                out += c;
        // from points at the closing quote, so the quote is copied with the next stretch of the
        // document.
        from = end;
    }
    out.append(svg, from, std::string::npos);
    return out;
}

std::string htmlText(const std::string& gbk)
{
    std::string html;
    // Bytes of multibyte UTF-8 characters are all 0x80 or more, so only ASCII characters are
    // escaped; line feeds stay, and the table cells' pre-wrap shows them.
    for (char c : platform::gbkToUtf8(gbk)) {
        switch (c) {
        case '&':
            html += "&amp;";
            break;
        case '<':
            html += "&lt;";
            break;
        case '>':
            html += "&gt;";
            break;
        case '"':
            html += "&quot;";
            break;
        case '\'':
            html += "&#39;";
            break;
        default:
            html += c;
        }
    }
    return html;
}

// table picks the table layout; otherwise pages are laid out as printed.
HtmlExport::HtmlExport(std::string path, bool table) : path_(std::move(path)), table_(table) {}

HtmlExport::~HtmlExport() = default;

void HtmlExport::BeginDocument(const std::string& title)
{
    // Drops any staged file of an earlier document, and the grid is reset, so a second run starts
    // with no surveyed pages.
    Abort();
    file_ = std::make_unique<platform::StagedFile>(path_);
    grid_ = {};
    settled_ = false;
    const std::string escaped = htmlText(title);
    std::string head(kHead);
    head.replace(head.find("%s"), 2, escaped);
    file_->write(head);
}

void HtmlExport::SurveyPage(const ExportedPage& page)
{
    // Every page must be surveyed before the first WritePage in table mode, since that call
    // settles the grid.
    grid_.Survey(page);
}

std::string HtmlExport::pageMarkup(const ExportedPage& page) const
{
    // The page div takes the sheet size unscaled; positions inside it add the page's offset, while
    // sizes are only scaled.
    std::string html = "<div class=\"page\" style=\"width:" + px(page.SheetWidth) +
                       ";height:" + px(page.SheetHeight) + "\">\n";
    for (const ExportedObject& object : page.Objects) {
        // On the sheet, as drawing places the page.
        const auto x = [&](double v) { return page.SheetX(v); };
        const auto y = [&](double v) { return page.SheetY(v); };
        const auto w = [&](double v) { return v * page.ScaleX; };
        const auto h = [&](double v) { return v * page.ScaleY; };
        const TnqRect& box = object.Box;
        const std::string place = "left:" + px(x(box.Left)) + ";top:" + px(y(box.Top)) +
                                  ";width:" + px(w(box.width())) + ";height:" + px(h(box.height()));
        // A box of zero width is drawn as a vertical line along its left edge; any other box as a
        // horizontal line along its top edge.
        if (object.Kind == ExportedKind::Line) {
            // A line runs along the left edge (vertical) or the top edge of its box.
            const std::string width = px(std::max(1.0f, object.FrameWidth));
            const std::string color = hexColor(exportRgb(object.FrameColor, 0));
            const bool vertical = box.width() == 0;
            html += "<div style=\"left:" + px(x(box.Left)) + ";top:" + px(y(box.Top)) +
                    (vertical ? ";height:" + px(h(box.height())) + ";border-left:"
                              : ";width:" + px(w(box.width())) + ";border-top:") +
                    width + " solid " + color + "\"></div>\n";
            continue;
        }
        // Pictures and objects of other kinds are left out of the page layout.
        if (object.Kind != ExportedKind::Text)
            continue;
        const std::string fill = fillStyle(object);
        // The fill div comes before the frame and text divs, so those are painted over it.
        if (!fill.empty())
            html += "<div style=\"" + place + fill + "\"></div>\n";
        // A frame line is centred on the object's edge, as drawn, so that the frames
        // of neighbouring objects fall on one line.
        const std::string border = borderStyle(object);
        if (!border.empty()) {
            const double line = frameLineWidth(object);
            // Grown by the line width and moved back by half of it: a box left at 100 with a line
            // of 3 gives a div from 98.5 that is 3 wider.
            html += "<div style=\"left:" + px(x(box.Left) - line / 2) +
                    ";top:" + px(y(box.Top) - line / 2) + ";width:" + px(w(box.width()) + line) +
                    ";height:" + px(h(box.height()) + line) + border + "\"></div>\n";
        }
        const std::string font = fontStyle(object);
        const bool rotated = (object.Alignment & nqtaVertical) != 0;
        for (const ExportedLine& line : object.Lines) {
            // An empty line writes no div; the lines after it keep their place because each is
            // placed by its own Y.
            if (line.Text.empty())
                continue;
            // Vertical text is placed at each line's own point and turned a quarter turn
            // counter-clockwise about its top left corner.
            if (rotated) {
                html += "<div style=\"left:" + px(x(line.X)) + ";top:" + px(y(line.Y)) + ";" +
                        font + ";transform:rotate(-90deg);transform-origin:left top\">" +
                        htmlText(line.Text) + "</div>\n";
                continue;
            }
            // Across the object's width with its alignment, so that a browser font of
            // other widths keeps right and centred texts in their place.
            html += "<div style=\"left:" + px(x(box.Left)) + ";top:" + px(y(line.Y)) +
                    ";width:" + px(w(box.width())) + ";padding:0 " +
                    px(std::clamp(object.GapX, 0, box.width() / 2)) +
                    ";text-align:" + textAlign(object.Alignment) + ";" + font + "\">" +
                    htmlText(line.Text) + "</div>\n";
        }
    }
    return html + "</div>\n";
}

std::string HtmlExport::tableMarkup(const ExportedPage& page) const
{
    // The loop expects the cells in the order Place gives them, by row, then column, and advances
    // through them only when the next one starts at the current position.
    const ReportGrid::PageLayout layout = grid_.Place(page);
    const int columns = grid_.Columns().Spans();
    std::string html;
    // Every page but the first begins with a break row spanning all columns.
    if (page.Index > 0)
        html += "<tr class=\"break\"><td colspan=\"" + std::to_string(columns) + "\"></td></tr>\n";
    const int rows = layout.Rows.Empty() ? 0 : layout.Rows.Spans();
    // Marks the grid positions taken by cells already written: a cell at row 0, columns 1 to 2,
    // two rows high, marks (1,1) and (1,2), so row 1 writes empty cells only at its other columns.
    std::map<std::pair<int, int>, bool> covered;
    size_t next = 0;
    for (int r = 0; r < rows; ++r) {
        html += "<tr style=\"height:" + px(layout.Rows.SpanSize(r)) + "\">";
        int c = 0;
        while (c < columns) {
            if (next < layout.Cells.size() && layout.Cells[next].Row == r &&
                layout.Cells[next].Column == c) {
                const GridCell& cell = layout.Cells[next++];
                const ExportedObject& object = *cell.Object;
                const int colspan = cell.LastColumn - cell.Column + 1;
                const int rowspan = cell.LastRow - cell.Row + 1;
                html += "<td";
                if (colspan > 1)
                    html += " colspan=\"" + std::to_string(colspan) + "\"";
                if (rowspan > 1)
                    html += " rowspan=\"" + std::to_string(rowspan) + "\"";
                html += " style=\"text-align:" + std::string(textAlign(object.Alignment)) + ";" +
                        fontStyle(object) + borderStyle(object) + fillStyle(object) + "\">";
                std::string text = object.Text();
                // Objects the grid joined into this cell add their non-empty texts, separated by
                // one space.
                for (const ExportedObject* joined : cell.Joined)
                    if (!joined->Text().empty())
                        text += (text.empty() ? "" : " ") + joined->Text();
                html += htmlText(text) + "</td>";
                for (int rr = cell.Row; rr <= cell.LastRow; ++rr)
                    for (int cc = cell.Column; cc <= cell.LastColumn; ++cc)
                        covered[{rr, cc}] = true;
                // Moves past every column the cell spans, since the cell's td stands for all of
                // them.
                c += colspan;
                continue;
            }
            if (!covered.count({r, c}))
                html += "<td></td>";
            ++c;
        }
        html += "</tr>\n";
    }
    return html;
}

void HtmlExport::WritePage(const ExportedPage& page)
{
    // WritePage before BeginDocument throws.
    if (!file_)
        throw Error("No document is open in \"" + platform::utf8ToGbk(path_) + "\"");
    if (!table_) {
        file_->write(pageMarkup(page));
        return;
    }
    // The first page written in table mode settles the grid and opens the table with one col per
    // column span, so every survey must be done by then.
    if (!settled_) {
        grid_.Settle();
        settled_ = true;
        std::string head = "<table class=\"report\"><colgroup>";
        const EdgeSet& columns = grid_.Columns();
        for (int c = 0; c < columns.Spans(); ++c)
            head += "<col style=\"width:" + px(columns.SpanSize(c)) + "\">";
        file_->write(head + "</colgroup>\n");
    }
    file_->write(tableMarkup(page));
}

void HtmlExport::Finish()
{
    if (!file_)
        throw Error("No document is open in \"" + platform::utf8ToGbk(path_) + "\"");
    // The table is closed only if a page opened it; a table-mode report with no pages writes no
    // table at all.
    file_->write(table_ && settled_ ? "</table>\n</body>\n</html>\n" : "</body>\n</html>\n");
    finished_ = true;
}

// Only a finished document can be committed; the staged file is released afterwards, so a later
// Abort leaves the committed file alone and a second Commit throws.
void HtmlExport::Commit()
{
    if (!finished_ || !file_)
        throw Error("\"" + platform::utf8ToGbk(path_) + "\" is not complete");
    file_->commit();
    file_.reset();
    finished_ = false;
}

// Can be called at any time and repeatedly; once a document is committed there is no staged file
// left to drop.
void HtmlExport::Abort()
{
    file_.reset(); // removes the temporary
    finished_ = false;
}

} // namespace nq
