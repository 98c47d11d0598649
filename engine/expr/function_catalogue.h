#pragma once
// The catalogue of every function, operator and system word with its category and a
// one-line description ("signature/explanation"); the designer lists it.

#include "engine/core/gbk_text.h"

#include <string>
#include <string_view>
#include <vector>

namespace nq {

struct TnqFunctionDesc {
    std::string FunctionName;
    std::string Category;
    std::string Description;
};

class TnqInstalledFunctions {
public:
    // Ignored when the category is empty.
    void Add(std::string_view name, std::string_view category, std::string_view description);
    // The description of the first entry of that name (any letter case); empty when absent.
    std::string Description(std::string_view name) const;
    // Each category once, sorted.
    StringList Categories() const;
    // The names of a category, sorted; the category "所有函数" lists every name.
    StringList Names(std::string_view category) const;

    const std::vector<TnqFunctionDesc>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }

private:
    std::vector<TnqFunctionDesc> entries_;
};

// The engine's catalogue, filled with the built-in words on first use.
TnqInstalledFunctions& installedFunctions();

// The signature (before the first "/") and the explanation (after it) of a description.
std::string descriptionSignature(std::string_view description);
std::string descriptionExplanation(std::string_view description);

} // namespace nq
