#pragma once
// What the page, report and designer option windows show and how their entries are
// applied, without a window: lengths typed in millimetres, the paper, margins and
// columns of a page, the printer of a report, the designer's state and the fonts of its
// text and script editors. Texts are GBK, as the model keeps them.

#include "designer/designer_options.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Settings;
}

namespace nq {

class TnqPage;
class TnqPrinter;
class TnqReport;

// A typed number: blanks around it, "," or "." as the decimal separator, an optional
// sign and exponent. Nothing when the text is no number.
std::optional<double> parseTypedNumber(std::string_view text);

// Report units shown in millimetres (at most 4 significant digits) and a typed
// millimetre value back in report units; paper sizes the same in tenths of a millimetre.
// A value beyond any sheet is held at the limit a template may give.
std::string millimetresText(int32_t units);
std::optional<int32_t> unitsFromMillimetres(std::string_view text);
std::string paperMillimetresText(int32_t tenths);
std::optional<int32_t> tenthsFromMillimetres(std::string_view text);

// The entries of the page options window ("页面设置"), as shown and as typed.
struct PageOptionEntries {
    bool PrintToPrevPage = false;    // "打印到前一页(&P)"
    bool StretchToPrintArea = false; // "伸展至打印区(&S)": not MarginsUsed
    bool UnlimitedHeight = false;    // "&Unlimited height": the designer's option
    uint8_t Orientation = 0;         // 0 "纵向(&P)", 1 "横向(&L)"
    int PaperIndex = 0;              // in the printer model's PaperNames
    std::string PaperWidth;          // millimetres; custom paper only
    std::string PaperHeight;
    std::string Left, Top, Right, Bottom; // margins in millimetres
    std::string ColumnGap;                // millimetres
    std::string Columns;                  // "栏数(&N)"
    int BinIndex = 0;                     // in the printer model's BinNames
};

PageOptionEntries pageOptionEntries(const TnqPage& page, const DesignerOptions& options,
                                    const TnqPrinter& printer);
// The paper at that index is a custom size: its width and height are typed.
bool isCustomPaperIndex(const TnqPrinter& printer, int paperIndex);
// "栏数(&N)" after its up (+1) or down (-1) button: not below 0. Throws nq::Error with
// the integer-conversion message when the text is no integer.
std::string stepColumns(std::string_view columns, int delta);

// Applies the entries to the page in the window's order: the check boxes and the
// orientation; the paper (a custom size that cannot be read becomes A4, code 9); the
// margins and the column gap (all five 0 when one cannot be read); the columns; the
// paper source; then the page settles its paper on the printer. A column count that is
// no integer throws nq::Error with the integer-conversion message: what came before it
// stays applied, and the page still settles the paper it holds so that its sheet
// follows its fields.
void applyPageOptions(const PageOptionEntries& entries, TnqPage& page, DesignerOptions& options,
                      const TnqPrinter& printer);

// The entries of the report options window ("报表设置").
struct ReportOptionEntries {
    int PrinterIndex = 0;      // in the printer model's PrinterNames
    bool ChooseOnLoad = false; // "装入报表时选择(&S)": not UseDefaultPrinter
    bool TwoPass = false;      // "两遍报表(&T)"
};

ReportOptionEntries reportOptionEntries(const TnqReport& report, const TnqPrinter& printer);
// Sets the two flags and switches the printer from the current one to the chosen one,
// every page taking its paper again; false when the printer could not be switched (the
// user has been told).
bool applyReportOptions(const ReportOptionEntries& entries, TnqReport& report);

// The designer's state as the "设计器" tab of the options window sets it: everything but
// the unlimited page height, which the page options keep.
void applyDesignerTab(const DesignerOptions& chosen, DesignerOptions& state);

// The fonts of the text and script editors, kept in the designer's settings section;
// sizes as they were typed.
struct EditorFonts {
    bool UseDefaultFont = true; // the text editor takes each object's font
    std::string TextFontName = "Arial";
    std::string TextFontSize = "10";
    std::string ScriptFontName = "Courier New";
    std::string ScriptFontSize = "10";

    void Load(const platform::Settings& settings);
    void Save(platform::Settings& settings) const;
};

} // namespace nq
