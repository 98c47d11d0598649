/*
 * Implements a design page: its paper is set up through the printer model, its print bounds are
 * derived from the margins and the sheet metrics, it owns its objects, and it exposes its settings
 * as script properties. ChangePaper is the path by which paper reaches the printer model, and it
 * refreshes PrnInfo, which the margin and edge functions read. Property access first defers to
 * TnqObject, then matches the upper-cased name. Width and Height mean window pixels on a dialog
 * page and paper size in designer units on a report page.
 */
#include "engine/model/page.h"

#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/model/band.h"
#include "engine/printer/printer_model.h"

#include <algorithm>
#include <cmath>

namespace nq {
namespace {

// Report pages show their paper in designer units: 18 units make 5 mm.
int32_t paperToDesignUnits(int32_t tenthsOfMillimetre)
{
    // Example: an A4 width of 2100 tenths is 210 mm, and 210 * 18 / 5 gives 756 designer units.
    return int32_t(std::nearbyint(tenthsOfMillimetre / 10.0 * 18.0 / 5.0));
}

// A script's paper size beyond any sheet (or not a number) is brought to the limit.
int32_t designUnitsToPaper(double units)
{
    // The inverse of paperToDesignUnits: 756 units * 10 * 5 / 18 gives back 2100 tenths. NaN is
    // tested first because converting it to int32_t is undefined, and the clamp keeps any other
    // value inside the int32_t range.
    const double tenths = std::nearbyint(units * 10.0 * 5.0 / 18.0);
    return std::isnan(tenths)
               ? 0
               : int32_t(std::clamp<double>(tenths, -kGeometryLimit, kGeometryLimit));
}

// Whether the printer settled on the paper code it was asked for.
bool printerTookPaper(const TnqPrinter& printer, int32_t paperCode)
{
    // The printer must report the very code asked for. The custom code is then accepted as it is,
    // and any other code must also appear in the printer's list of paper codes.
    if (printer.PaperCode != paperCode)
        return false;
    if (paperCode == kCustomPaperCode)
        return true;
    for (int code : printer.PaperCodes) {
        if (code == paperCode)
            return true;
    }
    return false;
}

} // namespace

TnqPage::TnqPage()
{
    applyDefaultPaper();
}

TnqPage::TnqPage(int32_t paperCode, int32_t paperWidth, int32_t paperHeight, int32_t paperBin,
                 uint8_t orientation)
{
    ChangePaper(paperCode, paperWidth, paperHeight, paperBin, orientation);
}

TnqPage::~TnqPage()
{
    // Clears the engine's active page pointer so that it does not keep pointing at a freed page.
    if (engineState().ActivePage == this)
        engineState().ActivePage = nullptr;
}

void TnqPage::applyDefaultPaper()
{
    // The default code with no explicit size (0 by 0), the default bin (-1) and portrait
    // orientation.
    ChangePaper(defaultPagePaperCode(), 0, 0, -1, poPortrait);
}

void TnqPage::ChangePaper(int32_t paperCode, int32_t paperWidth, int32_t paperHeight,
                          int32_t paperBin, uint8_t orientation)
{
    TnqPrinter& printer = printerModel();
    printer.ApplyPaper(paperCode, paperWidth, paperHeight, paperBin, orientation, false);
    if (!printerTookPaper(printer, paperCode)) {
        // Fallback: the same width and height as a custom paper, now with the default bin.
        paperBin = -1;
        printer.ApplyPaper(kCustomPaperCode, paperWidth, paperHeight, paperBin, orientation, false);
    }
    // The page copies what the printer settled on, not the arguments, so its fields can differ
    // from what was asked for.
    PaperCode = printer.PaperCode;
    PaperWidth = printer.PaperWidth;
    PaperHeight = printer.PaperHeight;
    Orientation = printer.Orientation;
    // The default bin -1 is kept as 0xFFFF; any other bin is the one the printer reports.
    PaperBin = paperBin == -1 ? 0xFFFF : printer.PaperBin;
    // PrnInfo is refreshed last; leftMargin, topMargin, rightEdge and bottomEdge all read it.
    printer.FillMetrics(PrnInfo);
}

int32_t TnqPage::leftMargin() const
{
    if (!marginsUsed())
        return 0;
    // A zero margin means the printer's own offset, that is, the start of the printable area. With
    // Margins.Left at 0 and OffsetX at 50 the result is 50; with Margins.Left at 100 it is 100.
    return Margins.Left != 0 ? Margins.Left : PrnInfo.OffsetX;
}

int32_t TnqPage::topMargin() const
{
    if (!marginsUsed())
        return 0;
    return Margins.Top != 0 ? Margins.Top : PrnInfo.OffsetY;
}

// Answers an x coordinate, not a margin width; with margins unused the print area runs to the full
// sheet width.
int32_t TnqPage::rightEdge() const
{
    if (!marginsUsed())
        return PrnInfo.SheetWidth;
    // A nonzero margin is measured back from the sheet's right side, so SheetWidth 2000 with Right
    // 100 gives 1900. A zero margin gives the end of the printable area, OffsetX + AreaWidth.
    return Margins.Right != 0 ? PrnInfo.SheetWidth - Margins.Right
                              : PrnInfo.OffsetX + PrnInfo.AreaWidth;
}

int32_t TnqPage::bottomEdge() const
{
    int32_t edge = PrnInfo.SheetHeight;
    if (marginsUsed()) {
        edge = Margins.Bottom != 0 ? PrnInfo.SheetHeight - Margins.Bottom
                                   : PrnInfo.OffsetY + PrnInfo.AreaHeight;
    }
    // Bands holds the first band of each type's chain. The footer height is taken off only while
    // printing, and only when a page footer band exists and has a View.
    const TnqBand* pageFooter = Bands[btPageFooter];
    if (engineState().printing() && pageFooter && pageFooter->View)
        edge -= pageFooter->Height;
    return edge;
}

TnqView& TnqPage::AddObject(std::unique_ptr<TnqView> object)
{
    // The new object goes last, which puts it on top in z-order. The page owns it; the returned
    // reference stays valid until the object is deleted.
    Objects.push_back(std::move(object));
    return *Objects.back();
}

void TnqPage::DeleteObject(int index)
{
    if (index < 0 || size_t(index) >= Objects.size())
        throw Error("List index out of bounds (" + std::to_string(index) + ")");
    // Erasing the unique_ptr frees the object, so any reference to it, such as one from AddObject,
    // dangles afterwards.
    Objects.erase(Objects.begin() + index);
}

int TnqPage::IndexOfObject(const TnqView& object) const
{
    // Matches by identity, not by value, and answers -1 for an object that is not on this page.
    for (size_t i = 0; i < Objects.size(); ++i) {
        if (Objects[i].get() == &object)
            return int(i);
    }
    return -1;
}

void TnqPage::SetProperty(std::string_view name, const Variant& value)
{
    TnqObject::SetProperty(name, value);
    // Upper-casing the name makes the matching below case-insensitive.
    const std::string n = upperCase(name);
    // On a dialog page WIDTH and HEIGHT are integer window pixels; on a report page they are
    // floats converted to tenths of a millimetre. STRETCHTOPRINTABLE is stored inverted in
    // MarginsUsed, and the word flags hold kWordTrue or 0. SIZE, WIDTH, HEIGHT and ORIENTATION set
    // their fields directly, without ChangePaper, so PrnInfo is left as it was.
    if (n == "LEFT")
        Left = clampGeometry(value.toInteger());
    else if (n == "TOP")
        Top = clampGeometry(value.toInteger());
    else if (n == "WIDTH" && isDialog())
        Width = clampGeometry(value.toInteger());
    else if (n == "WIDTH")
        PaperWidth = designUnitsToPaper(value.toFloat());
    else if (n == "HEIGHT" && isDialog())
        Height = clampGeometry(value.toInteger());
    else if (n == "HEIGHT")
        PaperHeight = designUnitsToPaper(value.toFloat());
    else if (n == "TYPE")
        PageKind = uint8_t(value.toInteger());
    else if (n == "BORDERSTYLE")
        BorderStyle = uint8_t(value.toInteger());
    else if (n == "POSITION")
        Position = uint8_t(value.toInteger());
    else if (n == "COLOR")
        Color = value.toInteger();
    else if (n == "CAPTION")
        Caption = value.toText();
    else if (n == "NAME")
        Name = value.toText();
    else if (n == "SIZE")
        PaperCode = value.toInteger();
    else if (n == "LEFTMARGIN")
        Margins.Left = clampGeometry(value.toInteger());
    else if (n == "TOPMARGIN")
        Margins.Top = clampGeometry(value.toInteger());
    else if (n == "RIGHTMARGIN")
        Margins.Right = clampGeometry(value.toInteger());
    else if (n == "BOTTOMMARGIN")
        Margins.Bottom = clampGeometry(value.toInteger());
    else if (n == "ORIENTATION")
        Orientation = uint8_t(value.toInteger());
    else if (n == "PRINTTOPREVPAGE")
        PrintToPrevPage = value.toBoolean() ? kWordTrue : 0;
    else if (n == "STRETCHTOPRINTABLE")
        MarginsUsed = value.toBoolean() ? 0 : kWordTrue;
    else if (n == "COLUMNS")
        Columns = clampColumns(value.toInteger());
    else if (n == "COLUMNGAP")
        ColumnGap = clampGeometry(value.toInteger());
    else if (n == "VISIBLE")
        Visible = value.toBoolean();
}

Variant TnqPage::GetProperty(std::string_view name)
{
    // Starts from the base answer, Null, which an unknown name keeps.
    Variant result = TnqObject::GetProperty(name);
    const std::string n = upperCase(name);
    // While a report is printing, the margin names answer the derived bounds, with right and
    // bottom given as edge coordinates. Otherwise they answer the stored margins. Width and Height
    // of a report page are converted back to designer units.
    if (n == "LEFT")
        result = Variant(int(Left));
    else if (n == "TOP")
        result = Variant(int(Top));
    else if (n == "WIDTH")
        result = Variant(int(isDialog() ? Width : paperToDesignUnits(PaperWidth)));
    else if (n == "HEIGHT")
        result = Variant(int(isDialog() ? Height : paperToDesignUnits(PaperHeight)));
    else if (n == "TYPE")
        result = Variant(int(PageKind));
    else if (n == "BORDERSTYLE")
        result = Variant(int(BorderStyle));
    else if (n == "POSITION")
        result = Variant(int(Position));
    else if (n == "COLOR")
        result = Variant(int(Color));
    else if (n == "CAPTION")
        result = Variant(Caption);
    else if (n == "NAME")
        result = Variant(Name);
    else if (n == "SIZE")
        result = Variant(int(PaperCode));
    else if (n == "LEFTMARGIN")
        result = Variant(int(engineState().printing() ? leftMargin() : Margins.Left));
    else if (n == "TOPMARGIN")
        result = Variant(int(engineState().printing() ? topMargin() : Margins.Top));
    else if (n == "RIGHTMARGIN")
        result = Variant(int(engineState().printing() ? rightEdge() : Margins.Right));
    else if (n == "BOTTOMMARGIN")
        result = Variant(int(engineState().printing() ? bottomEdge() : Margins.Bottom));
    else if (n == "ORIENTATION")
        result = Variant(int(Orientation));
    else if (n == "PRINTTOPREVPAGE")
        result = Variant(PrintToPrevPage != 0);
    else if (n == "STRETCHTOPRINTABLE")
        result = Variant(!marginsUsed());
    else if (n == "COLUMNS")
        result = Variant(int(Columns));
    else if (n == "COLUMNGAP")
        result = Variant(int(ColumnGap));
    else if (n == "VISIBLE")
        result = Variant(Visible);
    return result;
}

void TnqPage::RegisterProperties()
{
    // The base call clears the list, so each call rebuilds it from scratch for the page's current
    // kind.
    TnqObject::RegisterProperties();
    PropertyList.AddEnumProperty("Type", "ptReport;ptDialog", {ptReport, ptDialog});
    PropertyList.AddProperty("Visible", pkBoolean);
    // A dialog page lists only its window properties and returns early; the paper properties below
    // belong to report pages.
    if (isDialog()) {
        PropertyList.AddEnumProperty("BorderStyle", "bsDialog;bsSizeable", {bsDialog, bsSizeable});
        PropertyList.AddProperty("Caption", pkString);
        PropertyList.AddProperty("Color", pkColor);
        for (const char* boundsName : {"Left", "Top", "Width", "Height"})
            PropertyList.AddProperty(boundsName, pkInteger);
        PropertyList.AddEnumProperty("Position", "poDesigned;poScreenCenter",
                                     {poDesigned, poScreenCenter});
        // A dialog page's script runs on activation, while a report page's runs before print (see
        // OnBeforePrint below).
        PropertyList.AddProperty("OnActivate", pkEditor, PropertyEditor::PageScript);
        return;
    }
    PropertyList.AddProperty("Size", pkInteger);
    for (const char* lengthName :
         {"Width", "Height", "LeftMargin", "TopMargin", "RightMargin", "BottomMargin"})
        PropertyList.AddProperty(lengthName, pkLength);
    PropertyList.AddEnumProperty("Orientation", "poPortrait;poLandscape",
                                 {poPortrait, poLandscape});
    PropertyList.AddProperty("PrintToPrevPage", pkBoolean);
    PropertyList.AddProperty("StretchToPrintable", pkBoolean);
    PropertyList.AddProperty("Columns", pkInteger);
    PropertyList.AddProperty("ColumnGap", pkLength);
    PropertyList.AddProperty("OnBeforePrint", pkEditor, PropertyEditor::PageScript);
}

} // namespace nq
