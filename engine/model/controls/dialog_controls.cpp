/*
 * Implements the standard dialog controls and registers each one as an add-in class. Each
 * SetProperty updates the control's own field and then calls the base. Each GetProperty takes the
 * base result and replaces it for the control's own names. LoadFromStream and SaveToStream append
 * the control's fields after the base record in matching order, and VisitFields exposes fields by
 * name. List controls share item handling, and the index is checked again after property or method
 * changes to the items.
 */
#include "engine/model/controls/dialog_controls.h"

#include "engine/core/binary_stream.h"
#include "engine/core/date_time.h"
#include "engine/core/engine_state.h"
#include "engine/core/string_table.h"
#include "engine/model/addin_registry.h"
#include "engine/model/page.h"
#include "engine/model/record_io.h"
#include "engine/model/string_list_methods.h"
#include "platform/canvas.h"
#include "platform/measuring_canvas.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace nq {
namespace {

// The current local date with no time part, used as a new date picker's starting value.
double today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a struct owned by the caller instead of the library's shared static one.
    localtime_r(&now, &local);
    return encodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

bool readBool(ByteReader& stream)
{
    // Any non-zero byte reads as true; the writers store 1 or 0.
    return stream.readByte() != 0;
}

} // namespace

// --- label -------------------------------------------------------------------------------

TnqLabelControl::TnqLabelControl()
{
    NameStem = "Label";
    Color = clBtnFace;
    // Sizes the label for its default caption and font when it is created.
    AdjustSize();
}

void TnqLabelControl::AdjustSize()
{
    // A label that wraps or does not auto-size keeps the size it was given.
    if (!AutoSize || WordWrap)
        return;
    platform::Canvas& canvas = platform::measuringCanvas();
    // save and restore keep the shared measuring canvas's state for other callers.
    canvas.save();
    platform::Font font;
    font.name = Font.Name;
    // Converts points to pixels at 96 per inch: 8 pt gives 10.67, which rounds to 11 and is stored
    // negated.
    font.height = -int(std::nearbyint(Font.Size * 96.0 / 72.0));
    font.style = Font.Style;
    canvas.setFont(font);
    // An empty caption is measured as one space, so the height still follows the font while the
    // width is left unchanged.
    const platform::Rect bounds = canvas.textBounds(Caption.empty() ? " " : Caption, {0, 0, 0, 0});
    canvas.restore();
    if (!Caption.empty())
        Width = bounds.right - bounds.left;
    Height = bounds.bottom - bounds.top;
}

void TnqLabelControl::SetProperty(std::string_view name, const Variant& value)
{
    const std::string n = upperCase(name);
    if (n == "ALIGNMENT")
        Alignment = uint8_t(value.toInteger());
    else if (n == "AUTOSIZE")
        AutoSize = value.toBoolean();
    else if (n == "CAPTION")
        Caption = value.toText();
    else if (n == "WORDWRAP")
        WordWrap = value.toBoolean();
    if (n == "AUTOSIZE" || n == "CAPTION" || n == "WORDWRAP" || n.starts_with("FONT"))
        AdjustSize();
    TnqStdControl::SetProperty(name, value);
    if (n == "NAME")
        AdjustSize();
}

Variant TnqLabelControl::GetProperty(std::string_view name)
{
    Variant result = TnqStdControl::GetProperty(name);
    const std::string n = upperCase(name);
    if (n == "ALIGNMENT")
        result = Variant(int(Alignment));
    else if (n == "AUTOSIZE")
        result = Variant(AutoSize);
    else if (n == "CAPTION")
        result = Variant(Caption);
    else if (n == "WORDWRAP")
        result = Variant(WordWrap);
    return result;
}

void TnqLabelControl::RegisterProperties()
{
    TnqStdControl::RegisterProperties();
    // Enum values 0, 1 and 2 match the names in order and become the Alignment byte.
    PropertyList.AddEnumProperty("Alignment", "taLeftJustify;taRightJustify;taCenter", {0, 1, 2});
    PropertyList.AddProperty("AutoSize", pkBoolean);
    PropertyList.AddProperty("Caption", pkString);
    PropertyList.AddProperty("WordWrap", pkBoolean);
}

void TnqLabelControl::LoadFromStream(ByteReader& stream)
{
    TnqStdControl::LoadFromStream(stream);
    // Must match the order SaveToStream writes: alignment, auto-size, caption, then word wrap.
    Alignment = stream.readByte();
    AutoSize = readBool(stream);
    Caption = stream.readString(readingVersion());
    WordWrap = readBool(stream);
    // Recomputes the size from the caption and settings just loaded.
    AdjustSize();
}

void TnqLabelControl::SaveToStream(ByteWriter& stream)
{
    TnqStdControl::SaveToStream(stream);
    stream.writeByte(Alignment);
    stream.writeByte(AutoSize ? 1 : 0);
    stream.writeString(Caption);
    stream.writeByte(WordWrap ? 1 : 0);
}

void TnqLabelControl::VisitFields(TnqControlFieldVisitor& visitor)
{
    TnqStdControl::VisitFields(visitor);
    // Passed through an int32 for the visitor; on the way back a value over 255 keeps only its low
    // byte.
    int32_t alignment = Alignment;
    visitor.Int("alignment", alignment);
    Alignment = uint8_t(alignment);
    visitor.Bool("autoSize", AutoSize);
    visitor.Text("caption", Caption);
    visitor.Bool("wordWrap", WordWrap);
}

// --- edit --------------------------------------------------------------------------------

TnqEditControl::TnqEditControl()
{
    NameStem = "Edit";
    Width = 121;
    Height = 21;
    Color = clWindow;
}

void TnqEditControl::SetProperty(std::string_view name, const Variant& value)
{
    const std::string n = upperCase(name);
    if (n == "TEXT")
        Text = value.toText();
    else if (n == "READONLY")
        ReadOnly = value.toBoolean();
    TnqStdControl::SetProperty(name, value);
}

Variant TnqEditControl::GetProperty(std::string_view name)
{
    Variant result = TnqStdControl::GetProperty(name);
    const std::string n = upperCase(name);
    if (n == "TEXT")
        result = Variant(Text);
    else if (n == "READONLY")
        result = Variant(ReadOnly);
    return result;
}

void TnqEditControl::RegisterProperties()
{
    TnqStdControl::RegisterProperties();
    PropertyList.AddProperty("Text", pkString);
    PropertyList.AddProperty("ReadOnly", pkBoolean);
}

void TnqEditControl::LoadFromStream(ByteReader& stream)
{
    TnqStdControl::LoadFromStream(stream);
    Text = stream.readString(readingVersion());
    ReadOnly = readBool(stream);
}

void TnqEditControl::SaveToStream(ByteWriter& stream)
{
    TnqStdControl::SaveToStream(stream);
    stream.writeString(Text);
    stream.writeByte(ReadOnly ? 1 : 0);
}

void TnqEditControl::VisitFields(TnqControlFieldVisitor& visitor)
{
    TnqStdControl::VisitFields(visitor);
    visitor.Text("text", Text);
    visitor.Bool("readOnly", ReadOnly);
}

// --- memo --------------------------------------------------------------------------------

TnqMemoControl::TnqMemoControl()
{
    NameStem = "Memo";
    Width = 185;
    Height = 89;
    Color = clWindow;
}

void TnqMemoControl::SetProperty(std::string_view name, const Variant& value)
{
    const std::string n = upperCase(name);
    // Text and Lines are the same content: text that is set is split into lines, and reading it
    // joins them again.
    if (n == "TEXT" || n == "LINES")
        Lines = splitLines(value.toText());
    else if (n == "READONLY")
        ReadOnly = value.toBoolean();
    TnqStdControl::SetProperty(name, value);
}

Variant TnqMemoControl::GetProperty(std::string_view name)
{
    Variant result = TnqStdControl::GetProperty(name);
    const std::string n = upperCase(name);
    if (n == "TEXT" || n == "LINES")
        result = Variant(joinLines(Lines));
    else if (n == "LINES.COUNT")
        result = Variant(int(Lines.size()));
    else if (n == "READONLY")
        result = Variant(ReadOnly);
    return result;
}

Variant TnqMemoControl::CallMethod(std::string_view name, const Variant& p1, const Variant& p2,
                                   const Variant& p3)
{
    Variant result = TnqStdControl::CallMethod(name, p1, p2, p3);
    // Only when the name is a Lines list method is the result replaced and the control redrawn;
    // other names keep the base result.
    if (auto listResult = callStringListMethod(Lines, "LINES", upperCase(name), p1, p2, p3)) {
        result = std::move(*listResult);
        refresh();
    }
    return result;
}

void TnqMemoControl::RegisterProperties()
{
    TnqStdControl::RegisterProperties();
    PropertyList.AddProperty("Lines", pkEditor, PropertyEditor::Text);
    PropertyList.AddProperty("Lines.Count", 0);
    PropertyList.AddProperty("ReadOnly", pkBoolean);
    PropertyList.AddProperty("Text", 0);
}

void TnqMemoControl::LoadFromStream(ByteReader& stream)
{
    TnqStdControl::LoadFromStream(stream);
    // The lines are stored as one joined string and split again on load.
    Lines = splitLines(stream.readString(readingVersion()));
    ReadOnly = readBool(stream);
}

void TnqMemoControl::SaveToStream(ByteWriter& stream)
{
    TnqStdControl::SaveToStream(stream);
    stream.writeString(joinLines(Lines));
    stream.writeByte(ReadOnly ? 1 : 0);
}

void TnqMemoControl::VisitFields(TnqControlFieldVisitor& visitor)
{
    TnqStdControl::VisitFields(visitor);
    visitor.Lines("lines", Lines);
    visitor.Bool("readOnly", ReadOnly);
}

// --- button ------------------------------------------------------------------------------

TnqButtonControl::TnqButtonControl()
{
    NameStem = "Button";
    Width = 75;
    Height = 25;
}

// Setting the modal result overwrites Cancel and Default: mrOk sets Default and clears Cancel, and
// any value other than mrOk or mrCancel clears both.
void TnqButtonControl::SetModalResult(int32_t result)
{
    ModalResult = result;
    Cancel = result == mrCancel;
    Default = result == mrOk;
}

void TnqButtonControl::SetProperty(std::string_view name, const Variant& value)
{
    const std::string n = upperCase(name);
    // Cancel and Default can be set directly here, but the next change to the modal result
    // overwrites them.
    if (n == "CAPTION")
        Caption = value.toText();
    else if (n == "CANCEL")
        Cancel = value.toBoolean();
    else if (n == "DEFAULT")
        Default = value.toBoolean();
    else if (n == "MODALRESULT")
        SetModalResult(value.toInteger());
    TnqStdControl::SetProperty(name, value);
}

Variant TnqButtonControl::GetProperty(std::string_view name)
{
    Variant result = TnqStdControl::GetProperty(name);
    const std::string n = upperCase(name);
    if (n == "CAPTION")
        result = Variant(Caption);
    else if (n == "CANCEL")
        result = Variant(Cancel);
    else if (n == "DEFAULT")
        result = Variant(Default);
    else if (n == "MODALRESULT")
        result = Variant(int(ModalResult));
    return result;
}

void TnqButtonControl::RegisterProperties()
{
    TnqStdControl::RegisterProperties();
    PropertyList.AddProperty("Cancel", pkBoolean);
    PropertyList.AddProperty("Caption", pkString);
    PropertyList.AddProperty("Default", pkBoolean);
    PropertyList.AddEnumProperty("ModalResult", "mrNone;mrOk;mrCancel", {0, 1, 2});
}

void TnqButtonControl::LoadFromStream(ByteReader& stream)
{
    TnqStdControl::LoadFromStream(stream);
    // After the base record come the caption and then the modal result as 16 bits.
    Caption = stream.readString(readingVersion());
    // Only the modal result is kept: Enter and Esc follow from it.
    SetModalResult(stream.readU16());
}

void TnqButtonControl::SaveToStream(ByteWriter& stream)
{
    TnqStdControl::SaveToStream(stream);
    stream.writeString(Caption);
    // Only the low 16 bits are written, and Cancel and Default are not saved.
    stream.writeU16(uint16_t(ModalResult));
}

void TnqButtonControl::VisitFields(TnqControlFieldVisitor& visitor)
{
    TnqStdControl::VisitFields(visitor);
    visitor.Text("caption", Caption);
    int32_t result = ModalResult;
    visitor.Int("modalResult", result);
    // Goes through SetModalResult so that Cancel and Default follow the visited value, which is
    // first cut to 16 bits to match the stream.
    SetModalResult(uint16_t(result));
}

// --- check box and radio button ----------------------------------------------------------

TnqCheckControl::TnqCheckControl(bool round) : round_(round) {}

void TnqCheckControl::SetProperty(std::string_view name, const Variant& value)
{
    const std::string n = upperCase(name);
    if (n == "ALIGNMENT")
        Alignment = uint8_t(value.toInteger());
    else if (n == "CHECKED")
        Checked = value.toBoolean();
    else if (n == "CAPTION")
        Caption = value.toText();
    TnqStdControl::SetProperty(name, value);
}

Variant TnqCheckControl::GetProperty(std::string_view name)
{
    Variant result = TnqStdControl::GetProperty(name);
    const std::string n = upperCase(name);
    if (n == "ALIGNMENT")
        result = Variant(int(Alignment));
    else if (n == "CHECKED")
        result = Variant(Checked);
    else if (n == "CAPTION")
        result = Variant(Caption);
    return result;
}

void TnqCheckControl::RegisterProperties()
{
    TnqStdControl::RegisterProperties();
    PropertyList.AddEnumProperty("Alignment", "taLeftJustify;taRightJustify", {0, 1});
    PropertyList.AddProperty("Checked", pkBoolean);
    PropertyList.AddProperty("Caption", pkString);
}

void TnqCheckControl::LoadFromStream(ByteReader& stream)
{
    TnqStdControl::LoadFromStream(stream);
    Alignment = stream.readByte();
    // Must match the order SaveToStream writes: alignment, checked, then caption.
    Checked = readBool(stream);
    Caption = stream.readString(readingVersion());
}

void TnqCheckControl::SaveToStream(ByteWriter& stream)
{
    TnqStdControl::SaveToStream(stream);
    stream.writeByte(Alignment);
    stream.writeByte(Checked ? 1 : 0);
    stream.writeString(Caption);
}

void TnqCheckControl::VisitFields(TnqControlFieldVisitor& visitor)
{
    TnqStdControl::VisitFields(visitor);
    int32_t alignment = Alignment;
    visitor.Int("alignment", alignment);
    Alignment = uint8_t(alignment);
    visitor.Bool("checked", Checked);
    visitor.Text("caption", Caption);
}

TnqCheckBoxControl::TnqCheckBoxControl() : TnqCheckControl(false)
{
    NameStem = "CheckBox";
    Width = 97;
    Height = 17;
}

TnqRadioButtonControl::TnqRadioButtonControl() : TnqCheckControl(true)
{
    NameStem = "RadioButton";
    Width = 113;
    Height = 17;
}

void TnqRadioButtonControl::SetProperty(std::string_view name, const Variant& value)
{
    TnqCheckControl::SetProperty(name, value);
    // Only setting Checked to true affects other buttons.
    if (upperCase(name) != "CHECKED" || !Checked)
        return;
    TnqPage* page = engineState().ActivePage;
    // Applies only on the active dialog page that holds this button; elsewhere no other button is
    // cleared.
    if (!page || !page->isDialog() || page->IndexOfObject(*this) < 0)
        return;
    // Every other checked radio button on the page is cleared, so the page acts as one group.
    // Their fields are set directly, so this loop never recurses.
    for (const auto& object : page->Objects) {
        auto* other = dynamic_cast<TnqRadioButtonControl*>(object.get());
        if (other && other != this && other->Checked) {
            other->Checked = false;
            other->refresh();
        }
    }
}

// --- list box and combo box --------------------------------------------------------------

void TnqListControl::SetItemIndex(int32_t index)
{
    // An out-of-range index becomes -1: 5 with three items gives -1.
    ItemIndex = index >= 0 && size_t(index) < Items.size() ? index : -1;
}

void TnqListControl::SetProperty(std::string_view name, const Variant& value)
{
    const std::string n = upperCase(name);
    if (n == "ITEMINDEX") {
        SetItemIndex(value.toInteger());
    } else if (n == "ITEMS") {
        Items = splitLines(value.toText());
        // The new list may be shorter, so the old index is checked again.
        SetItemIndex(ItemIndex);
    }
    TnqStdControl::SetProperty(name, value);
}

Variant TnqListControl::GetProperty(std::string_view name)
{
    Variant result = TnqStdControl::GetProperty(name);
    const std::string n = upperCase(name);
    if (n == "ITEMINDEX")
        result = Variant(int(ItemIndex));
    else if (n == "ITEMS.COUNT")
        result = Variant(int(Items.size()));
    else if (n == "ITEMS")
        result = Variant(joinLines(Items));
    return result;
}

Variant TnqListControl::CallMethod(std::string_view name, const Variant& p1, const Variant& p2,
                                   const Variant& p3)
{
    Variant result = TnqStdControl::CallMethod(name, p1, p2, p3);
    // List methods may remove entries, so the index is checked again before redrawing.
    if (auto listResult = callStringListMethod(Items, "ITEMS", upperCase(name), p1, p2, p3)) {
        result = std::move(*listResult);
        SetItemIndex(ItemIndex);
        refresh();
    }
    return result;
}

void TnqListControl::RegisterProperties()
{
    TnqStdControl::RegisterProperties();
    PropertyList.AddProperty("Items", pkEditor, PropertyEditor::Text);
    PropertyList.AddProperty("ItemIndex", pkInteger);
    PropertyList.AddProperty("Items.Count", 0);
}

void TnqListControl::VisitFields(TnqControlFieldVisitor& visitor)
{
    TnqStdControl::VisitFields(visitor);
    // Only the items are visited, not the selected index.
    visitor.Lines("items", Items);
}

TnqListBoxControl::TnqListBoxControl()
{
    NameStem = "ListBox";
    Width = 121;
    Height = 97;
    Color = clWindow;
}

void TnqListBoxControl::LoadFromStream(ByteReader& stream)
{
    TnqStdControl::LoadFromStream(stream);
    // A list box stores only its items; the selected index is not saved.
    Items = stream.readStringList(readingVersion());
}

void TnqListBoxControl::SaveToStream(ByteWriter& stream)
{
    TnqStdControl::SaveToStream(stream);
    stream.writeStringList(Items);
}

std::string LookupDisplayText(std::string_view item)
{
    // A lookup item has the form display;value, and the display part is everything before the
    // first semicolon, or the whole item when there is none.
    return std::string(item.substr(0, item.find(';')));
}

std::string LookupValue(std::string_view item)
{
    const size_t semicolon = item.find(';');
    // Without a semicolon the whole item is the value, returned untrimmed.
    if (semicolon == std::string_view::npos)
        return std::string(item);
    // The value is the rest after the first semicolon, at most 255 bytes.
    std::string_view value = item.substr(semicolon + 1, 255);
    // Never cut a double-byte character in two.
    if (value.size() == 255) {
        // Walks whole characters from the start; if the last one runs past 255 bytes, its first
        // byte is dropped. For example, a two-byte character starting at byte 254 leaves 254
        // bytes.
        size_t i = 0;
        while (i < value.size())
            i += gbkCharLength(value, i);
        if (i > value.size())
            value = value.substr(0, value.size() - 1);
    }
    // The value is trimmed; the display part is not.
    return std::string(trimmed(value));
}

TnqComboBoxControl::TnqComboBoxControl()
{
    NameStem = "ComboBox";
    Width = 145;
    Height = 21;
    Color = clWindow;
}

std::string TnqComboBoxControl::DisplayText() const
{
    // Drop-down style shows whatever was typed. The list styles show the selected item, or nothing
    // when no item is selected, and lookup shows only the display part.
    if (Style == csDropDown)
        return EditText;
    if (ItemIndex < 0)
        return {};
    return Style == csLookup ? LookupDisplayText(Items[size_t(ItemIndex)])
                             : Items[size_t(ItemIndex)];
}

// Differs from DisplayText only for lookup, where it gives the value part: item Red;1 shows Red
// but reads as 1.
std::string TnqComboBoxControl::Text() const
{
    if (Style == csDropDown)
        return EditText;
    if (ItemIndex < 0)
        return {};
    const std::string& item = Items[size_t(ItemIndex)];
    return Style == csLookup ? LookupValue(item) : item;
}

void TnqComboBoxControl::SetText(const std::string& text)
{
    int32_t found = -1;
    // The first matching item wins, and lookup also matches either part of an item. With no match
    // the index stays -1.
    for (size_t i = 0; i < Items.size() && found < 0; ++i) {
        const std::string& item = Items[i];
        if (item == text ||
            (Style == csLookup && (LookupDisplayText(item) == text || LookupValue(item) == text)))
            found = int32_t(i);
    }
    ItemIndex = found;
    // Only drop-down keeps the text as typed; the list styles keep only the selection.
    if (Style == csDropDown)
        EditText = text;
}

void TnqComboBoxControl::SetProperty(std::string_view name, const Variant& value)
{
    const std::string n = upperCase(name);
    if (n == "STYLE") {
        Style = uint8_t(value.toInteger());
    } else if (n == "TEXT") {
        SetText(value.toText());
    } else if (n == "ITEMINDEX" && Style == csDropDown) {
        SetItemIndex(value.toInteger());
        EditText = ItemIndex >= 0 ? Items[size_t(ItemIndex)] : std::string();
    }
    TnqListControl::SetProperty(name, value);
}

Variant TnqComboBoxControl::GetProperty(std::string_view name)
{
    Variant result = TnqListControl::GetProperty(name);
    const std::string n = upperCase(name);
    if (n == "STYLE")
        result = Variant(int(Style));
    else if (n == "TEXT")
        result = Variant(Text());
    return result;
}

void TnqComboBoxControl::RegisterProperties()
{
    TnqListControl::RegisterProperties();
    // The enum values skip 1, so styles are stored as 0, 2 or 3.
    PropertyList.AddEnumProperty("Style", "csDropDown;csDropDownList;csLookup", {0, 2, 3});
    PropertyList.AddProperty("Text", pkString);
}

void TnqComboBoxControl::LoadFromStream(ByteReader& stream)
{
    TnqStdControl::LoadFromStream(stream);
    Items = stream.readStringList(readingVersion());
    const int recordVersion = RecordVersionMajor * 10 + RecordVersionMinor;
    // Style is stored only in records newer than 1.0; older records keep the default style.
    if (recordVersion > 10) {
        // For example, a 2.0 record holding 1 becomes 2 and 0 stays 0, while from 2.1 on the byte
        // is used as stored.
        Style = stream.readByte();
        // Older records numbered the styles without the simple one: 0, 1, 2.
        if (recordVersion <= 20 && Style != 0)
            ++Style;
    }
}

void TnqComboBoxControl::SaveToStream(ByteWriter& stream)
{
    TnqStdControl::SaveToStream(stream);
    stream.writeStringList(Items);
    stream.writeByte(Style);
}

void TnqComboBoxControl::VisitFields(TnqControlFieldVisitor& visitor)
{
    TnqListControl::VisitFields(visitor);
    int32_t style = Style;
    visitor.Int("style", style);
    Style = uint8_t(style);
}

// --- date picker -------------------------------------------------------------------------

TnqDateEditControl::TnqDateEditControl() : Date(today())
{
    NameStem = "DateEdit";
    Width = 145;
    Height = 21;
    Color = clWindow;
}

std::string TnqDateEditControl::DateText() const
{
    // An invalid date shows as empty text.
    if (!isValidDateTime(Date))
        return {};
    const CivilDate d = decodeDate(Date);
    // The long format joins year, month and day with localized text pieces. The short format pads
    // only the year: year 7, month 3, day 5 gives 0007-3-5.
    if (DateFormat == dfLong)
        return std::to_string(d.year) + text(TextId::LongDateYear) + std::to_string(d.month) +
               text(TextId::LongDateMonth) + std::to_string(d.day) + text(TextId::LongDateDay);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%d-%d", d.year, d.month, d.day);
    return buffer;
}

void TnqDateEditControl::SetProperty(std::string_view name, const Variant& value)
{
    const std::string n = upperCase(name);
    // Flooring drops any time of day, keeping only the date.
    if (n == "DATE")
        Date = std::floor(value.toDateTime());
    else if (n == "DATEFORMAT")
        DateFormat = uint8_t(value.toInteger());
    TnqStdControl::SetProperty(name, value);
}

Variant TnqDateEditControl::GetProperty(std::string_view name)
{
    Variant result = TnqStdControl::GetProperty(name);
    const std::string n = upperCase(name);
    if (n == "DATE")
        result = Variant::dateTime(Date);
    else if (n == "DATEFORMAT")
        result = Variant(int(DateFormat));
    return result;
}

void TnqDateEditControl::RegisterProperties()
{
    TnqStdControl::RegisterProperties();
    PropertyList.AddProperty("Date", pkString);
    PropertyList.AddEnumProperty("DateFormat", "dfShort;dfLong", {0, 1});
}

void TnqDateEditControl::LoadFromStream(ByteReader& stream)
{
    TnqStdControl::LoadFromStream(stream);
    // Only the format is stored; the date is not part of the record.
    DateFormat = stream.readByte();
}

void TnqDateEditControl::SaveToStream(ByteWriter& stream)
{
    TnqStdControl::SaveToStream(stream);
    stream.writeByte(DateFormat);
}

void TnqDateEditControl::VisitFields(TnqControlFieldVisitor& visitor)
{
    TnqStdControl::VisitFields(visitor);
    int32_t format = DateFormat;
    visitor.Int("dateFormat", format);
    DateFormat = uint8_t(format);
}

// --- registration ------------------------------------------------------------------------

namespace {

template <class Control>
void registerControl(const char* className, const char* bitmap, TextId hint)
{
    // Each factory makes a new default-constructed control, and the registry ignores a name it
    // already holds.
    addInRegistry().Register({className, [] { return std::make_unique<Control>(); }, bitmap,
                              text(hint), AddInKind::DialogControl});
}

} // namespace

// Registers nine dialog control classes; calling it again adds nothing, because names already
// present are skipped.
void registerDialogControls()
{
    registerControl<TnqLabelControl>("TnqLabelControl", "NQ_LABELCONTROL",
                                     TextId::HintLabelControl);
    registerControl<TnqEditControl>("TnqEditControl", "NQ_EDITCONTROL", TextId::HintEditControl);
    registerControl<TnqMemoControl>("TnqMemoControl", "NQ_MEMOCONTROL", TextId::HintMemoControl);
    registerControl<TnqButtonControl>("TnqButtonControl", "NQ_BUTTONCONTROL",
                                      TextId::HintButtonControl);
    registerControl<TnqCheckBoxControl>("TnqCheckBoxControl", "NQ_CHECKBOXCONTROL",
                                        TextId::HintCheckBoxControl);
    registerControl<TnqRadioButtonControl>("TnqRadioButtonControl", "NQ_RADIOBUTTONCONTROL",
                                           TextId::HintRadioButtonControl);
    registerControl<TnqListBoxControl>("TnqListBoxControl", "NQ_LISTBOXCONTROL",
                                       TextId::HintListBoxControl);
    registerControl<TnqComboBoxControl>("TnqComboBoxControl", "NQ_COMBOBOXCONTROL",
                                        TextId::HintComboBoxControl);
    registerControl<TnqDateEditControl>("TnqDateEditControl", "NQ_DATEEDITCONTROL",
                                        TextId::HintDateEditControl);
}

} // namespace nq
