#pragma once
// What the object viewer ("对象查看器") shows and does, without a window: the rows of
// the properties the selected objects share (or of the current page when nothing is
// selected), their values as text in the designer's units, the object chooser's entries,
// and turning an edited text back into a value on every selected object, with undo.

#include "engine/core/gbk_text.h"
#include "engine/core/variant.h"
#include "engine/model/property_list.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nq {

class DesignerDocument;
class TnqObject;
class TnqView;

// One row (a property the shown objects share).
struct PropertyRow {
    std::string Name;
    std::string Value; // GBK; empty when the objects disagree
    uint32_t Kind = 0;
    PropertyEditor Editor = PropertyEditor::None;
    StringList EnumNames;
    std::vector<int32_t> EnumValues;

    bool hasEditor() const { return (Kind & pkEditor) != 0; }
    // Boolean, colour and enumeration rows choose from a list.
    bool hasDropDown() const { return (Kind & (pkBoolean | pkColor | pkEnum)) != 0; }
    // An editor row takes typed text only when it is a string too (the row "Name").
    bool readOnly() const { return hasEditor() && (Kind & pkString) == 0; }
};

// What became of an edited text.
struct PropertyEditResult {
    enum class Outcome {
        Applied,   // at least one object (or the page) took the value
        Unchanged, // nothing could take it (restrictions, a name in use)
        Cancelled, // the user said No
        Invalid,   // the text is no value of the row's kind; Message says why
    };
    Outcome Result = Outcome::Unchanged;
    std::string Message; // GBK
};

class PropertyRows {
public:
    explicit PropertyRows(DesignerDocument& document);

    // After every selection, page or object change; the current row stays by name.
    void Rebuild();

    const std::vector<PropertyRow>& Rows() const { return rows_; }
    int Current() const { return current_; }
    const PropertyRow* CurrentRow() const;
    void SetCurrent(int index);
    // The row of that name (case-insensitive), or -1.
    int IndexOf(std::string_view name) const;

    // The object the editors work on: the selected object highest in z-order, or nullptr
    // for the page.
    TnqView* ShownObject() const;
    // The heading's name: "Page" and the page's number, the one selected object's name,
    // or empty for several objects.
    const std::string& ShownName() const { return shownName_; }
    // The closed chooser: the shown name, ": " and its class name (empty for several).
    std::string ChooserCaption() const;
    // The open chooser: the current page's objects in list order, then "Page1", "Page2", ...
    StringList ChooserEntries() const;
    // Selects the object at that entry alone, or shows the page it names.
    void Choose(int entry);

    // What a row's drop-down offers: "False" and "True", the 42 colour names, or the
    // enumeration's names.
    static StringList DropDownItems(const PropertyRow& row);

    // Makes the text the value of the row of that name on the selection or the page;
    // the rows are rebuilt afterwards. A page that changes its "Type" while it holds
    // objects asks first ("警告", "这将删除该页所有对象.") through the platform's ui.
    PropertyEditResult Apply(std::string_view name, const std::string& typed);

private:
    // Lengths in the designer's unit (millimetres or inches on a report page), or in
    // whole pixels (pixels chosen, or a dialog page).
    bool lengthsInUnits() const;
    std::string showValue(const PropertyRow& row, TnqObject& object) const;
    // The value typed for the row, or nothing with `error` set.
    std::optional<Variant> parse(const PropertyRow& row, const std::string& typed,
                                 const Variant& current, std::string& error) const;
    PropertyEditResult applyToPage(const PropertyRow& row, const Variant& value);
    PropertyEditResult applyToObjects(const PropertyRow& row, const Variant& value);

    DesignerDocument& doc_;
    std::vector<PropertyRow> rows_;
    int current_ = -1;
    std::string currentName_;
    std::string shownName_;
};

// A colour as the viewer shows it: its name among the 42, or "$" and eight hex digits.
std::string colourText(int32_t colour);
// A colour name (any case), a decimal number or "$" and hex digits.
std::optional<int32_t> colourFromText(std::string_view text);

} // namespace nq
