/*
 * Keeps one process-wide list of function library classes, each a name with a factory.
 * Registration ignores a name already listed and refuses to grow past kMaxEntries.
 */
#include "engine/model/function_library_registry.h"

#include "engine/core/errors.h"

namespace nq {

void TnqFunctionLibraryRegistry::Register(TnqFunctionLibraryClass libraryClass)
{
    // The duplicate check comes before the size check, so registering a listed name again never
    // throws, even when the list is full.
    if (Contains(libraryClass.ClassName))
        return;
    if (entries_.size() >= kMaxEntries)
        throw Error("Too many function libraries (" + libraryClass.ClassName + ")");
    entries_.push_back(std::move(libraryClass));
}

bool TnqFunctionLibraryRegistry::Contains(std::string_view className) const
{
    for (const TnqFunctionLibraryClass& c : entries_) {
        if (c.ClassName == className)
            return true;
    }
    return false;
}

TnqFunctionLibraryRegistry& functionLibraryRegistry()
{
    // The registry is built on the first call and shared by every caller after that.
    static TnqFunctionLibraryRegistry registry;
    return registry;
}

} // namespace nq
