/*
 * Builds property descriptors and appends them in registration order. Names are cut to
 * `kMaxNameLength`. Enum names are split on ';' and their value list is filled out to match.
 * `Find` searches linearly, ignoring case, and returns the first match.
 */
#include "engine/model/property_list.h"

namespace nq {
namespace {

std::string limitedName(std::string_view name)
{
    // `substr` returns a name shorter than the limit whole.
    return std::string(name.substr(0, TnqPropertyList::kMaxNameLength));
}

} // namespace

void TnqPropertyList::AddProperty(std::string_view name, uint32_t kind, PropertyEditor editor)
{
    TnqPropertyDescriptor d;
    d.Name = limitedName(name);
    d.Kind = kind;
    d.Editor = editor;
    entries_.push_back(std::move(d));
}

void TnqPropertyList::AddEnumProperty(std::string_view name, std::string_view names,
                                      std::vector<int32_t> values)
{
    TnqPropertyDescriptor d;
    d.Name = limitedName(name);
    d.Kind = pkEnum;
    // "a;;b" yields "a", "", "b". A trailing ";" adds no empty name, and empty `names` yields no
    // names at all.
    while (!names.empty()) {
        const size_t sep = names.find(';');
        d.EnumNames.emplace_back(names.substr(0, sep));
        names = sep == std::string_view::npos ? std::string_view{} : names.substr(sep + 1);
    }
    // Values {5} with three names become {5, 6, 7}. With no values given, numbering starts at 0.
    int32_t next = values.empty() ? 0 : values.back() + 1;
    while (values.size() < d.EnumNames.size())
        values.push_back(next++);
    // Values beyond the number of names are dropped.
    values.resize(d.EnumNames.size());
    d.EnumValues = std::move(values);
    entries_.push_back(std::move(d));
}

const TnqPropertyDescriptor* TnqPropertyList::Find(std::string_view name) const
{
    for (const TnqPropertyDescriptor& d : entries_) {
        // The returned pointer points into `entries_`, so any later Add may invalidate it when the
        // vector reallocates.
        if (sameText(d.Name, name))
            return &d;
    }
    return nullptr;
}

} // namespace nq
