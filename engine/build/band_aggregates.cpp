// Accumulating a data band's aggregates record by record, and resetting them after
// the band that shows them printed; storing group values after a group header printed.
//
// An accumulator's key is four fields, each followed by the byte 1: the name of the
// band showing the value (for a per-column copy, the column number and then the
// name), the function code, the expression text and the flag text ("1": also count
// the records of the data band while it is invisible).

#include "engine/build/page_run.h"
#include "engine/build/report_runner.h"
#include "engine/build/run_band.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/core/gbk_text.h"
#include "engine/expr/expr_globals.h"
#include "engine/expr/variant_ops.h"
#include "engine/model/band_view.h"

#include <array>
#include <string>
#include <string_view>

namespace nq {
namespace {

constexpr char kFieldEnd = '\x01';
constexpr char kSum = 11;
constexpr char kMin = 12;
constexpr char kMax = 13;
constexpr char kAvg = 14;
constexpr char kCount = 15;

constexpr double kMinStart = 1e300;

// The fields of a key, without their end bytes. A key has at most five fields that are
// read (a column, the band's name, the code, the expression and the flag), so they are
// kept in place: this runs for every key of every record.
class KeyFields {
public:
    explicit KeyFields(std::string_view key)
    {
        size_t start = 0;
        for (size_t i = 0; i < key.size(); ++i) {
            if (key[i] == kFieldEnd) {
                add(key.substr(start, i - start));
                start = i + 1;
            }
        }
        if (start < key.size())
            add(key.substr(start));
    }

    size_t size() const { return count_ - first_; }
    bool empty() const { return size() == 0; }
    // Only the first kKept fields are kept; the count is the key's whole count.
    std::string_view operator[](size_t i) const { return fields_[first_ + i]; }
    void dropFirst() { ++first_; }

private:
    static constexpr size_t kKept = 6;

    void add(std::string_view field)
    {
        if (count_ < kKept)
            fields_[count_] = field;
        ++count_;
    }

    std::array<std::string_view, kKept> fields_{};
    size_t first_ = 0;
    size_t count_ = 0;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

Variant startValue(char code)
{
    return code == kMin ? Variant(kMinStart) : Variant(0);
}

} // namespace

void TnqRunBand::Aggregate(bool crossColumn)
{
    EngineState& state = engineState();
    const bool holdsCells = HasCrossObjects();
    const bool perColumn = holdsCells && crossColumn;
    const std::string column = std::to_string(state.ColPos);
    if (perColumn) {
        // Every key of the cross columns ("0") gets its copy for the current column.
        bool created = true;
        while (created) {
            created = false;
            for (int i = 0; i < Values.Count(); ++i) {
                const std::string& key = Values.Name(i);
                if (key.size() < 2 || key[0] != '0' || key[1] != kFieldEnd)
                    continue;
                const std::string copy = column + key.substr(1);
                if (Values.IndexOf(copy) < 0) {
                    Values.Register(copy, Variant(0), Values.Holder(i));
                    created = true;
                    break;
                }
            }
        }
    }

    std::string lastExpression;
    bool haveLast = false;
    Variant value;
    int current = -1;
    try {
        for (int i = 0; i < Values.Count(); ++i) {
            current = i;
            std::string_view key = Values.Name(i);
            // Keys of other columns are passed over before they are taken apart: a row
            // of many columns holds many of them.
            if (perColumn ? !(key.size() > column.size() && key.starts_with(column) &&
                              key[column.size()] == kFieldEnd)
                          : holdsCells && !key.empty() && isDigit(key[0]))
                continue;
            KeyFields fields(key);
            if (perColumn) {
                if (fields.empty() || fields[0] != column)
                    continue;
                fields.dropFirst();
            } else if (holdsCells && !fields.empty() && !fields[0].empty() &&
                       isDigit(fields[0][0])) {
                continue; // a column total: it takes the records of its column only
            }
            if (fields.size() < 4 || fields[1].empty())
                continue;
            const char code = fields[1][0];
            const std::string_view expression = fields[2];
            const std::string_view flag = trimmed(fields[3]);
            if (code != kCount) {
                if (!haveLast || expression != lastExpression) {
                    lastExpression.assign(expression);
                    value = exprGlobals().Parser.Calc(lastExpression);
                }
                haveLast = true;
            } else {
                haveLast = false;
            }
            if (!Visible && flag != "1")
                continue;
            // A record without a value (an empty field) takes no part in a sum, an
            // average, a minimum or a maximum; it still counts.
            if (code != kCount && (value.isNull() || value.isEmpty()))
                continue;
            const int32_t taken = Values.Taken(i);
            Variant accumulator = Values.Value(i);
            switch (code) {
            case kSum:
            case kAvg:
                accumulator = add(accumulator, value);
                break;
            case kMin:
                // The first value is the minimum so far, whatever the starting value.
                if (taken == 0 || compare(value, accumulator) < 0)
                    accumulator = value;
                break;
            case kMax:
                if (taken == 0 || compare(value, accumulator) > 0)
                    accumulator = value;
                break;
            case kCount:
                accumulator = add(accumulator, Variant(1));
                break;
            default:
                break;
            }
            Values.SetValue(i, accumulator);
            Values.SetTaken(i, taken + 1);
        }
    } catch (const std::exception& error) {
        reportTotallingError(current, error);
    }
}

void TnqRunBand::reportTotallingError(int keyIndex, const std::exception& error)
{
    // Named like any object error: the object whose text holds the call, with the data
    // band over whose records it totals and the call itself in the message.
    EngineState& state = engineState();
    KeyFields fields(Values.Name(keyIndex));
    if (!fields.empty() && !fields[0].empty() && isDigit(fields[0][0]))
        fields.dropFirst();
    std::string call;
    if (fields.size() >= 4 && !fields[1].empty()) {
        static const char* const names[] = {"SUM", "MIN", "MAX", "AVG", "COUNT"};
        const int code = fields[1][0];
        if (code >= kSum && code <= kCount)
            call = std::string(names[code - kSum]) + "(" + std::string(fields[2]) + ")";
    }
    state.ActiveView = Values.Holder(keyIndex);
    if (!state.ActiveView)
        state.ActiveView = View;
    std::string message = (call.empty() ? Name : call + " over " + Name) + ": " + error.what();
    Run.Runner.ReportError(Error(message));
}

void TnqRunBand::ResetValues()
{
    if (isGroupHeader())
        storeGroupValues();
    else
        resetShownAccumulators();
}

void TnqRunBand::storeGroupValues()
{
    for (TnqRunBand* header = this; header; header = header->Next)
        header->LastGroupValue = exprGlobals().Parser.CalcPostfix(header->GroupCondition);
}

void TnqRunBand::resetShownAccumulators()
{
    // A band may show the totals of several data bands; each keeps them under the
    // band's name, and each key starts again with no value taken.
    for (TnqBand* shown : AggregateSources) {
        TnqAccumulators& values = shown->Values;
        for (int i = 0; i < values.Count(); ++i) {
            const KeyFields fields(values.Name(i));
            if (fields.empty())
                continue;
            const bool perColumnCopy = !fields[0].empty() && isDigit(fields[0][0]);
            const size_t nameField = perColumnCopy ? 1 : 0;
            const size_t codeField = nameField + 1;
            if (fields.size() <= codeField || !sameText(fields[nameField], Name))
                continue;
            const char code = fields[codeField].empty() ? 0 : fields[codeField][0];
            values.SetValue(i, startValue(code));
            values.SetTaken(i, 0);
        }
    }
}

void TnqRunBand::ResetAllValues()
{
    for (int i = 0; i < Values.Count(); ++i) {
        const KeyFields fields(Values.Name(i));
        const bool perColumnCopy = !fields.empty() && !fields[0].empty() && isDigit(fields[0][0]);
        const size_t codeField = perColumnCopy ? 2 : 1;
        const char code =
            fields.size() > codeField && !fields[codeField].empty() ? fields[codeField][0] : 0;
        Values.SetValue(i, startValue(code));
        Values.SetTaken(i, 0);
    }
}

} // namespace nq
