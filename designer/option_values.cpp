/*
 * Converts between the model's page and report fields and the texts and flags the option windows
 * show, and applies edited entries back. Lengths are shown through fourDigits and read through
 * scaled: the text is parsed by parseTypedNumber, multiplied, rounded and clamped by
 * clampGeometry. pageOptionEntries and applyPageOptions make a round trip over one
 * PageOptionEntries, and applyPageOptions ends in ChangePaper so that the page's sheet matches its
 * fields. Report entries take the same path through ChangePrinter. EditorFonts reads and writes
 * its five font settings under the designer's section, falling back to its own member defaults.
 */
#include "designer/option_values.h"

#include "engine/core/number_text.h"
#include "engine/model/enums.h"
#include "engine/model/geometry.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/output/page_range.h"
#include "engine/output/print_job.h"
#include "engine/printer/printer_model.h"
#include "platform/settings.h"

#include <charconv>
#include <cmath>

namespace nq {
namespace {

// The paper code a custom page falls back to when its typed width or height cannot be used.
constexpr int32_t kA4PaperCode = 9;

std::string fourDigits(double value)
{
    char buffer[kNumberTextSize];
    std::string text(generalText(value, 4, buffer));
    // A result of "-0" is shown as "0", so a zero length never carries a sign in its field.
    return text == "-0" ? "0" : text;
}

// round(typed × factor), held inside what a template may give.
std::optional<int32_t> scaled(std::string_view text, double factor)
{
    const std::optional<double> value = parseTypedNumber(text);
    if (!value)
        return std::nullopt;
    // Example: "10" with factor 18/5 gives 36, and "10,5" with factor 10 gives 105; nearbyint
    // rounds halfway cases by the current rounding mode, to even by default.
    const double rounded = std::nearbyint(*value * factor);
    if (!std::isfinite(rounded))
        return std::nullopt;
    // The clamp to ±1e12 keeps the int64_t conversion defined before clampGeometry narrows the
    // value to what a template may hold.
    return clampGeometry(int64_t(std::clamp(rounded, -1e12, 1e12)));
}

// Guards every lookup into the printer's code lists; a negative index fails as well.
bool validIndex(int index, size_t count)
{
    return index >= 0 && size_t(index) < count;
}

} // namespace

std::optional<double> parseTypedNumber(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    std::string number(text);
    // from_chars rejects a leading '+', so it is dropped here; "+-5" keeps its '+', so from_chars
    // fails at once and the text is rejected, as is a lone "+".
    if (number.size() > 1 && number.front() == '+' && number[1] != '-')
        number.erase(0, 1);
    // Commas become points, so "2,5" reads as 2.5.
    for (char& c : number) {
        if (c == ',')
            c = '.';
        // Digits, a sign, the separator and an exponent only: no "inf", "nan" or hex.
        else if (!(c >= '0' && c <= '9') && c != '.' && c != '-' && c != '+' && c != 'e' &&
                 c != 'E')
            return std::nullopt;
    }
    double value = 0;
    const char* end = number.data() + number.size();
    const auto [stop, error] =
        std::from_chars(number.data(), end, value, std::chars_format::general);
    // The whole text must be consumed, so "1.5-" stops early and fails; empty text and an overflow
    // such as "1e400" also give nothing.
    if (error != std::errc() || stop != end || number.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string millimetresText(int32_t units)
{
    // 36 units are 10 millimetres: units × 5 / 18, with four significant digits.
    return fourDigits(double(units) * 5 / 18);
}

std::optional<int32_t> unitsFromMillimetres(std::string_view text)
{
    // The inverse factor, so "10" reads back as 36 units.
    return scaled(text, 18.0 / 5);
}

std::string paperMillimetresText(int32_t tenths)
{
    // Paper sizes are kept in tenths: 2100 is shown as "210", and tenthsFromMillimetres reads
    // "210" back as 2100.
    return fourDigits(double(tenths) / 10);
}

std::optional<int32_t> tenthsFromMillimetres(std::string_view text)
{
    return scaled(text, 10);
}

PageOptionEntries pageOptionEntries(const TnqPage& page, const DesignerOptions& options,
                                    const TnqPrinter& printer)
{
    PageOptionEntries e;
    // The page keeps its flags as words, nonzero for true; the stretch box shows the inverse of
    // the margins flag.
    e.PrintToPrevPage = page.PrintToPrevPage != 0;
    e.StretchToPrintArea = !page.marginsUsed();
    e.UnlimitedHeight = options.UnlimitedHeight;
    e.Orientation = page.Orientation == poLandscape ? 1 : 0;
    // Both indexes come from the printer model. The width and height texts are filled only for
    // custom paper and stay empty otherwise.
    e.PaperIndex = printer.PaperIndexOf(page.PaperCode);
    if (page.PaperCode == kCustomPaperCode) {
        e.PaperWidth = paperMillimetresText(page.PaperWidth);
        e.PaperHeight = paperMillimetresText(page.PaperHeight);
    }
    e.Left = millimetresText(page.Margins.Left);
    e.Top = millimetresText(page.Margins.Top);
    e.Right = millimetresText(page.Margins.Right);
    e.Bottom = millimetresText(page.Margins.Bottom);
    e.ColumnGap = millimetresText(page.ColumnGap);
    // Shown as plain decimal so that stepColumns and applyPageOptions can read it back with
    // ParseInteger.
    e.Columns = std::to_string(page.Columns);
    e.BinIndex = printer.BinIndexOf(page.PaperBin);
    return e;
}

bool isCustomPaperIndex(const TnqPrinter& printer, int paperIndex)
{
    return validIndex(paperIndex, printer.PaperCodes.size()) &&
           printer.PaperCodes[size_t(paperIndex)] == kCustomPaperCode;
}

std::string stepColumns(std::string_view columns, int delta)
{
    // ParseInteger throws on a text that is no integer. The sum is taken in 64 bits, so a count at
    // the int32 limit cannot overflow before the clamp. Example: "3" with -1 gives "2", and "0"
    // with -1 stays "0".
    const int64_t stepped = int64_t(ParseInteger(columns)) + delta;
    // Not below none; not beyond what a page can hold side by side.
    return std::to_string(std::clamp<int64_t>(stepped, 0, kColumnLimit));
}

void applyPageOptions(const PageOptionEntries& e, TnqPage& page, DesignerOptions& options,
                      const TnqPrinter& printer)
{
    // MarginsUsed takes the inverse of the stretch box, matching how pageOptionEntries shows it.
    page.PrintToPrevPage = e.PrintToPrevPage ? kWordTrue : 0;
    page.MarginsUsed = e.StretchToPrintArea ? 0 : kWordTrue;
    options.UnlimitedHeight = e.UnlimitedHeight;
    page.Orientation = e.Orientation == 0 ? poPortrait : poLandscape;

    // An index outside the printer's list leaves the page's paper code as it was.
    if (validIndex(e.PaperIndex, printer.PaperCodes.size()))
        page.PaperCode = printer.PaperCodes[size_t(e.PaperIndex)];
    // The check runs on the code after the choice, so a page already on custom paper takes the
    // typed sizes even when the index was invalid. Example: "210" and "297" give 2100 and 2970,
    // while "0" or "abc" for either switches the page to kA4PaperCode and keeps its old width and
    // height.
    if (page.PaperCode == kCustomPaperCode) {
        const std::optional<int32_t> width = tenthsFromMillimetres(e.PaperWidth);
        const std::optional<int32_t> height = tenthsFromMillimetres(e.PaperHeight);
        // A sheet without extent cannot hold a band: it counts as unreadable too.
        if (width && height && *width > 0 && *height > 0) {
            page.PaperWidth = *width;
            page.PaperHeight = *height;
        } else {
            page.PaperCode = kA4PaperCode;
        }
    }

    const std::optional<int32_t> bottom = unitsFromMillimetres(e.Bottom);
    const std::optional<int32_t> right = unitsFromMillimetres(e.Right);
    const std::optional<int32_t> top = unitsFromMillimetres(e.Top);
    const std::optional<int32_t> left = unitsFromMillimetres(e.Left);
    const std::optional<int32_t> gap = unitsFromMillimetres(e.ColumnGap);
    // The four margins and the gap are taken together. One unreadable entry zeroes all five, so a
    // page never ends up with a mix of old and new margins.
    if (bottom && right && top && left && gap) {
        page.Margins = {*left, *top, *right, *bottom};
        page.ColumnGap = *gap;
    } else {
        page.Margins = {0, 0, 0, 0};
        page.ColumnGap = 0;
    }

    // ChangePaper is given the page's own fields, so the printer settles the sheet to what they
    // now hold.
    const auto settlePaper = [&page] {
        page.ChangePaper(page.PaperCode, page.PaperWidth, page.PaperHeight, page.PaperBin,
                         page.Orientation);
    };
    // If the column count throws, the paper is still settled before the error is rethrown. The
    // paper bin below is then left as it was.
    try {
        page.Columns = clampColumns(ParseInteger(e.Columns));
    } catch (...) {
        settlePaper();
        throw;
    }
    if (validIndex(e.BinIndex, printer.BinCodes.size()))
        page.PaperBin = printer.BinCodes[size_t(e.BinIndex)];
    settlePaper();
}

ReportOptionEntries reportOptionEntries(const TnqReport& report, const TnqPrinter& printer)
{
    ReportOptionEntries e;
    // The printer index is taken from the printer model, not from the report; ChooseOnLoad is the
    // inverse of UseDefaultPrinter.
    e.PrinterIndex = printer.PrinterIndex;
    e.ChooseOnLoad = report.UseDefaultPrinter == 0;
    e.TwoPass = report.TwoPass != 0;
    return e;
}

bool applyReportOptions(const ReportOptionEntries& e, TnqReport& report)
{
    // The report keeps these two flags as 0 or -1.
    report.UseDefaultPrinter = e.ChooseOnLoad ? 0 : -1;
    report.TwoPass = e.TwoPass ? -1 : 0;
    // The flags are set before the switch, so they stay changed even when ChangePrinter returns
    // false.
    return ChangePrinter(report, printerModel().PrinterIndex, e.PrinterIndex);
}

void applyDesignerTab(const DesignerOptions& chosen, DesignerOptions& state)
{
    // The unlimited height belongs to the page options window, so it is saved across the
    // whole-struct copy and put back.
    const bool unlimitedHeight = state.UnlimitedHeight;
    state = chosen;
    state.UnlimitedHeight = unlimitedHeight;
}

void EditorFonts::Load(const platform::Settings& settings)
{
    // A key missing from the store takes the member's default initializer.
    const EditorFonts defaults;
    const std::string section = kDesignerSection;
    UseDefaultFont = settings.readBool(section, "UseDefaultFont", defaults.UseDefaultFont);
    TextFontName = settings.readString(section, "TextFontName", defaults.TextFontName);
    TextFontSize = settings.readString(section, "TextFontSize", defaults.TextFontSize);
    ScriptFontName = settings.readString(section, "ScriptFontName", defaults.ScriptFontName);
    ScriptFontSize = settings.readString(section, "ScriptFontSize", defaults.ScriptFontSize);
}

void EditorFonts::Save(platform::Settings& settings) const
{
    const std::string section = kDesignerSection;
    // Same section and keys as Load, so a saved set reads back as written.
    settings.writeBool(section, "UseDefaultFont", UseDefaultFont);
    settings.write(section, "TextFontName", TextFontName);
    settings.write(section, "TextFontSize", TextFontSize);
    settings.write(section, "ScriptFontName", ScriptFontName);
    settings.write(section, "ScriptFontSize", ScriptFontSize);
}

} // namespace nq
