#pragma once
// How a band's data-source text becomes a report dataset, how dotted component names
// are found, and which database dataset bare field names in expressions refer to.

#include "engine/model/report_dataset.h"
#include "platform/db_dataset.h"

#include <memory>
#include <string_view>

namespace nq {

class TnqReport;

struct ResolvedDataset {
    TnqDataset* dataset = nullptr;
    // Set when the band owns the dataset (a count such as "5"): it lives as long as the band.
    std::unique_ptr<TnqDataset> owned;
    bool isVirtual() const { return owned != nullptr; }
};

// "Name" among the owner's components; "Form.Name" in a global form or data module;
// "Form.Component.Name" inside that form's component. Anything not found gives nullptr;
// a failing lookup raises "Missing NAME".
platform::Component* FindComponentByPath(const platform::Component* owner, std::string_view name);

// A text starting with a digit 1..9 is a record count: a new counting dataset the caller
// owns. Any other text names a report dataset found from `owner`; nothing found gives
// no dataset, a component that is no report dataset is an error. A resulting dataset
// has had its Init called.
ResolvedDataset ResolveDataset(const platform::Component* owner, std::string_view description);

// The dataset a band of that type gets for its data-source text while the report's pages
// are set up: none for a group header (the text is its condition) or a cross-tab list
// (a text with ";"); a master data band still without one in a simple report takes the
// report's own dataset.
ResolvedDataset ResolveBandDataset(const TnqReport& report, int bandType,
                                   std::string_view dataSource);

// The database dataset of the data band that the band being printed belongs to, or
// nullptr (see the band types in the source).
platform::DbDataSet* DefaultDataSet();

} // namespace nq
