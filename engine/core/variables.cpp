/*
 * Stores named values in a vector of name/value entries and compares names case-insensitively
 * through compareText and sameText. When sorted_ is set, entries stay in compareText order,
 * lookups use lowerBound's binary search and new entries go to their sorted place. Otherwise
 * entries keep insertion order and lookups scan linearly. Renaming an entry or assigning into a
 * sorted list re-sorts it.
 */
#include "engine/core/variables.h"

#include "engine/core/gbk_text.h"

#include <algorithm>

namespace nq {

size_t TnqVariables::lowerBound(std::string_view name) const
{
    // Needs the entries to be in compareText order already, so it is only called when sorted_ is
    // set.
    auto it = std::lower_bound(
        entries_.begin(), entries_.end(), name,
        [](const Entry& e, std::string_view n) { return compareText(e.name, n) < 0; });
    return size_t(it - entries_.begin());
}

void TnqVariables::sortEntries()
{
    // Stable, so entries whose names compare equal keep their relative order.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return compareText(a.name, b.name) < 0;
    });
}

int TnqVariables::IndexOf(std::string_view name) const
{
    if (sorted_) {
        size_t at = lowerBound(name);
        // The entry lower_bound finds is a match only when its name is the same text; otherwise
        // the name is absent.
        return at < entries_.size() && sameText(entries_[at].name, name) ? int(at) : -1;
    }
    // An unsorted list can hold the same name twice, because Insert does not check for it there;
    // the scan returns the first.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (sameText(entries_[i].name, name))
            return int(i);
    return -1;
}

TVariable* TnqVariables::Find(std::string_view name)
{
    int i = IndexOf(name);
    return i < 0 ? nullptr : &entries_[size_t(i)].variable;
}

const TVariable* TnqVariables::Find(std::string_view name) const
{
    int i = IndexOf(name);
    return i < 0 ? nullptr : &entries_[size_t(i)].variable;
}

void TnqVariables::SetVariable(std::string_view name, const Variant& value)
{
    if (TVariable* v = Find(name)) {
        v->Value = value;
        return;
    }
    // An unknown name is appended when the list is unsorted, or placed at its sorted position so
    // the list stays ordered without a re-sort.
    size_t at = sorted_ ? lowerBound(name) : entries_.size();
    entries_.insert(entries_.begin() + std::ptrdiff_t(at),
                    Entry{std::string(name), TVariable{value}});
}

Variant TnqVariables::GetVariable(std::string_view name) const
{
    const TVariable* v = Find(name);
    return v ? v->Value : Variant::null();
}

const std::string& TnqVariables::Name(int index) const
{
    static const std::string none;
    return index >= 0 && index < Count() ? entries_[size_t(index)].name : none;
}

void TnqVariables::SetName(int index, std::string_view name)
{
    if (index < 0 || index >= Count())
        return;
    entries_[size_t(index)].name = std::string(name);
    // A rename can move the entry, so afterwards the index passed in may no longer refer to it.
    if (sorted_)
        sortEntries();
}

Variant TnqVariables::Value(int index) const
{
    return index >= 0 && index < Count() ? entries_[size_t(index)].variable.Value : Variant(0);
}

void TnqVariables::SetValue(int index, const Variant& value)
{
    if (index >= 0 && index < Count())
        entries_[size_t(index)].variable.Value = value;
}

void TnqVariables::Insert(int position, std::string_view name)
{
    Entry entry{std::string(name), TVariable{Variant(0)}};
    if (sorted_) {
        if (IndexOf(name) >= 0)
            return;
        entries_.insert(entries_.begin() + std::ptrdiff_t(lowerBound(name)), std::move(entry));
        return;
    }
    // Out-of-range positions are clamped: with 3 entries, position -2 inserts at 0 and position 9
    // appends at 3.
    size_t at = size_t(std::clamp(position, 0, Count()));
    entries_.insert(entries_.begin() + std::ptrdiff_t(at), std::move(entry));
}

void TnqVariables::Delete(int index)
{
    if (index >= 0 && index < Count())
        entries_.erase(entries_.begin() + index);
}

void TnqVariables::Assign(const TnqVariables& other)
{
    if (&other == this)
        return;
    entries_ = other.entries_;
    // Only an unsorted source needs sorting here; a sorted source is copied in its order.
    if (sorted_ && !other.sorted_)
        sortEntries();
}

void TnqVariables::SetSorted(bool sorted)
{
    if (sorted == sorted_)
        return;
    // Turning sorting off keeps the current order; turning it on sorts once.
    sorted_ = sorted;
    if (sorted_)
        sortEntries();
}

} // namespace nq
