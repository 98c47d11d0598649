#pragma once
// The run-time band the band engine builds from a band object while a report is built.
// Only what report objects reach through their named properties is declared here; the
// band engine owns the rest of its life.

#include "engine/core/variables.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nq {

class TnqPage;
class TnqBandView;
class TnqDataset;
class TnqView;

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

    // What expressions, scripts and aggregate calls read and change while the band prints.
    uint8_t BandType = 22;                // the band type code (none until set up)
    TnqBand* Prev = nullptr;              // previous band in the chain of its type
    std::vector<TnqView*> Objects;        // the objects the band prints
    int32_t LineNo = 0;                   // LINE#
    int32_t LineThroughNo = 0;            // LINETHROUGH#
    TnqBand* AggregateSource = nullptr;   // data band whose accumulators this band shows
    TnqVariables Values;                  // aggregate key -> accumulator (data bands)
    int32_t AggregatedCount = 0;          // records aggregated since the last reset
    int32_t NewPageRequests = 0;          // NEWPAGE calls of the band's script in this print
    int32_t NewColumnRequests = 0;        // NEWCOLUMN calls
    bool CurYAssigned = false;            // the script set CURY after asking for either
};

// What band properties ask of the band engine while a report is built; the engine
// installs it when it starts.
struct TnqBandHooks {
    // Gives the band the dataset named by a data-source text (a dataset name or a count).
    std::function<void(TnqBand& band, const std::string& dataSource)> AssignDataSource;
};

TnqBandHooks& bandHooks();

} // namespace nq
