/*
 * Routes the interpreter's reads, assignments and calls to the active report: reads go to
 * GetValue, assignments to ReportSetValue and calls to ReportDoFunction. A call goes first to the
 * function libraries, then to the script words and object methods in scriptWord, and whenever no
 * library takes it, also to the report's OnUserFunction. An assignment falls through global
 * variables, the dictionary, the page-state names and object properties before it creates a global
 * variable. State is shared through engineState, exprGlobals and runHooks, and array elements live
 * as global variables named by ArrayElementName.
 */
#include "engine/expr/report_interpreter.h"

#include "engine/core/engine_state.h"
#include "engine/expr/dictionary.h"
#include "engine/expr/expr_globals.h"
#include "engine/expr/function_library.h"
#include "engine/expr/object_names.h"
#include "engine/expr/report_values.h"
#include "engine/expr/run_hooks.h"
#include "engine/expr/variant_ops.h"
#include "engine/model/band.h"
#include "engine/model/object.h"
#include "engine/model/page.h"
#include "engine/model/report.h"

namespace nq {
namespace {

TnqReport* activeReport()
{
    return engineState().ActiveReport;
}

// Arguments arrive as text and are evaluated here with the shared parser, so SETARRAY and GETARRAY
// evaluate their index and element themselves.
Variant calc(const Variant& argument)
{
    return exprGlobals().Parser.Calc(argument.toText());
}

std::string trimmedText(const Variant& argument)
{
    return std::string(trimmed(argument.toText()));
}

// INC and DEC read through GetValue and write through ReportSetValue, so a Counter holding 4
// becomes 5 wherever it is kept.
void stepValue(TnqReport* report, const Variant& argument, int step)
{
    std::string name = trimmedText(argument);
    Variant value;
    GetValue(report, name, value);
    ReportSetValue(report, name, add(value, Variant(step)));
}

// The script words; false when the name is none of them and reaches no object.
bool scriptWord(TnqReport* report, const std::string& name, const Variant& p1, const Variant& p2,
                const Variant& p3, Variant& value)
{
    EngineState& s = engineState();
    // A recognised word returns true even when it does nothing for want of an active report, band
    // or hook; value keeps its "0" unless GETARRAY or a method sets it.
    if (name == "STOPREPORT") {
        if (s.ActiveReport)
            s.ActiveReport->Stopped = true;
    } else if (name == "NEWPAGE") {
        // These only count requests on the active band; a pending request also lets a later CURY
        // assignment mark the band in ReportSetValue.
        if (s.ActiveBand)
            ++s.ActiveBand->NewPageRequests;
    } else if (name == "NEWCOLUMN") {
        if (s.ActiveBand)
            ++s.ActiveBand->NewColumnRequests;
    } else if (name == "SHOWBAND") {
        if (runHooks().ShowBand)
            runHooks().ShowBand(trimmedText(p1));
    } else if (name == "INC") {
        stepValue(report, p1, 1);
    } else if (name == "DEC") {
        stepValue(report, p1, -1);
    } else if (name == "SETARRAY") {
        std::string array = trimmedText(p1);
        // A dotted name is resolved to an object and property, and the element goes through the
        // object's SETINDEXPROPERTY method with the property name upper-cased; a plain name is a
        // global array.
        if (array.find('.') != std::string::npos) {
            TnqObjectName target = ResolveObjectName(report, array);
            if (target.Object) {
                Variant index = calc(p2);
                Variant element = calc(p3);
                target.Object->CallMethod("SETINDEXPROPERTY", Variant(upperCase(target.Property)),
                                          index, element);
            }
        } else {
            Variant index = calc(p2);
            Variant element = calc(p3);
            // SETARRAY(A, 2, 'x') stores 'x' in the global variable Arr_A_2.
            exprGlobals().GlobalVariables.SetVariable(ArrayElementName(array, index), element);
        }
    } else if (name == "GETARRAY") {
        std::string array = trimmedText(p1);
        if (array.find('.') != std::string::npos) {
            TnqObjectName target = ResolveObjectName(report, array);
            if (target.Object)
                value = target.Object->CallMethod("GETINDEXPROPERTY",
                                                  Variant(upperCase(target.Property)), calc(p2),
                                                  Variant::null());
        } else {
            value = exprGlobals().GlobalVariables.GetVariable(ArrayElementName(array, calc(p2)));
        }
    } else {
        // Any other name is tried as an object method; false comes only when no object is found,
        // and a null result leaves value as it was.
        TnqObjectName target = ResolveObjectName(report, name);
        if (!target.Object)
            return false;
        Variant result = target.Object->CallMethod(target.Property, p1, p2, p3);
        if (!result.isNull())
            value = result;
    }
    return true;
}

} // namespace

std::string ArrayElementName(std::string_view array, const Variant& index)
{
    // A string index is used as it stands and any other goes through toInteger: array A gives
    // Arr_A_3 for index 3 and Arr_A_x for index 'x'.
    std::string key = index.isString() ? index.string() : std::to_string(index.toInteger());
    return "Arr_" + std::string(array) + "_" + key;
}

void ReportDoFunction(TnqReport* report, const std::string& name, const Variant& p1,
                      const Variant& p2, const Variant& p3, Variant& value)
{
    value = Variant("0");
    if (callFunctionLibraries(name, p1, p2, p3, value))
        return;
    // The result of scriptWord is not checked, so OnUserFunction also sees script words and object
    // calls and may overwrite their value.
    scriptWord(report, name, p1, p2, p3, value);
    if (report && report->OnUserFunction)
        report->OnUserFunction(name, p1, p2, p3, value);
}

void ReportSetValue(TnqReport* report, const std::string& name, const Variant& value)
{
    TnqGlobals& g = exprGlobals();
    // An existing global variable wins over a dictionary variable of the same name.
    if (TVariable* global = g.GlobalVariables.Find(name)) {
        global->Value = value;
        return;
    }
    if (report && IsVariable(*report, name)) {
        SetDictionaryValue(*report, name, value);
        return;
    }
    EngineState& s = engineState();
    // These special names match case-insensitively, unlike the exact matches in scriptWord.
    if (sameText(name, "MODALRESULT")) {
        // Only a dialog page has a result to set.
        if (s.ActivePage && s.ActivePage->isDialog() && runHooks().SetModalResult)
            runHooks().SetModalResult(value.toInteger());
        return;
    }
    if (sameText(name, "CURY")) {
        // CurYAssigned is set only while the band has a new page or column request pending.
        if (s.ActiveBand &&
            (s.ActiveBand->NewPageRequests > 0 || s.ActiveBand->NewColumnRequests > 0))
            s.ActiveBand->CurYAssigned = true;
        s.CurY = value.toInteger();
        return;
    }
    if (sameText(name, "PROGRESS")) {
        if (runHooks().ShowProgress)
            runHooks().ShowProgress(value.toText());
        return;
    }
    TnqObjectName target = ResolveObjectName(report, name);
    if (target.Object && HasProperty(*target.Object, target.Property)) {
        target.Object->SetProperty(target.Property, value);
        return;
    }
    // A name nothing else claims is stored as a global variable, which later reads find before
    // GetSystemValue is asked.
    g.GlobalVariables.SetVariable(name, value);
}

bool TInterpretator::StopRequested()
{
    if (runHooks().PollCancel)
        runHooks().PollCancel();
    const EngineState& s = engineState();
    // Both the outer report and the active report are checked, so stopping either one ends the
    // script.
    return (s.OuterReport && s.OuterReport->Stopped) || (s.ActiveReport && s.ActiveReport->Stopped);
}

void TInterpretator::GetValue(const std::string& name, Variant& value)
{
    nq::GetValue(activeReport(), name, value);
}

void TInterpretator::SetValue(const std::string& name, const Variant& value)
{
    ReportSetValue(activeReport(), name, value);
}

void TInterpretator::DoFunction(const std::string& name, const Variant& p1, const Variant& p2,
                                const Variant& p3, Variant& value)
{
    ReportDoFunction(activeReport(), name, p1, p2, p3, value);
}

} // namespace nq
