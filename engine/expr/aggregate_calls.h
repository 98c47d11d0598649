#pragma once
// Aggregate calls (SUM, AVG, MAX, MIN, COUNT) as expressions see them. Before a report
// runs, each call found in the bands that show totals is evaluated once to register its
// key with the data band that accumulates it; while the report prints, the call reads
// the accumulated value. The band engine does the accumulating.

#include "engine/core/gbk_text.h"
#include "engine/core/variables.h"
#include "engine/core/variant.h"
#include "engine/expr/function_splitter.h"

#include <string>
#include <string_view>

namespace nq {

class TnqBand;
class TnqDataDictionary;

// The function code of a key.
enum class TnqAggregateKind : char { Sum = 11, Min = 12, Max = 13, Avg = 14, Count = 15 };

// The key of an accumulator: prefix, function code, expression text and flag text
// ("1": rows of an invisible band count too), each followed by the byte 1.
std::string aggregateKey(std::string_view prefix, TnqAggregateKind kind,
                         std::string_view expression, std::string_view flag);

// The data band type whose totals a band of type `bandType` shows when a call names
// no band; -1 for band types that show none.
int aggregateDataBandType(int bandType);

// Registration or print mode, after the engine state's PreparingAggregates flag.
// `expression`, `bandName` and `flag` are argument texts as written (for COUNT the
// band name is also the expression).
Variant aggregateCall(TnqAggregateKind kind, const std::string& expression,
                      const std::string& bandName, const std::string& flag);

// Finds aggregate calls in the bracketed parts of text lines and compiled scripts,
// following the report's dictionary variables.
class TAggregateFunctionsSplitter {
public:
    TAggregateFunctionsSplitter(StringList& SplitTo, const TnqDataDictionary* dictionary);
    void SplitMemo(const StringList& lines);
    void SplitScript(const StringList& compiledLines);

private:
    StringList matchFuncs_;
    TnqVariables variables_;
    TnqFunctionSplitter splitter_;
};

} // namespace nq
