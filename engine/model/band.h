#pragma once
// The run-time band the band engine builds from a band object while a report is built.
// Only what report objects reach through their named properties is declared here; the
// band engine owns the rest of its life.

#include "engine/core/variant.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nq {

class TnqPage;
class TnqBandView;
class TnqDataset;
class TnqView;

// The totals a data band keeps for the bands that show them: aggregate key -> value.
// Each key also counts the values it took since it last started again (an average
// divides by that count, and a minimum, maximum or average that took none is empty)
// and remembers the object whose text holds the call, to name it when totalling fails.
// Keys compare case-insensitively and keep the order in which they were entered.
class TnqAccumulators {
public:
    int Count() const { return int(entries_.size()); }
    // Out of range: the empty string.
    const std::string& Name(int index) const;
    // Out of range: null.
    Variant Value(int index) const;
    int32_t Taken(int index) const;
    TnqView* Holder(int index) const;
    // Out of range does nothing.
    void SetValue(int index, const Variant& value);
    void SetTaken(int index, int32_t taken);

    int IndexOf(std::string_view key) const;
    // Sets the key's value, adding the key at the end when it is new; the count of
    // values taken is kept.
    void SetVariable(std::string_view key, const Variant& value);
    // The key's value, or null when there is no such key.
    Variant GetVariable(std::string_view key) const;
    // Adds the key, or starts it again, with its starting value and no value taken. The
    // first object to register a key is the one named for it.
    void Register(std::string_view key, const Variant& start, TnqView* holder);
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        std::string key;
        Variant value;
        int32_t taken = 0;
        TnqView* holder = nullptr;
    };
    std::vector<Entry> entries_;
};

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
    uint8_t BandType = 22;              // the band type code (none until set up)
    TnqBand* Prev = nullptr;            // previous band in the chain of its type
    std::vector<TnqView*> Objects;      // the objects the band prints
    int32_t LineNo = 0;                 // LINE#
    int32_t LineThroughNo = 0;          // LINETHROUGH#
    TnqBand* AggregateSource = nullptr; // data band whose accumulators this band shows
    // Every data band whose accumulators this band shows, in the order they were
    // registered: one footer may total several data bands (AggregateSource is the last).
    std::vector<TnqBand*> AggregateSources;
    TnqAccumulators Values;        // aggregate key -> accumulator (data bands)
    int32_t NewPageRequests = 0;   // NEWPAGE calls of the band's script in this print
    int32_t NewColumnRequests = 0; // NEWCOLUMN calls
    bool CurYAssigned = false;     // the script set CURY after asking for either
};

// What band properties ask of the band engine while a report is built; the engine
// installs it when it starts.
struct TnqBandHooks {
    // Gives the band the dataset named by a data-source text (a dataset name or a count).
    std::function<void(TnqBand& band, const std::string& dataSource)> AssignDataSource;
};

TnqBandHooks& bandHooks();

} // namespace nq
