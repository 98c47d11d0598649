/*
 * Expands the bracketed expressions of a text line. ReplaceBrackets locates each bracket with the
 * parser's GetBracketed and splices in whatever a callback returns. ExpandBracketsWith supplies a
 * callback that goes through ExpandExpressionWith. That function applies any inline format,
 * fetches the value into the shared CurrentValue, blanks zeros when asked and produces the display
 * text.
 */
#include "engine/expr/text_expansion.h"

#include "engine/core/engine_state.h"
#include "engine/core/gbk_text.h"
#include "engine/expr/display_format.h"
#include "engine/expr/expr_globals.h"
#include "engine/expr/parser.h"
#include "engine/expr/variant_ops.h"

#include <exception>

namespace nq {
namespace {

// Null compares below 0, so it is never hidden. Of the kinds admitted here, only numbers equal to
// zero can be.
bool hidesAsZero(const Variant& v)
{
    switch (v.kind()) {
    case VariantKind::Empty:
    case VariantKind::Null:
    case VariantKind::Integer:
    case VariantKind::Float:
    case VariantKind::Currency:
        break;
    default:
        return false;
    }
    try {
        return equals(v, Variant(0));
    } catch (const std::exception&) {
        return false; // a value that cannot be compared stays as it is
    }
}

} // namespace

void ReplaceBrackets(std::string& line,
                     const std::function<std::string(const std::string&)>& expand)
{
    size_t p = 0;
    while (p < line.size()) {
        // The scan advances by whole characters, so a trailing byte that equals '[' is not taken
        // as a bracket.
        while (p + 1 < line.size() && line[p] != '[')
            p += gbkCharLength(line, p);
        size_t start = p;
        size_t end = p;
        std::string inner = TnqParser::GetBracketed(line, start, end);
        if (end == start)
            return;
        std::string display = expand(inner);
        // end is the index of the closing bracket, so end - start + 1 removes both brackets
        // together with their contents.
        line.replace(start, end - start + 1, display);
        p = start + display.size();
    }
}

std::string ExpandExpressionWith(const ValueLookup& getValue, std::string_view bracketText,
                                 const ObjectFormat& format, std::string displayText)
{
    TnqGlobals& g = exprGlobals();
    g.EvaluatingName.clear();
    BracketFormat bracket = ApplyInlineFormat(bracketText, format.FormatCode, format.FormatString);
    // Starting from integer 0 means a missing lookup, or one that sets nothing, displays 0.
    g.CurrentValue = Variant(0);
    if (getValue)
        getValue(bracket.expression, g.CurrentValue);
    if (format.HideZeros && hidesAsZero(g.CurrentValue))
        g.CurrentValue = Variant(std::string());
    if (engineState().PreparingAggregates)
        return displayText;
    return FormatDisplayValue(g.CurrentValue, bracket.formatCode, bracket.pattern);
}

void ExpandBracketsWith(const ValueLookup& getValue, const ObjectFormat& format, std::string& line)
{
    ReplaceBrackets(line, [&](const std::string& inner) -> std::string {
        if (engineState().FillingBlankRows && inner.find('#') == std::string::npos)
            return {};
        return ExpandExpressionWith(getValue, inner, format);
    });
}

} // namespace nq
