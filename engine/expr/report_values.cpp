/*
 * Turns the names met in report text into values. GetValue tries, in order, the host's OnGetValue
 * event, the dictionary, the report words, the global variables and then GetSystemValue, and as a
 * last resort evaluates the name itself as an expression; an empty Variant marks not-found-yet
 * between steps. Two guards stop self-reference: EvaluatingName in exprGlobals keeps a name from
 * being evaluated inside its own evaluation, and a static flag in calcWidth keeps CALCWIDTH from
 * measuring itself.
 */
#include "engine/expr/report_values.h"

#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/expr/dictionary.h"
#include "engine/expr/expr_globals.h"
#include "engine/expr/object_names.h"
#include "engine/model/band.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"

namespace nq {
namespace {

// The band whose record counters LINE# and LINETHROUGH# show: the active band when it
// has a dataset, otherwise the last band its Prev links lead to.
TnqBand* recordBand()
{
    TnqBand* band = engineState().ActiveBand;
    if (!band || band->DataSet)
        return band;
    // The guard caps the walk at 10000 steps, so a cycle of Prev links still ends.
    for (int guard = 0; band->Prev && guard < 10000; ++guard)
        band = band->Prev;
    return band;
}

int32_t calcWidth()
{
    TnqView* view = engineState().ActiveView;
    if (!view)
        return 0;
    // A text holding CALCWIDTH itself is measured with its Width in that place.
    static bool measuring = false;
    // NeededWidth may meet CALCWIDTH again; with the flag set, that inner use gets the plain
    // Width. The flag is cleared on both paths, so an exception never leaves it set.
    auto* memo = dynamic_cast<TnqMemoView*>(view);
    if (!memo || measuring)
        return view->Width;
    measuring = true;
    try {
        const int32_t width = memo->NeededWidth();
        measuring = false;
        return width;
    } catch (...) {
        measuring = false;
        throw;
    }
}

bool reportWord(const std::string& name, Variant& value)
{
    EngineState& s = engineState();
    if (name == "VALUE")
        value = exprGlobals().CurrentValue;
    else if (name == "PAGE#")
        value = Variant(s.PageNo + 1);
    else if (name == "DATE")
        value = Variant::dateTime(s.RunDate);
    else if (name == "TIME")
        value = Variant::dateTime(s.RunTime);
    else if (name == "LINE#") {
        TnqBand* band = recordBand();
        value = Variant(band ? band->LineNo : 0);
    } else if (name == "LINETHROUGH#") {
        TnqBand* band = recordBand();
        value = Variant(band ? band->LineThroughNo : 0);
    } else if (name == "COLUMN#")
        value = Variant(s.ColPos);
    else if (name == "CURRENT#")
        value = Variant(s.CurPos);
    else if (name == "TOTALPAGES")
        value = Variant(s.TotalPages);
    else if (name == "CALCWIDTH")
        value = Variant(calcWidth());
    else
        return false;
    return true;
}

} // namespace

void GetSystemValue(TnqReport* report, const std::string& name, Variant& value)
{
    EngineState& s = engineState();
    if (name == "CURY") {
        value = Variant(s.CurY);
        return;
    }
    if (name == "FREESPACE") {
        // With CurBottomY 1000 and CurY 640, FREESPACE is 360.
        value = Variant(s.CurBottomY - s.CurY);
        return;
    }
    if (name == "FINALPASS") {
        value = Variant(s.FinalPass);
        return;
    }
    if (name == "PAGEHEIGHT") {
        value = Variant(s.CurBottomY);
        return;
    }
    if (name == "PAGEWIDTH") {
        value = Variant(s.ActivePage ? s.ActivePage->rightEdge() : 0);
        return;
    }
    TnqObjectName target = ResolveObjectName(report, name);
    if (target.Object && HasProperty(*target.Object, target.Property)) {
        value = target.Object->GetProperty(target.Property);
        return;
    }
    // Script constants come last, after any object property of the same name; value stays
    // untouched when none matches.
    if (const TVariable* constant = exprGlobals().ScriptConstants.Find(name))
        value = constant->Value;
}

void GetValue(TnqReport* report, const std::string& name, Variant& value)
{
    // The empty Variant tells whether the OnGetValue handler supplied anything; only a non-empty
    // result ends the search.
    value = Variant();
    if (report && report->OnGetValue) {
        report->OnGetValue(name, value);
        if (!value.isEmpty())
            return;
    }
    value = Variant(0);
    if (report && IsVariable(*report, name)) {
        value = DictionaryValue(*report, name);
        return;
    }
    if (reportWord(name, value))
        return;
    TnqGlobals& g = exprGlobals();
    if (const TVariable* global = g.GlobalVariables.Find(name)) {
        value = global->Value;
        return;
    }
    // Reset to empty so that GetSystemValue leaving value alone can be seen.
    value = Variant();
    GetSystemValue(report, name, value);
    if (!value.isEmpty())
        return;
    // The name is evaluated as an expression, such as "Price*2"; if that evaluation asks for the
    // same name again, the guard skips it and the name counts as undefined. The guard is cleared
    // even on an exception.
    if (name != g.EvaluatingName) {
        g.EvaluatingName = name;
        try {
            value = g.Parser.Calc(name);
        } catch (...) {
            g.EvaluatingName.clear();
            throw;
        }
        g.EvaluatingName.clear();
        return;
    }
    // While aggregates are being prepared, an unknown name is no error and value stays empty.
    if (!engineState().PreparingAggregates)
        throw Error(text(TextId::SymbolNotDefined) + " \"" + name + "\"");
}

} // namespace nq
