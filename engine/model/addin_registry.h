#pragma once
// The classes of add-in objects (rich text, dialog controls) that templates may hold,
// registered when the module starts. Objects of type code 10 are created by looking
// their stored class name up here.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nq {

class TnqView;

enum class AddInKind : uint8_t { ReportObject = 0, DialogControl = 1 };

struct TnqAddInEntry {
    std::string ClassName; // "TnqRichView", ...
    std::function<std::unique_ptr<TnqView>()> Create;
    std::string ButtonBitmap; // resource name of the toolbar bitmap
    std::string ButtonHint;
    AddInKind Kind = AddInKind::ReportObject;
};

class TnqAddInRegistry {
public:
    static constexpr size_t kMaxEntries = 32;

    // Registering a class name that is already present does nothing. A 33rd class
    // throws nq::Error.
    void Register(TnqAddInEntry entry);
    // Exact comparison of the class name; nullptr when absent.
    const TnqAddInEntry* Find(std::string_view className) const;

    const std::vector<TnqAddInEntry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    std::vector<TnqAddInEntry> entries_;
};

TnqAddInRegistry& addInRegistry();

} // namespace nq
