/*
 * Gives the text object its scriptable surface: setting and reading properties, calling methods,
 * and the designer's property list. Each one first hands the name to the stretchable base, then
 * handles the text names. Names are compared upper-cased. Font names go to the font helpers, flag
 * names map through one table to Flags bits, and the Lines methods act on the designed lines in
 * Memo.
 */
#include "engine/model/memo_view.h"

#include "engine/model/string_list_methods.h"

namespace nq {
namespace {

struct FlagName {
    const char* name;
    uint16_t flag;
};

// Each property named here reads and writes one bit of Flags. A name not listed falls through
// unchanged.
constexpr FlagName kTextFlags[] = {
    {"WORDWRAP", flWordWrap},     {"WORDBREAK", flWordBreak}, {"AUTOWIDTH", flAutoWidth},
    {"TEXTONLY", flTextOnly},     {"SUPPRESS", flSuppress},   {"HIDEZEROS", flHideZeros},
    {"UNDERLINES", flUnderlines},
};

const FlagName* findTextFlag(std::string_view upperName)
{
    for (const FlagName& f : kTextFlags) {
        if (upperName == f.name)
            return &f;
    }
    return nullptr;
}

} // namespace

TnqMemoView::TnqMemoView()
{
    NameStem = "Memo";
    ObjectType = otMemo;
    // A new text object stretches, wraps words and hides zeros.
    Flags = flStretched | flWordWrap | flHideZeros;
}

void TnqMemoView::SetProperty(std::string_view name, const Variant& value)
{
    // The base sees every name first, so a name both classes know is set in both.
    TnqStretcheable::SetProperty(name, value);
    const std::string n = upperCase(name);
    if (setFontProperty(Font, n, value))
        return;
    if (n == "ALIGNMENT")
        Alignment = uint32_t(value.toInteger());
    else if (n == "LINESPACING")
        LineSpacing = clampGeometry(value.toInteger());
    else if (n == "CHARSPACING")
        CharSpacing = clampGeometry(value.toInteger());
    else if (const FlagName* f = findTextFlag(n))
        setFlag(f->flag, value.toBoolean());
}

Variant TnqMemoView::GetProperty(std::string_view name)
{
    // Whenever the text object knows the name, its value replaces the base's result.
    Variant result = TnqStretcheable::GetProperty(name);
    const std::string n = upperCase(name);
    if (auto fontValue = fontProperty(Font, n))
        result = std::move(*fontValue);
    else if (n == "ALIGNMENT")
        result = Variant(int(Alignment));
    else if (n == "LINESPACING")
        result = Variant(int(LineSpacing));
    else if (n == "CHARSPACING")
        result = Variant(int(CharSpacing));
    else if (n == "LINES.COUNT")
        result = Variant(int(Memo.size()));
    else if (const FlagName* f = findTextFlag(n))
        result = flagValue(f->flag);
    return result;
}

Variant TnqMemoView::CallMethod(std::string_view name, const Variant& p1, const Variant& p2,
                                const Variant& p3)
{
    Variant result = TnqStretcheable::CallMethod(name, p1, p2, p3);
    // When the list helper yields a value, it replaces the base's result; otherwise the base's
    // result stands.
    if (auto listResult = callStringListMethod(Memo, "LINES", upperCase(name), p1, p2, p3))
        result = std::move(*listResult);
    return result;
}

void TnqMemoView::RegisterProperties()
{
    TnqStretcheable::RegisterProperties();
    for (const char* fontName : {"Font.Name", "Font.Size", "Font.Style", "Font.Color"})
        PropertyList.AddProperty(fontName, 0);
    PropertyList.AddProperty("Font", pkEditor, PropertyEditor::Font);
    PropertyList.AddProperty("Alignment", 0);
    PropertyList.AddProperty("DisplayFormat", pkEditor, PropertyEditor::DisplayFormat);
    PropertyList.AddProperty("Highlight", pkEditor, PropertyEditor::Highlight);
    for (const char* integerName : {"LineSpacing", "CharSpacing", "GapX", "GapY"})
        PropertyList.AddProperty(integerName, pkInteger);
    for (const char* flagName :
         {"Stretched", "WordWrap", "WordBreak", "AutoWidth", "TextOnly", "Suppress", "HideZeros"})
        PropertyList.AddProperty(flagName, pkBoolean);
    PropertyList.AddProperty("Lines.Count", 0);
    // Underlines is added after Lines.Count, apart from the other flags.
    PropertyList.AddProperty("Underlines", pkBoolean);
}

} // namespace nq
