/*
 * Stores a band's aggregate keys in a vector kept in entry order, found by a case-insensitive
 * linear scan. Every index accessor accepts out-of-range indices, so the -1 from IndexOf can be
 * passed straight to them. Also holds the process-wide band hooks.
 */
#include "engine/model/band.h"

#include "engine/core/gbk_text.h"

namespace nq {

const std::string& TnqAccumulators::Name(int index) const
{
    // Static so that a reference can still be returned for an out-of-range index.
    static const std::string none;
    return index >= 0 && index < Count() ? entries_[size_t(index)].key : none;
}

Variant TnqAccumulators::Value(int index) const
{
    return index >= 0 && index < Count() ? entries_[size_t(index)].value : Variant::null();
}

int32_t TnqAccumulators::Taken(int index) const
{
    return index >= 0 && index < Count() ? entries_[size_t(index)].taken : 0;
}

TnqView* TnqAccumulators::Holder(int index) const
{
    return index >= 0 && index < Count() ? entries_[size_t(index)].holder : nullptr;
}

void TnqAccumulators::SetValue(int index, const Variant& value)
{
    if (index >= 0 && index < Count())
        entries_[size_t(index)].value = value;
}

void TnqAccumulators::SetTaken(int index, int32_t taken)
{
    if (index >= 0 && index < Count())
        entries_[size_t(index)].taken = taken;
}

int TnqAccumulators::IndexOf(std::string_view key) const
{
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (sameText(entries_[i].key, key))
            return int(i);
    }
    return -1;
}

void TnqAccumulators::SetVariable(std::string_view key, const Variant& value)
{
    // An existing key keeps its count and holder; a new key starts with taken 0 and no holder.
    const int index = IndexOf(key);
    if (index >= 0)
        entries_[size_t(index)].value = value;
    else
        entries_.push_back(Entry{std::string(key), value, 0, nullptr});
}

Variant TnqAccumulators::GetVariable(std::string_view key) const
{
    // IndexOf gives -1 for an unknown key, and Value turns that into null.
    return Value(IndexOf(key));
}

void TnqAccumulators::Register(std::string_view key, const Variant& start, TnqView* holder)
{
    const int index = IndexOf(key);
    if (index < 0) {
        entries_.push_back(Entry{std::string(key), start, 0, holder});
        return;
    }
    Entry& entry = entries_[size_t(index)];
    // Starting again resets the value and the count but keeps the first holder: if object A
    // registers a key and then B does, A stays its holder.
    entry.value = start;
    entry.taken = 0;
    if (!entry.holder)
        entry.holder = holder;
}

TnqBandHooks& bandHooks()
{
    static TnqBandHooks hooks;
    return hooks;
}

} // namespace nq
