#pragma once
// A named list of values: the data dictionary's variables, the report's global
// variables, the script constants, the accumulators of aggregates. Names compare
// case-insensitively. The list keeps insertion order, or is sorted by name and then
// found by binary search.

#include "engine/core/variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace nq {

// One value of the list, owned by it.
struct TVariable {
    Variant Value;
};

class TnqVariables {
public:
    // Sets the value of the named entry, adding the entry (at the end, or at its sorted
    // place) when there is none.
    void SetVariable(std::string_view name, const Variant& value);
    // The entry's value, or null when there is no such entry.
    Variant GetVariable(std::string_view name) const;
    // The entry's value record, or nullptr.
    TVariable* Find(std::string_view name);
    const TVariable* Find(std::string_view name) const;
    int IndexOf(std::string_view name) const;

    int Count() const { return int(entries_.size()); }
    // Out of range: the empty string.
    const std::string& Name(int index) const;
    // Renames in place; out of range does nothing.
    void SetName(int index, std::string_view name);
    // Out of range: integer 0.
    Variant Value(int index) const;
    // Out of range does nothing.
    void SetValue(int index, const Variant& value);

    // Adds the name with value integer 0 at the given position (at its sorted place
    // when the list is sorted; a name already present is then ignored).
    void Insert(int position, std::string_view name);
    // Out of range does nothing.
    void Delete(int index);
    void Clear() { entries_.clear(); }
    void Assign(const TnqVariables& other);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);

private:
    struct Entry {
        std::string name;
        TVariable variable;
    };

    // Index of the first entry not below `name` in a sorted list.
    size_t lowerBound(std::string_view name) const;
    void sortEntries();

    std::vector<Entry> entries_;
    bool sorted_ = false;
};

} // namespace nq
