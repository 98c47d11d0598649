/*
 * Exposes a report object's properties and methods to scripts and to the property editor, and
 * gives the default bodies of its drawing-independent virtuals. SetProperty, GetProperty and
 * CallMethod each run the TnqObject version first and then match the upper-cased name, so names
 * are case-insensitive and a name not matched here keeps what the base produced.
 * RegisterProperties lists what the editor shows, leaving the frame, fill, tag and alignment
 * entries off bands and sub-reports. PassToExport hands the object to the export filter of the
 * engine's active report, if there is one.
 */
#include "engine/model/view.h"

#include "engine/core/engine_state.h"
#include "engine/core/locale_data.h"
#include "engine/model/export_filter.h"
#include "engine/model/report.h"
#include "engine/model/string_list_methods.h"

namespace nq {

// Every object takes the next value of the engine-wide counter as its ID. The separator is read as
// an unsigned byte before the addition, so a '.' (46) gives 558 and a ',' (44) gives 556.
TnqView::TnqView()
    : ID(++engineState().LastObjectId),
      FormatCode(512 + static_cast<unsigned char>(userLocale().decimalSeparator))
{
}

void TnqView::SetProperty(std::string_view name, const Variant& value)
{
    // The base class sees every name too, including those matched below.
    TnqObject::SetProperty(name, value);
    const std::string n = upperCase(name);
    // Geometry goes through clampGeometry. The 16-bit fields keep only the low 16 bits of the
    // integer, so 70000 stores 4464. Writing Memo or DataField replaces all of Memo with the lines
    // of the text, while STRETCHED changes only the flStretched bit of Flags.
    if (n == "NAME")
        Name = value.toText();
    else if (n == "LEFT")
        Left = clampGeometry(value.toInteger());
    else if (n == "TOP")
        Top = clampGeometry(value.toInteger());
    else if (n == "WIDTH")
        Width = clampGeometry(value.toInteger());
    else if (n == "HEIGHT")
        Height = clampGeometry(value.toInteger());
    else if (n == "FLAGS")
        Flags = uint16_t(value.toInteger());
    else if (n == "FRAMETYP")
        FrameTyp = uint16_t(value.toInteger());
    else if (n == "FRAMEWIDTH")
        FrameWidth = float(value.toFloat());
    else if (n == "FRAMECOLOR")
        FrameColor = value.toInteger();
    else if (n == "FRAMESTYLE")
        FrameStyle = uint16_t(value.toInteger());
    else if (n == "FILLCOLOR")
        FillColor = value.toInteger();
    else if (n == "VISIBLE")
        setVisible(value.toBoolean());
    else if (n == "MEMO" || n == "DATAFIELD")
        Memo = splitLines(value.toText());
    else if (n == "GAPX")
        GapX = clampGeometry(value.toInteger());
    else if (n == "GAPY")
        GapY = clampGeometry(value.toInteger());
    else if (n == "STRETCHED")
        setFlag(flStretched, value.toBoolean());
    else if (n == "BANDALIGN")
        BandAlign = uint8_t(value.toInteger());
    else if (n == "TAG")
        Tag = value.toText();
}

Variant TnqView::GetProperty(std::string_view name)
{
    // Names not listed below return the base class's answer unchanged.
    Variant result = TnqObject::GetProperty(name);
    const std::string n = upperCase(name);
    // MEMO.COUNT can only be read. DATAFIELD reads back just the first line of Memo, or an empty
    // text when Memo is empty, although writing it sets all of Memo.
    if (n == "NAME")
        result = Variant(Name);
    else if (n == "LEFT")
        result = Variant(int(Left));
    else if (n == "TOP")
        result = Variant(int(Top));
    else if (n == "WIDTH")
        result = Variant(int(Width));
    else if (n == "HEIGHT")
        result = Variant(int(Height));
    else if (n == "FLAGS")
        result = Variant(int(Flags));
    else if (n == "FRAMETYP")
        result = Variant(int(FrameTyp));
    else if (n == "FRAMEWIDTH")
        result = Variant(double(FrameWidth));
    else if (n == "FRAMECOLOR")
        result = Variant(int(FrameColor));
    else if (n == "FRAMESTYLE")
        result = Variant(int(FrameStyle));
    else if (n == "FILLCOLOR")
        result = Variant(int(FillColor));
    else if (n == "VISIBLE")
        result = Variant(isVisible());
    else if (n == "MEMO")
        result = Variant(joinLines(Memo));
    else if (n == "MEMO.COUNT")
        result = Variant(int(Memo.size()));
    else if (n == "GAPX")
        result = Variant(int(GapX));
    else if (n == "GAPY")
        result = Variant(int(GapY));
    else if (n == "STRETCHED")
        result = flagValue(flStretched);
    else if (n == "BANDALIGN")
        result = Variant(int(BandAlign));
    else if (n == "DATAFIELD")
        result = Variant(Memo.empty() ? std::string() : Memo.front());
    else if (n == "TAG")
        result = Variant(Tag);
    return result;
}

Variant TnqView::CallMethod(std::string_view name, const Variant& p1, const Variant& p2,
                            const Variant& p3)
{
    // Any name other than HIDE and SHOW is offered to the string-list methods on Memo under the
    // "MEMO" prefix. When that yields nothing, the base result is returned.
    Variant result = TnqObject::CallMethod(name, p1, p2, p3);
    const std::string n = upperCase(name);
    if (n == "HIDE")
        setVisible(false);
    else if (n == "SHOW")
        setVisible(true);
    else if (auto listResult = callStringListMethod(Memo, "MEMO", n, p1, p2, p3))
        result = std::move(*listResult);
    return result;
}

void TnqView::RegisterProperties()
{
    TnqObject::RegisterProperties();
    PropertyList.AddProperty("Name", pkNameMemoTag | pkString);
    PropertyList.AddProperty("Left", pkLength);
    PropertyList.AddProperty("Top", pkLength);
    PropertyList.AddProperty("Width", pkLength);
    PropertyList.AddProperty("Height", pkLength);
    PropertyList.AddProperty("Flags", 0);
    // Bands and sub-reports register no frame, fill, tag or BandAlign properties. Visible, Memo,
    // Memo.Count and Restrictions are registered for every object type.
    if (ObjectType != otBand && ObjectType != otSubReport) {
        PropertyList.AddProperty("FrameTyp", pkInteger);
        PropertyList.AddProperty("FrameWidth", pkLength | pkFloat);
        PropertyList.AddProperty("FrameColor", pkColor);
        PropertyList.AddEnumProperty("FrameStyle",
                                     "psSolid;psDash;psDot;psDashDot;psDashDotDot;psDouble",
                                     {0, 1, 2, 3, 4, 5});
        PropertyList.AddProperty("FillColor", pkColor);
        PropertyList.AddProperty("Tag", pkNameMemoTag | pkEditor, PropertyEditor::Tag);
        PropertyList.AddEnumProperty("BandAlign",
                                     "baNone;baLeft;baRight;baCenter;baWidth;baBottom;baTop",
                                     {0, 1, 2, 3, 4, 5, 6});
    }
    PropertyList.AddProperty("Visible", pkBoolean);
    PropertyList.AddProperty("Memo", pkNameMemoTag | pkEditor, PropertyEditor::Text);
    PropertyList.AddProperty("Memo.Count", 0);
    PropertyList.AddProperty("Restrictions", pkEditor, PropertyEditor::Restrictions);
}

// The bodies of LoadFromBlob, ObjectPrinted, AfterLoad, FillContextMenu and OpenEditor do nothing
// and are left for subclasses to override.
void TnqView::LoadFromBlob(const std::optional<std::string>&) {}

void TnqView::ObjectPrinted(TnqView&) {}

void TnqView::AfterLoad() {}

// With no active report, or a report with no current export filter, the object is not exported.
void TnqView::PassToExport()
{
    if (ExportFilter* filter = activeExportFilter())
        filter->ExportObject(*this);
}

ExportFilter* activeExportFilter()
{
    TnqReport* report = engineState().ActiveReport;
    return report ? report->CurrentExportFilter : nullptr;
}

void TnqView::FillContextMenu(TnqContextMenu&) {}

void TnqView::OpenEditor() {}

} // namespace nq
