#pragma once
// The named properties an object registers: what scripts may reach and what the
// designer's inspector lists, in registration order.

#include "engine/core/gbk_text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nq {

// Kind bits of a property. A kind of 0 means the entry exists for scripts only.
inline constexpr uint32_t pkString = 1;
inline constexpr uint32_t pkInteger = 2;
inline constexpr uint32_t pkFloat = 4;
inline constexpr uint32_t pkBoolean = 8;
inline constexpr uint32_t pkColor = 16;
inline constexpr uint32_t pkEnum = 32;
inline constexpr uint32_t pkEditor = 64;
inline constexpr uint32_t pkLength = 128;      // report units, shown in the designer's unit
inline constexpr uint32_t pkNameMemoTag = 256; // Name, Memo and Tag

// Which designer dialog edits a property; the designer maps these to its windows.
enum class PropertyEditor : uint8_t {
    None,
    Text, // text and script editor
    Tag,
    Restrictions,
    Font,
    DisplayFormat,
    Highlight,
    DataSource, // dataset chooser of a band
    Picture,
    DataField, // field chooser
    PageScript,
    RichText, // rich text editor
};

struct TnqPropertyDescriptor {
    std::string Name; // up to 32 characters
    uint32_t Kind = 0;
    PropertyEditor Editor = PropertyEditor::None;
    StringList EnumNames;            // kind pkEnum only
    std::vector<int32_t> EnumValues; // one per name
};

class TnqPropertyList {
public:
    static constexpr size_t kMaxNameLength = 32;

    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const TnqPropertyDescriptor& operator[](size_t i) const { return entries_[i]; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    void AddProperty(std::string_view name, uint32_t kind,
                     PropertyEditor editor = PropertyEditor::None);
    // `names` separated by ";"; `values` one per name (fewer values: the rest count on
    // from the last one given, or from 0).
    void AddEnumProperty(std::string_view name, std::string_view names,
                         std::vector<int32_t> values = {});

    // The first entry with that name (case-insensitive), or nullptr.
    const TnqPropertyDescriptor* Find(std::string_view name) const;

private:
    std::vector<TnqPropertyDescriptor> entries_;
};

} // namespace nq
