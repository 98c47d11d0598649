#pragma once
// The run-time band the band engine builds from a band object while a report is built.
// Only what report objects reach through their named properties is declared here; the
// band engine owns the rest of its life.

#include <cstdint>
#include <functional>
#include <string>

namespace nq {

class TnqPage;
class TnqBandView;
class TnqDataset;

class TnqBand {
public:
    TnqPage* Page = nullptr;
    TnqBandView* View = nullptr; // none for a placeholder band
    TnqBand* ChildBand = nullptr;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    std::string Name;
    bool Visible = true;
    TnqDataset* DataSet = nullptr;
    std::string GroupCondition; // the parser's postfix form
};

// What band properties ask of the band engine while a report is built; the engine
// installs it when it starts.
struct TnqBandHooks {
    // Gives the band the dataset named by a data-source text (a dataset name or a count).
    std::function<void(TnqBand& band, const std::string& dataSource)> AssignDataSource;
};

TnqBandHooks& bandHooks();

} // namespace nq
