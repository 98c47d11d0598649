/*
 * Connects aggregate calls in expressions to the accumulators kept on data bands. aggregateCall
 * picks a mode from the engine state. While aggregates are prepared, registerCall records a key
 * built by aggregateKey with the data band and links the active band to it. While the report
 * prints, readCall finds a source band through sourceOf, rebuilds the same key and turns the
 * stored value into the call's result. TAggregateFunctionsSplitter finds the calls in bracketed
 * text beforehand.
 */
#include "engine/expr/aggregate_calls.h"

#include "engine/core/engine_state.h"
#include "engine/expr/messages.h"
#include "engine/expr/parser.h"
#include "engine/expr/variant_ops.h"
#include "engine/model/band.h"
#include "engine/model/data_dictionary.h"
#include "engine/model/enums.h"
#include "engine/model/view.h"

#include <algorithm>

namespace nq {
namespace {

// Ends each field of an accumulator key, and separates a cross-tab column position from a band
// name in key prefixes.
constexpr char kFieldEnd = '\x01';

// The band holds objects that belong to another band: cross-tab cells.
bool holdsCrossCells(const TnqBand& band)
{
    // A listed view whose Parent is another band marks this band as showing cross-tab cells; null
    // entries are skipped.
    return std::any_of(band.Objects.begin(), band.Objects.end(),
                       [&](const TnqView* v) { return v && v->Parent != &band; });
}

// Registers nothing when the call names a band other than the data band being prepared. It also
// registers nothing when the call names no band and that data band is not of the type the active
// band totals: a group footer's unnamed SUM registers only against a master data band. In every
// case the call yields the text "0".
Variant registerCall(TnqAggregateKind kind, const std::string& expression,
                     const std::string& bandName, const std::string& flag)
{
    EngineState& state = engineState();
    TnqBand* dataBand = state.AggregateBand;
    TnqBand* active = state.ActiveBand;
    const Variant none("0");
    if (!dataBand || !active)
        return none;
    std::string name(trimmed(bandName));
    if (name.empty()) {
        if (dataBand->BandType != aggregateDataBandType(active->BandType))
            return none;
        name = dataBand->Name;
    }
    if (!sameText(name, dataBand->Name))
        return none;
    std::string prefix = active->Name;
    // Bands showing cross-tab cells, other than cross footers, key their accumulators as "0", the
    // separator, then the band name.
    if (active->BandType != btCrossFooter && holdsCrossCells(*active))
        prefix = std::string("0") + kFieldEnd + active->Name;
    // MIN starts at 1e300 and every other kind at 0; readCall shows neither start for MIN or MAX
    // until a value has been taken.
    Variant start = kind == TnqAggregateKind::Min ? Variant(1e300) : Variant(0);
    dataBand->Values.Register(aggregateKey(prefix, kind, expression, flag), start,
                              state.ActiveView);
    // AggregateSource is the band registered last; AggregateSources holds each distinct band once,
    // in the order first registered, for sourceOf.
    active->AggregateSource = dataBand;
    auto& sources = active->AggregateSources;
    if (std::find(sources.begin(), sources.end(), dataBand) == sources.end())
        sources.push_back(dataBand);
    return none;
}

// The data band whose accumulators a call of the band reads: the one the call names,
// or for a call naming none the last registered data band of the type the band totals.
TnqBand* sourceOf(const TnqBand& active, const std::string& bandName)
{
    const std::string_view name = trimmed(bandName);
    const int defaultType = aggregateDataBandType(active.BandType);
    // The search runs from the end, so the latest registered match wins.
    for (auto it = active.AggregateSources.rbegin(); it != active.AggregateSources.rend(); ++it) {
        TnqBand* source = *it;
        if (name.empty() ? source->BandType == defaultType : sameText(source->Name, name))
            return source;
    }
    return active.AggregateSource;
}

// Rebuilds the registration key to find the accumulator. A missing source gives the text "0" and a
// missing key gives null.
Variant readCall(TnqAggregateKind kind, const std::string& expression, const std::string& bandName,
                 const std::string& flag)
{
    EngineState& state = engineState();
    TnqBand* active = state.ActiveBand;
    if (!active || !active->AggregateSource)
        return Variant("0");
    std::string prefix = active->Name;
    TnqBand* source = sourceOf(*active, bandName);
    // A cross data band reads its source's source, keyed by the current column and the source's
    // name: column 3 of a band fed by X gives "3", the separator, then "X".
    if (active->BandType == btCrossData) {
        prefix = std::to_string(state.ColPos) + kFieldEnd + active->AggregateSource->Name;
        source = active->AggregateSource->AggregateSource;
        if (!source)
            return Variant("0");
    }
    const int index = source->Values.IndexOf(aggregateKey(prefix, kind, expression, flag));
    if (index < 0)
        return Variant::null();
    const Variant value = source->Values.Value(index);
    const int32_t taken = source->Values.Taken(index);
    switch (kind) {
    case TnqAggregateKind::Min:
    case TnqAggregateKind::Max:
        // No value yet: nothing to show, rather than the starting value.
        return taken > 0 ? value : Variant();
    case TnqAggregateKind::Avg:
        // The running sum divided by the count taken: 30 over 4 rows gives 7.5; with none taken
        // the result is empty.
        return taken > 0 ? divide(value, Variant(double(taken))) : Variant();
    default:
        return value;
    }
}

} // namespace

// Example: prefix "Footer1", SUM, "[Qty]", flag "1" gives Footer1, byte 1, code 11, byte 1, [Qty],
// byte 1, 1, byte 1. Registration and reading must build identical keys, or the read finds
// nothing.
std::string aggregateKey(std::string_view prefix, TnqAggregateKind kind,
                         std::string_view expression, std::string_view flag)
{
    std::string key;
    key.reserve(prefix.size() + expression.size() + flag.size() + 6);
    key.append(prefix);
    key += kFieldEnd;
    key += static_cast<char>(kind);
    key += kFieldEnd;
    key.append(expression);
    key += kFieldEnd;
    key.append(flag);
    key += kFieldEnd;
    return key;
}

int aggregateDataBandType(int bandType)
{
    switch (bandType) {
    case btReportSummary:
    case btPageFooter:
    case btMasterFooter:
    case btGroupFooter:
        return btMasterData;
    case btDetailFooter:
        return btDetailData;
    case btSubDetailFooter:
        return btSubDetailData;
    case btCrossFooter:
        return btCrossData;
    default:
        return -1;
    }
}

Variant aggregateCall(TnqAggregateKind kind, const std::string& expression,
                      const std::string& bandName, const std::string& flag)
{
    if (engineState().PreparingAggregates)
        return registerCall(kind, expression, bandName, flag);
    return readCall(kind, expression, bandName, flag);
}

// matchFuncs_ and variables_ are declared before splitter_, so both exist when splitter_ takes
// them; that declaration order must stay.
TAggregateFunctionsSplitter::TAggregateFunctionsSplitter(StringList& SplitTo,
                                                         const TnqDataDictionary* dictionary)
    : matchFuncs_{"AVG", "COUNT", "MAX", "MIN", "SUM"}, splitter_(matchFuncs_, &variables_, SplitTo)
{
    // The variables are filled after splitter_ is built; splitter_ was given the address of
    // variables_.
    if (dictionary)
        for (const TnqNameValue& v : dictionary->Variables)
            variables_.SetVariable(v.Name, Variant(v.Value));
}

void TAggregateFunctionsSplitter::SplitMemo(const StringList& lines)
{
    for (const std::string& line : lines) {
        // Stepping by whole GBK characters keeps a trail byte equal to '[' from being taken as a
        // bracket.
        for (size_t pos = 0; pos < line.size();) {
            if (line[pos] != '[') {
                pos += gbkCharLength(line, pos);
                continue;
            }
            size_t start = pos;
            size_t end = pos;
            std::string inner = TnqParser::GetBracketed(line, start, end);
            // An unclosed bracket leaves end at start: the '[' is passed over and the scan resumes
            // at the next byte.
            if (end == start) {
                ++pos;
                continue;
            }
            // Each bracketed part is split on its own, brackets restored, and the scan goes on
            // after its closing bracket.
            splitter_.Split("[" + inner + "]");
            pos = end + 1;
        }
    }
}

void TAggregateFunctionsSplitter::SplitScript(const StringList& compiledLines)
{
    SplitMemo(compiledLines);
}

} // namespace nq
