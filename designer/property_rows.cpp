/*
 * Builds the property inspector's rows for the current selection, or for the current page when
 * nothing is selected, and turns a typed value back into a property change. Rebuild collects the
 * properties that every shown object shares, sorts them by name and fills each row with the text
 * all the objects agree on, leaving it blank where they differ. Apply finds the row and parses the
 * text by the row's kind bits. It hands the value to applyToPage or applyToObjects, which record
 * undo and mark the document modified, then calls Rebuild so the rows show the result. The chooser
 * helpers list the current page's objects followed by the pages, and select by position.
 */
#include "designer/property_rows.h"

#include "designer/designer_document.h"
#include "designer/designer_options.h"
#include "designer/designer_windows.h"
#include "designer/restrictions.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/band_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/script_constants.h"
#include "platform/gbk_codec.h"
#include "platform/services.h"
#include "platform/ui.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>

namespace nq {
namespace {

// Puts the argument in place of the first "%s" only; a message without one is returned unchanged.
std::string withArgument(TextId id, std::string_view argument)
{
    std::string message = text(id);
    if (const size_t at = message.find("%s"); at != std::string::npos)
        message.replace(at, 2, argument);
    return message;
}

std::string fixedTwo(double value)
{
    // Two decimals for lengths shown in units: 12.5 gives "12.50".
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return std::string(buffer, r.ptr);
}

// General notation with four significant digits ("36", "0.5", "1.8").
std::string general4(double value)
{
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 4);
    return std::string(buffer, r.ptr);
}

std::optional<double> parseFloat(std::string_view text)
{
    // Trims the text, takes "," as the decimal point and drops one leading '+'. The rest must
    // parse in full, so "1.5mm" and an empty text give nothing.
    std::string s(trimmed(text));
    std::replace(s.begin(), s.end(), ',', '.');
    if (!s.empty() && s.front() == '+')
        s.erase(0, 1);
    double value = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        return std::nullopt;
    return value;
}

// Decimal, or "$" followed by hex digits.
std::optional<int32_t> parseInteger(std::string_view text)
{
    // One sign, then an optional "$" for hex: "-12", "+7" and "$FF" all read.
    std::string_view s = trimmed(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    }
    if (s.empty())
        return std::nullopt;
    uint64_t value = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        return std::nullopt;
    // Example: "$FFFFFFFF" fits 32 unsigned bits and comes back as -1 through the unsigned cast,
    // so eight hex digits keep their bits.
    if (base == 16 && !negative && value <= UINT32_MAX)
        return int32_t(uint32_t(value)); // a colour or bit set written in hex
    // Every other case must fit int32 as a signed number: "2147483648" gives nothing, while
    // "-2147483648" and "-$1" (-1) read.
    const int64_t signedValue = negative ? -int64_t(value) : int64_t(value);
    if (value > uint64_t(INT64_MAX) || signedValue < INT32_MIN || signedValue > INT32_MAX)
        return std::nullopt;
    return int32_t(signedValue);
}

// A change to these names counts as a move, checked with mayMove in applyToObjects.
bool isPositionName(std::string_view name)
{
    return sameText(name, "Left") || sameText(name, "Top");
}

// A change to these names counts as a resize, checked with maySize in applyToObjects.
bool isSizeName(std::string_view name)
{
    return sameText(name, "Width") || sameText(name, "Height");
}

} // namespace

std::string colourText(int32_t colour)
{
    // A colour that has a script constant is shown by the first matching constant's name. Any
    // other colour is shown as "$" and eight hex digits, and colourFromText reads either form
    // back.
    for (const TnqScriptConstant& c : colourScriptConstants()) {
        if (c.Value == colour)
            return c.Name;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "$%08X", unsigned(uint32_t(colour)));
    return buffer;
}

std::optional<int32_t> colourFromText(std::string_view text)
{
    const std::string_view t = trimmed(text);
    // Constant names are matched without regard to case before any number, so a name is never read
    // as an integer.
    for (const TnqScriptConstant& c : colourScriptConstants()) {
        if (sameText(c.Name, t))
            return c.Value;
    }
    return parseInteger(t);
}

PropertyRows::PropertyRows(DesignerDocument& document) : doc_(document) {}

const PropertyRow* PropertyRows::CurrentRow() const
{
    // Nothing is current when the list is empty or current_ is -1.
    return current_ >= 0 && current_ < int(rows_.size()) ? &rows_[current_] : nullptr;
}

void PropertyRows::SetCurrent(int index)
{
    // Out-of-range indexes are ignored. The name is kept as well, so Rebuild can find the same row
    // after the list changes.
    if (index < 0 || index >= int(rows_.size()))
        return;
    current_ = index;
    currentName_ = rows_[index].Name;
}

int PropertyRows::IndexOf(std::string_view name) const
{
    // Case-insensitive linear search; -1 when no row has the name.
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (sameText(rows_[i].Name, name))
            return int(i);
    }
    return -1;
}

TnqView* PropertyRows::ShownObject() const
{
    return doc_.CurrentObject();
}

bool PropertyRows::lengthsInUnits() const
{
    // Lengths are shown in the chosen unit, except when that unit is pixels or the page is a
    // dialog page; then they stay in pixels.
    return doc_.Options.Units != DesignUnits::Pixels && !doc_.CurrentPage().isDialog();
}

void PropertyRows::Rebuild()
{
    // Property lists depend on the page the objects stand on (a band's child bands).
    engineState().ActivePage = &doc_.CurrentPage();
    rows_.clear();
    const std::vector<TnqView*> objects = doc_.SelectedInListOrder();
    std::vector<TnqObject*> shown;
    // With nothing selected, the current page itself is shown, named by its 1-based position:
    // index 1 gives "Page2". Several objects show no name.
    if (objects.empty()) {
        shown.push_back(&doc_.CurrentPage());
        shownName_ = "Page" + std::to_string(doc_.CurrentPageIndex() + 1);
    } else {
        shown.assign(objects.begin(), objects.end());
        shownName_ = objects.size() == 1 ? objects.front()->Name : std::string();
    }
    // Each shown object fills its PropertyList before the lists are compared.
    for (TnqObject* o : shown)
        o->RegisterProperties();

    // The first object's list supplies the candidates with their kind, editor and enum names. Kind
    // 0 and names already taken are skipped, so a name repeated in the list still gives one row.
    for (const TnqPropertyDescriptor& d : shown.front()->PropertyList) {
        if (d.Kind == 0 || IndexOf(d.Name) >= 0)
            continue;
        // Properties with the pkNameMemoTag bit are left out when more than one object is shown;
        // applyToObjects relies on this for "Name".
        if (shown.size() > 1 && (d.Kind & pkNameMemoTag))
            continue;
        // A row is kept only if every other object has a property of that name with a nonzero
        // kind.
        const bool shared = std::all_of(shown.begin() + 1, shown.end(), [&](TnqObject* o) {
            const TnqPropertyDescriptor* other = o->PropertyList.Find(d.Name);
            return other && other->Kind != 0;
        });
        if (!shared)
            continue;
        rows_.push_back({d.Name, {}, d.Kind, d.Editor, d.EnumNames, d.EnumValues});
    }
    // Rows that compareText finds equal keep the first object's list order.
    std::stable_sort(rows_.begin(), rows_.end(), [](const PropertyRow& a, const PropertyRow& b) {
        return compareText(a.Name, b.Name) < 0;
    });

    for (PropertyRow& row : rows_) {
        if (row.readOnly()) {
            // Read-only rows show their name in parentheses instead of a value.
            row.Value = "(" + row.Name + ")";
            continue;
        }
        // The shown value is the one all objects agree on, and the first difference empties it and
        // ends the loop. Example: widths 10 and 10 show "10", while 10 and 12 show nothing.
        std::optional<std::string> common;
        for (TnqObject* o : shown) {
            std::string shown = showValue(row, *o);
            if (!common) {
                common = std::move(shown);
            } else if (*common != shown) {
                common = std::string();
                break;
            }
        }
        row.Value = common.value_or(std::string());
    }

    // The row the user chose stays current whenever it is there (the page's rows shown
    // for a moment, during an undo, do not make the user lose it).
    const int kept = IndexOf(currentName_);
    // Otherwise the first row, or -1 for an empty list. currentName_ is left as it was, so the
    // chosen name survives a rebuild that lacks it.
    current_ = kept >= 0 ? kept : (rows_.empty() ? -1 : 0);
}

std::string PropertyRows::showValue(const PropertyRow& row, TnqObject& object) const
{
    // Any exception while reading or converting gives an empty text, so one failing property does
    // not stop the rows from being built.
    try {
        const Variant v = object.GetProperty(row.Name);
        if (v.isEmpty() || v.isNull())
            return {};
        // Lengths are pixels in the model. They are shown in units with two decimals, or as pixels
        // with four significant digits.
        if (row.Kind & pkLength) {
            const double pixels = v.toFloat();
            return lengthsInUnits() ? fixedTwo(unitsFromPixels(pixels, doc_.Options.Units))
                                    : general4(pixels);
        }
        if (row.Kind & pkBoolean)
            return v.toBoolean() ? "True" : "False";
        if (row.Kind & pkColor)
            return colourText(v.toInteger());
        // A value is shown by its name when both lists hold a pair with that value. Otherwise, and
        // for a non-numeric value, the variant's own text is shown.
        if ((row.Kind & pkEnum) && v.isNumeric()) {
            const int32_t value = v.toInteger();
            for (size_t i = 0; i < row.EnumValues.size() && i < row.EnumNames.size(); ++i) {
                if (row.EnumValues[i] == value)
                    return row.EnumNames[i];
            }
        }
        return v.toText();
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<Variant> PropertyRows::parse(const PropertyRow& row, const std::string& typed,
                                           const Variant& current, std::string& error) const
{
    // The kind bits are tried in order: length, boolean, colour, enum, integer, float. On failure
    // nothing is returned and error holds the message for the user. A row with none of these bits
    // keeps the typed text untrimmed.
    const std::string t(trimmed(typed));
    if (row.Kind & pkLength) {
        // A length typed in units becomes pixels; typed in pixels, it is read as a float or an
        // integer depending on pkFloat.
        if (lengthsInUnits()) {
            if (const auto value = parseFloat(t))
                return Variant(pixelsFromUnits(*value, doc_.Options.Units));
            error = withArgument(TextId::InvalidFloatValue, t);
            return std::nullopt;
        }
        if (row.Kind & pkFloat) {
            if (const auto value = parseFloat(t))
                return Variant(*value);
            error = withArgument(TextId::InvalidFloatValue, t);
            return std::nullopt;
        }
        if (const auto value = parseInteger(t))
            return Variant(int(*value));
        error = withArgument(TextId::InvalidIntegerValue, t);
        return std::nullopt;
    }
    if (row.Kind & pkBoolean) {
        if (sameText(t, "True"))
            return Variant(true);
        if (sameText(t, "False"))
            return Variant(false);
        // Any integer also counts: "0" is false and "5" is true.
        if (const auto value = parseInteger(t))
            return Variant(*value != 0);
        error = text(TextId::InvalidVariantConversion);
        return std::nullopt;
    }
    if (row.Kind & pkColor) {
        if (const auto value = colourFromText(t))
            return Variant(int(*value));
        error = withArgument(TextId::InvalidIntegerValue, t);
        return std::nullopt;
    }
    if (row.Kind & pkEnum) {
        // Some enumerations list names the property keeps as text (a band's child band,
        // a group's master band); the others keep the name's value.
        const bool byName = current.isString();
        for (size_t i = 0; i < row.EnumNames.size(); ++i) {
            if (sameText(row.EnumNames[i], t))
                return byName ? Variant(row.EnumNames[i])
                              : Variant(int(i < row.EnumValues.size() ? row.EnumValues[i] : 0));
        }
        if (byName)
            return Variant(t);
        if (const auto value = parseInteger(t))
            return Variant(int(*value));
        error = withArgument(TextId::InvalidIntegerValue, t);
        return std::nullopt;
    }
    if (row.Kind & pkInteger) {
        if (const auto value = parseInteger(t))
            return Variant(int(*value));
        error = withArgument(TextId::InvalidIntegerValue, t);
        return std::nullopt;
    }
    if (row.Kind & pkFloat) {
        if (const auto value = parseFloat(t))
            return Variant(*value);
        error = withArgument(TextId::InvalidFloatValue, t);
        return std::nullopt;
    }
    return Variant(typed);
}

PropertyEditResult PropertyRows::Apply(std::string_view name, const std::string& typed)
{
    const int index = IndexOf(name);
    if (index < 0)
        return {};
    // Taken by value, since rows_ is cleared by the Rebuild at the end.
    const PropertyRow row = rows_[index];
    if (row.readOnly())
        return {};
    const std::vector<TnqView*> objects = doc_.SelectedInListOrder();
    TnqObject& first = objects.empty() ? static_cast<TnqObject&>(doc_.CurrentPage())
                                       : static_cast<TnqObject&>(*objects.front());
    // If reading the current value fails, current stays a default Variant.
    Variant current;
    try {
        current = first.GetProperty(row.Name);
    } catch (const std::exception&) {
    }
    std::string error;
    const std::optional<Variant> value = parse(row, typed, current, error);
    if (!value)
        return {PropertyEditResult::Outcome::Invalid, error};
    PropertyEditResult result;
    // An exception thrown while applying comes back as Invalid, carrying the exception's text.
    try {
        result = objects.empty() ? applyToPage(row, *value) : applyToObjects(row, *value);
    } catch (const std::exception& e) {
        result = {PropertyEditResult::Outcome::Invalid, e.what()};
    }
    // Rebuilt whether the edit succeeded or failed, so the rows show what the objects now hold.
    Rebuild();
    return result;
}

PropertyEditResult PropertyRows::applyToPage(const PropertyRow& row, const Variant& value)
{
    TnqPage& page = doc_.CurrentPage();
    // Changing the page's Type on a page with objects asks first, and any answer but Yes cancels
    // with nothing changed.
    const bool typeChange = sameText(row.Name, "Type") && value.toInteger() != page.PageKind;
    if (typeChange && !page.Objects.empty()) {
        const platform::MessageResult answer = platform::ui().messageBox(
            platform::utf8ToGbk("这将删除该页所有对象."), text(TextId::WarningCaption),
            platform::MessageIcon::Warning, platform::MessageButtons::YesNo);
        if (answer != platform::MessageResult::Yes)
            return {PropertyEditResult::Outcome::Cancelled, {}};
        // Kept for undo, as a deletion from the surface would be.
        std::vector<TnqView*> all;
        for (const auto& o : page.Objects)
            all.push_back(o.get());
        doc_.RecordDelete(all);
        page.Objects.clear();
    }
    page.SetProperty(row.Name, value);
    // The printer settles the paper again (a size or orientation it does not take).
    page.ChangePaper(page.PaperCode, page.PaperWidth, page.PaperHeight,
                     page.PaperBin == 0xFFFF ? -1 : page.PaperBin, page.Orientation);
    doc_.SetModified(true);
    // The surface is built again for the page (a report or a dialog page).
    doc_.OnPageChanged();
    return {PropertyEditResult::Outcome::Applied, {}};
}

PropertyEditResult PropertyRows::applyToObjects(const PropertyRow& row, const Variant& value)
{
    const std::vector<TnqView*> objects = doc_.SelectedInListOrder();
    // An empty name, a name held by another object, an unchanged name or an object that may not be
    // modified returns an empty result and changes nothing.
    if (sameText(row.Name, "Name")) {
        // Only ever one object: several selected show no "Name" row.
        TnqView& object = *objects.front();
        const std::string newName(trimmed(value.toText()));
        const TnqView* holder = doc_.Report().FindObject(newName);
        if (newName.empty() || !mayModify(object) || (holder && holder != &object) ||
            newName == object.Name)
            return {};
        std::vector<TnqView*> changed{&object};
        // Bands on the current page whose ChildBand names the object, compared without case, take
        // the new name as well. They are recorded for undo in the same step, so the link survives
        // the rename.
        for (const auto& o : doc_.CurrentPage().Objects) {
            auto* band = dynamic_cast<TnqBandView*>(o.get());
            if (band && band != &object && !band->ChildBand.empty() &&
                sameText(band->ChildBand, object.Name))
                changed.push_back(band);
        }
        doc_.RecordChange(changed);
        for (size_t i = 1; i < changed.size(); ++i)
            changed[i]->SetProperty("ChildBand", Variant(newName));
        object.SetProperty("Name", Variant(newName));
    } else {
        std::vector<TnqView*> changed;
        for (TnqView* o : objects) {
            // Left and Top need move permission, Width and Height need size permission, and
            // anything else needs modify permission. Objects without it are skipped, and if none
            // remain nothing is recorded or changed.
            const bool allowed = isPositionName(row.Name) ? mayMove(*o)
                                 : isSizeName(row.Name)   ? maySize(*o)
                                                          : mayModify(*o);
            if (allowed)
                changed.push_back(o);
        }
        if (changed.empty())
            return {};
        doc_.RecordChange(changed);
        for (TnqView* o : changed)
            o->SetProperty(row.Name, value);
    }
    doc_.SetModified(true);
    doc_.NotifyObjectsChanged();
    return {PropertyEditResult::Outcome::Applied, {}};
}

std::string PropertyRows::ChooserCaption() const
{
    const std::vector<TnqView*> objects = doc_.SelectedInListOrder();
    // The page shows as "PageN: TnqPage" and one object as its name and kind; several objects give
    // an empty caption.
    if (objects.empty())
        return shownName_ + ": TnqPage";
    if (objects.size() > 1)
        return {};
    return shownName_ + ": " + objectKind(*objects.front());
}

StringList PropertyRows::ChooserEntries() const
{
    // The current page's objects come in list order, then "Page1" to "PageN"; Choose takes the
    // same positions.
    StringList entries;
    for (const auto& o : doc_.CurrentPage().Objects)
        entries.push_back(o->Name);
    for (int i = 1; i <= doc_.Report().Pages.Count(); ++i)
        entries.push_back("Page" + std::to_string(i));
    return entries;
}

void PropertyRows::Choose(int entry)
{
    // By position, not by text: an object may be called "PageHeader1".
    TnqPage& page = doc_.CurrentPage();
    const int objectCount = int(page.Objects.size());
    if (entry < 0)
        return;
    if (entry < objectCount) {
        doc_.Select(*page.Objects[entry]);
        return;
    }
    // Example: with three objects, entry 4 is pageIndex 1, the second page. Choosing the current
    // page clears the selection so the page itself is shown; choosing another page makes it
    // current.
    const int pageIndex = entry - objectCount;
    if (pageIndex >= doc_.Report().Pages.Count())
        return;
    if (pageIndex == doc_.CurrentPageIndex())
        doc_.ClearSelection();
    else
        doc_.SetCurrentPage(pageIndex);
}

StringList PropertyRows::DropDownItems(const PropertyRow& row)
{
    // Booleans offer "False" and "True", colours the constant names that colourText shows, and
    // enums their names; other kinds have no list.
    if (row.Kind & pkBoolean)
        return {"False", "True"};
    if (row.Kind & pkColor) {
        StringList names;
        for (const TnqScriptConstant& c : colourScriptConstants())
            names.push_back(c.Name);
        return names;
    }
    if (row.Kind & pkEnum)
        return row.EnumNames;
    return {};
}

} // namespace nq
