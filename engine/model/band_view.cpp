/*
 * Implements the band object's named properties, methods and property list for the designer and
 * for scripts. Geometry, visibility, the data source and Next/Prior/First reach the run-time band
 * (the view's Parent) only while the engine is printing. Otherwise they change only the stored
 * view or do nothing. Flags map by upper-case name through a fixed table onto the view's flag
 * bits. The property list depends on the band type and on the band objects of the active page.
 */
#include "engine/model/band_view.h"

#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/model/band.h"
#include "engine/model/expression_hooks.h"
#include "engine/model/page.h"
#include "engine/model/report_dataset.h"

namespace nq {
namespace {

struct FlagName {
    const char* name;
    uint16_t flag;
};

// Upper-case script names paired with flag bits; findBandFlag compares exactly, so callers must
// upper-case the name first.
constexpr FlagName kBandFlags[] = {
    {"FORMNEWPAGE", flBandFormNewPage},
    {"PRINTIFSUBSETEMPTY", flBandPrintIfSubsetEmpty},
    {"BREAKED", flBandBreaked},
    {"ONFIRSTPAGE", flBandOnFirstPage},
    {"ONLASTPAGE", flBandOnLastPage},
    {"REPEATHEADER", flBandRepeatHeader},
    {"PRINTCHILDIFINVISIBLE", flBandPrintChildIfInvisible},
    {"AUTOAPPENDBLANK", flBandAutoAppendBlank},
};

const FlagName* findBandFlag(std::string_view upperName)
{
    for (const FlagName& f : kBandFlags) {
        if (upperName == f.name)
            return &f;
    }
    return nullptr;
}

bool isHeaderBandType(int t)
{
    // Used to offer RepeatHeader only on these four header types.
    return t == btMasterHeader || t == btDetailHeader || t == btSubDetailHeader ||
           t == btGroupHeader;
}

// Bands that the page formation places itself, at fixed places of a page.
bool isPagePlacedBandType(int t)
{
    // btNone is included, so a band with no type offers neither FormNewPage nor Breaked.
    return t == btPageHeader || t == btPageFooter || t == btOverlay || t == btColumnHeader ||
           t == btColumnFooter || t == btNone;
}

// The band objects of the active page whose type satisfies `wanted`, by name.
template <typename Predicate> std::string bandNamesOfActivePage(Predicate wanted)
{
    std::string names;
    // With no active page the result is empty, so the enum properties then offer no choices.
    const TnqPage* page = engineState().ActivePage;
    if (!page)
        return names;
    for (const auto& object : page->Objects) {
        if (object->ObjectType != otBand)
            continue;
        // The cast assumes every object typed otBand is a TnqBandView, as the constructor sets.
        if (!wanted(static_cast<const TnqBandView&>(*object).bandType()))
            continue;
        if (!names.empty())
            names += ';';
        // Names are joined with ';', for example Child1;Child2, the form AddEnumProperty takes.
        names += object->Name;
    }
    return names;
}

} // namespace

bool isDataBandType(int bandType)
{
    return bandType == btMasterData || bandType == btDetailData || bandType == btSubDetailData;
}

TnqBandView::TnqBandView(uint8_t bandType)
{
    NameStem = "Band";
    ObjectType = otBand;
    RecordVersionMinor = 1;
    // A new band prints on the first and last page by default; only the low 7 bits of the type are
    // kept in FrameTyp.
    Flags = flBandOnFirstPage | flBandOnLastPage;
    FormatCode = 0;
    FrameTyp = bandType & 0x7F;
}

TnqBand* TnqBandView::runningBand() const
{
    // Parent counts as the run-time band only while printing, so design-time property calls stay
    // on the view.
    return engineState().printing() ? Parent : nullptr;
}

TnqBand* TnqBandView::linkedChildBand() const
{
    const TnqPage* page = engineState().ActivePage;
    if (!page || ChildBand.empty())
        return nullptr;
    // The first band whose name matches, ignoring case, wins, and its Parent is returned.
    for (const auto& object : page->Objects) {
        if (object->ObjectType == otBand && sameText(object->Name, ChildBand))
            return object->Parent;
    }
    return nullptr;
}

void TnqBandView::SetProperty(std::string_view name, const Variant& value)
{
    // The base class handles the common properties first; the branches below then handle the
    // band-specific ones.
    TnqView::SetProperty(name, value);
    const std::string n = upperCase(name);
    TnqBand* band = runningBand();
    if (n == "LEFT" || n == "TOP" || n == "WIDTH" || n == "HEIGHT" || n == "VISIBLE") {
        // Outside printing, geometry and visibility get only the base class's handling.
        if (!band)
            return;
        if (n == "LEFT")
            band->Left = clampGeometry(value.toInteger());
        else if (n == "TOP")
            band->Top = clampGeometry(value.toInteger());
        else if (n == "WIDTH")
            band->Width = clampGeometry(value.toInteger());
        else if (n == "HEIGHT")
            band->Height = clampGeometry(value.toInteger());
        else
            band->Visible = value.toBoolean();
    } else if (n == "CHILDBAND") {
        ChildBand = value.toText();
        // The name is stored even at design time; the link to the run-time child band is made only
        // while printing.
        if (band)
            band->ChildBand = linkedChildBand();
    } else if (n == "MASTER") {
        Master = value.toText();
    } else if (const FlagName* f = findBandFlag(n)) {
        setFlag(f->flag, value.toBoolean());
    } else if (n == "CONDITION") {
        FormatString = value.toText();
        // The run-time band keeps the parser's postfix form, so it is rebuilt from the new text.
        if (band)
            band->GroupCondition = expressionToPostfix(FormatString);
    } else if (n == "COLUMNS") {
        Columns = clampColumns(value.toInteger());
    } else if (n == "COLUMNGAP") {
        ColumnGap = clampGeometry(value.toInteger());
    } else if (n == "COLUMNWIDTH") {
        ColumnWidth = clampGeometry(value.toInteger());
    } else if (n == "NEWCOLUMNAFTER") {
        NewColumnAfter = value.toInteger();
    } else if (n == "DATASOURCE") {
        // A dataset can be given only to a running band; without one nothing more happens here.
        if (!band)
            return;
        // Throws instead of ignoring the request when the band engine has not installed its hook.
        if (!bandHooks().AssignDataSource)
            throw Error("No band engine to assign the data source of " + Name);
        bandHooks().AssignDataSource(*band, value.toText());
    }
}

Variant TnqBandView::GetProperty(std::string_view name)
{
    Variant result = TnqView::GetProperty(name);
    const std::string n = upperCase(name);
    TnqBand* band = runningBand();
    // While printing, geometry and visibility come from the run-time band, otherwise from the base
    // class. EOF reads true when there is no run-time band or no dataset.
    if (band && n == "LEFT")
        result = Variant(int(band->Left));
    else if (band && n == "TOP")
        result = Variant(int(band->Top));
    else if (band && n == "WIDTH")
        result = Variant(int(band->Width));
    else if (band && n == "HEIGHT")
        result = Variant(int(band->Height));
    else if (band && n == "VISIBLE")
        result = Variant(band->Visible);
    else if (n == "CHILDBAND")
        result = Variant(ChildBand);
    else if (n == "MASTER")
        result = Variant(Master);
    else if (n == "EOF")
        result = Variant(!band || !band->DataSet || band->DataSet->Eof());
    else if (const FlagName* f = findBandFlag(n))
        result = flagValue(f->flag);
    else if (n == "CONDITION")
        result = Variant(FormatString);
    else if (n == "COLUMNS")
        result = Variant(int(Columns));
    else if (n == "COLUMNGAP")
        result = Variant(int(ColumnGap));
    else if (n == "COLUMNWIDTH")
        result = Variant(int(ColumnWidth));
    else if (n == "NEWCOLUMNAFTER")
        result = Variant(int(NewColumnAfter));
    return result;
}

Variant TnqBandView::CallMethod(std::string_view name, const Variant& p1, const Variant& p2,
                                const Variant& p3)
{
    // The base result is returned unchanged; Next, Prior and First only move the running band's
    // dataset.
    Variant result = TnqView::CallMethod(name, p1, p2, p3);
    const std::string n = upperCase(name);
    TnqBand* band = runningBand();
    TnqDataset* dataset = band ? band->DataSet : nullptr;
    // At design time, or when there is no dataset, calls do nothing beyond the base class.
    if (!dataset)
        return result;
    if (n == "NEXT")
        dataset->Next();
    else if (n == "PRIOR")
        dataset->Prior();
    else if (n == "FIRST")
        dataset->First();
    return result;
}

void TnqBandView::RegisterProperties()
{
    TnqView::RegisterProperties();
    // Each property is offered only for the band types that use it. For example, a master data
    // band gets DataSource, Columns and EOF but not RepeatHeader or OnFirstPage.
    const int t = bandType();
    const bool data = isDataBandType(t);
    const bool pagePlaced = isPagePlacedBandType(t);

    if (t != btNone) {
        // The ChildBand choices are the active page's bands of type btChild.
        const std::string childBands =
            bandNamesOfActivePage([](int type) { return type == btChild; });
        PropertyList.AddEnumProperty("ChildBand", childBands);
        PropertyList.AddProperty("PrintChildIfInvisible", pkBoolean);
    }
    PropertyList.AddProperty("Stretched", pkBoolean);
    if (!pagePlaced)
        PropertyList.AddProperty("FormNewPage", pkBoolean);
    if (data)
        PropertyList.AddProperty("PrintIfSubsetEmpty", pkBoolean);
    if (!pagePlaced)
        PropertyList.AddProperty("Breaked", pkBoolean);
    if (t == btPageHeader || t == btPageFooter)
        PropertyList.AddProperty("OnFirstPage", pkBoolean);
    if (t == btPageFooter)
        PropertyList.AddProperty("OnLastPage", pkBoolean);
    if (isHeaderBandType(t))
        PropertyList.AddProperty("RepeatHeader", pkBoolean);
    if (data || t == btCrossData)
        PropertyList.AddProperty("DataSource", pkEditor, PropertyEditor::DataSource);
    if (data) {
        PropertyList.AddProperty("AutoAppendBlank", pkBoolean);
        PropertyList.AddProperty("Columns", pkInteger);
        PropertyList.AddProperty("ColumnWidth", pkLength);
        PropertyList.AddProperty("ColumnGap", pkLength);
    }
    if (t == btGroupHeader) {
        PropertyList.AddProperty("Condition", pkString);
        PropertyList.AddEnumProperty("Master", bandNamesOfActivePage(isDataBandType));
    }
    if (data)
        PropertyList.AddProperty("EOF", 0);
}

} // namespace nq
