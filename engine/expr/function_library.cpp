/*
 * Keeps one live instance per entry of the object model's function-library registry and offers
 * calls to those instances. functionLibraries brings the instance list in line with the registry
 * on every call, creating instances only from the first entry that changed. callFunctionLibraries
 * stops at the first library whose sorted name list contains the name.
 */
#include "engine/expr/function_library.h"

#include "engine/expr/rmb_function_library.h"
#include "engine/expr/std_function_library.h"
#include "engine/model/function_library_registry.h"

#include <algorithm>
#include <memory>

namespace nq {
namespace {

struct Instance {
    std::string className;
    std::unique_ptr<TnqFunctionLibrary> library;
};

std::vector<Instance>& instances()
{
    static std::vector<Instance> list;
    return list;
}

// Keeps one instance per registry entry, in the registry's order.
void syncInstances()
{
    const auto& entries = functionLibraryRegistry().entries();
    auto& list = instances();
    // The first position whose class name differs from the registry ends the matching prefix.
    // Everything from there is dropped and rebuilt, so a library registered early in the list
    // recreates every instance after it.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i < list.size() && list[i].className == entries[i].ClassName)
            continue;
        list.resize(i);
        for (size_t k = i; k < entries.size(); ++k)
            list.push_back(
                {entries[k].ClassName, entries[k].Create ? entries[k].Create() : nullptr});
        return;
    }
    // Every existing instance matched; this trims instances left over when the registry has become
    // shorter.
    list.resize(entries.size());
}

} // namespace

void TnqFunctionLibrary::SetNames(StringList names)
{
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return compareText(a, b) < 0; });
    list_ = std::move(names);
}

bool TnqFunctionLibrary::OnFunction(std::string_view Name, const Variant& p1, const Variant& p2,
                                    const Variant& p3, Variant& Val)
{
    // The binary search needs list_ sorted in the same compareText order that SetNames used; the
    // position found becomes the function number passed to DoFunction.
    auto it = std::lower_bound(
        list_.begin(), list_.end(), Name,
        [](const std::string& a, std::string_view b) { return compareText(a, b) < 0; });
    if (it == list_.end() || !sameText(*it, Name))
        return false;
    DoFunction(int(it - list_.begin()), p1, p2, p3, Val);
    return true;
}

void registerStandardFunctionLibraries()
{
    functionLibraryRegistry().Register(
        {"TnqStdFunctionLibrary", [] { return std::make_unique<TnqStdFunctionLibrary>(); }});
    functionLibraryRegistry().Register(
        {"TMyFunctionLibrary", [] { return std::make_unique<TMyFunctionLibrary>(); }});
}

std::vector<TnqFunctionLibrary*> functionLibraries()
{
    syncInstances();
    std::vector<TnqFunctionLibrary*> out;
    for (const Instance& i : instances())
        if (i.library)
            out.push_back(i.library.get());
    return out;
}

bool callFunctionLibraries(std::string_view Name, const Variant& p1, const Variant& p2,
                           const Variant& p3, Variant& Val)
{
    for (TnqFunctionLibrary* library : functionLibraries())
        if (library->OnFunction(Name, p1, p2, p3, Val))
            return true;
    return false;
}

} // namespace nq
