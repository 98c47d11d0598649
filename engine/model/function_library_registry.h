#pragma once
// The function libraries expressions may call, in registration order. The expression
// layer registers its libraries here and creates one instance of each.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nq {

class TnqFunctionLibrary;

struct TnqFunctionLibraryClass {
    std::string ClassName;
    std::function<std::unique_ptr<TnqFunctionLibrary>()> Create;
};

class TnqFunctionLibraryRegistry {
public:
    static constexpr size_t kMaxEntries = 32;

    // Registering a class name that is already listed does nothing. A 33rd class throws
    // nq::Error.
    void Register(TnqFunctionLibraryClass libraryClass);
    bool Contains(std::string_view className) const;

    const std::vector<TnqFunctionLibraryClass>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    std::vector<TnqFunctionLibraryClass> entries_;
};

TnqFunctionLibraryRegistry& functionLibraryRegistry();

} // namespace nq
