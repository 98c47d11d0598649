#pragma once
// A report dataset without data: it counts records and is steered by its events. The
// band engine also makes one for a band whose data source is a number of records.

#include "engine/model/report_dataset.h"

namespace nq {

class TnqUserDataset : public TnqDataset {
public:
    using TnqDataset::TnqDataset;
};

} // namespace nq
