/*
 * Keeps one process-wide list of add-in classes; Register checks for a known name before the size
 * limit, so registering an existing name again never throws.
 */
#include "engine/model/addin_registry.h"

#include "engine/core/errors.h"
#include "engine/model/view.h"

namespace nq {

void TnqAddInRegistry::Register(TnqAddInEntry entry)
{
    if (Find(entry.ClassName))
        return;
    if (entries_.size() >= kMaxEntries)
        throw Error("Too many add-in object classes (" + entry.ClassName + ")");
    entries_.push_back(std::move(entry));
}

const TnqAddInEntry* TnqAddInRegistry::Find(std::string_view className) const
{
    for (const TnqAddInEntry& e : entries_) {
        if (e.ClassName == className)
            return &e;
    }
    return nullptr;
}

TnqAddInRegistry& addInRegistry()
{
    // Created on first call and shared by every later caller.
    static TnqAddInRegistry registry;
    return registry;
}

} // namespace nq
