/*
 * Connects the expression parser and script interpreter to the report model and points them at a
 * report. StartExpressionEngine loads the user's locale, registers the function libraries and
 * installs hooks that send model calls to the single parser and interpreter held in exprGlobals.
 * PointParserAt then binds that parser's value and function callbacks to one report and records it
 * as the active report. ExpandBrackets uses the active report for its lookups, while
 * ExpandExpression takes its report explicitly but its format from the active view.
 */
#include "engine/expr/expr_engine.h"

#include "engine/core/engine_state.h"
#include "engine/expr/expr_globals.h"
#include "engine/expr/function_library.h"
#include "engine/expr/locale_settings.h"
#include "engine/expr/report_interpreter.h"
#include "engine/expr/report_values.h"
#include "engine/expr/text_expansion.h"
#include "engine/model/expression_hooks.h"
#include "engine/model/memo_view.h"
#include "engine/model/report.h"
#include "platform/services.h"

namespace nq {
namespace {

ObjectFormat formatOf(const TnqView* view)
{
    ObjectFormat format;
    // Without a view the default ObjectFormat applies; only memo views carry the hide-zeros flag.
    if (!view)
        return format;
    format.FormatCode = view->FormatCode;
    format.FormatString = view->FormatString;
    if (auto* memo = dynamic_cast<const TnqMemoView*>(view))
        format.HideZeros = memo->hasFlag(flHideZeros);
    return format;
}

ValueLookup lookupOf(TnqReport* report)
{
    // Captures the raw pointer, so the report must outlive every use of the returned lookup.
    return [report](const std::string& name, Variant& value) { GetValue(report, name, value); };
}

} // namespace

void StartExpressionEngine()
{
    LoadUserLocale(platform::settings());
    registerStandardFunctionLibraries();
    ExpressionHooks hooks;
    hooks.Evaluate = [](const std::string& expression) {
        return exprGlobals().Parser.Calc(expression);
    };
    hooks.ToPostfix = [](const std::string& expression) {
        return exprGlobals().Parser.ToPostfix(expression);
    };
    hooks.EvaluatePostfix = [](const std::string& postfixForm) {
        return exprGlobals().Parser.CalcPostfix(postfixForm);
    };
    hooks.ExpandBrackets = [](TnqView& view, std::string& line) { ExpandBrackets(view, line); };
    hooks.RunScript = [](TnqView&, StringList& script) {
        exprGlobals().Interpreter.DoScript(script);
    };
    // Every hook goes through the one global parser, so names resolve against the report last
    // given to PointParserAt.
    installExpressionHooks(std::move(hooks));
}

void PointParserAt(TnqReport* report)
{
    TnqParser& parser = exprGlobals().Parser;
    parser.OnGetValue = [report](const std::string& name, Variant& value) {
        GetValue(report, name, value);
    };
    parser.OnFunction = [report](const std::string& name, const Variant& p1, const Variant& p2,
                                 const Variant& p3, Variant& value) {
        ReportDoFunction(report, name, p1, p2, p3, value);
    };
    // Recorded so that ExpandBrackets, which receives only a view, looks names up in this same
    // report.
    engineState().ActiveReport = report;
}

std::string ExpandExpression(TnqReport* report, std::string_view bracketText,
                             std::string displayText)
{
    // With no active view, formatOf gives the default format.
    return ExpandExpressionWith(lookupOf(report), bracketText, formatOf(engineState().ActiveView),
                                std::move(displayText));
}

void ExpandBrackets(TnqView& view, std::string& line)
{
    ExpandBracketsWith(lookupOf(engineState().ActiveReport), formatOf(&view), line);
}

} // namespace nq
