#pragma once
// The report's data dictionary as the template stores it: variables with their
// categories, field and dataset aliases, band data-source aliases, hidden datasets.
// Every value is kept as text, as the template holds it.

#include "engine/core/gbk_text.h"

#include <memory>
#include <string>
#include <vector>

namespace nq {

// Kept by the expression layer: which names denote dataset fields, and the values
// scripts assign to dictionary variables while a report runs.
struct TnqDictionaryCache;

struct TnqNameValue {
    std::string Name;
    std::string Value;
    friend bool operator==(const TnqNameValue&, const TnqNameValue&) = default;
};

using TnqNameValueList = std::vector<TnqNameValue>;

class TnqDataDictionary {
public:
    // A name starting with one blank is a category; any other name is a variable whose
    // value is its expression text.
    TnqNameValueList Variables;
    TnqNameValueList FieldAliases;
    TnqNameValueList BandDatasources;
    StringList DisabledDatasets;
    // Filled lazily while names are looked up; emptied whenever a build starts.
    std::shared_ptr<TnqDictionaryCache> Cache;

    // Empties the three name/value lists.
    void Clear();
};

} // namespace nq
