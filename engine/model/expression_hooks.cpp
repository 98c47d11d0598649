/*
 * Keeps one process-wide set of expression callbacks. Each entry point uses its hook when set and
 * otherwise falls back: literalValue for evaluation, the unchanged text for postfix, and no action
 * for brackets and scripts. Installing swaps the set and returns the previous one for restoring.
 */
#include "engine/model/expression_hooks.h"

#include "engine/core/gbk_text.h"

#include <charconv>

namespace nq {
namespace {

ExpressionHooks& installed()
{
    static ExpressionHooks hooks;
    return hooks;
}

} // namespace

ExpressionHooks installExpressionHooks(ExpressionHooks hooks)
{
    ExpressionHooks previous = std::move(installed());
    installed() = std::move(hooks);
    return previous;
}

void resetExpressionHooks()
{
    installed() = ExpressionHooks{};
}

Variant evaluateExpression(const std::string& expression)
{
    const ExpressionHooks& hooks = installed();
    return hooks.Evaluate ? hooks.Evaluate(expression) : literalValue(expression);
}

std::string expressionToPostfix(const std::string& expression)
{
    const ExpressionHooks& hooks = installed();
    return hooks.ToPostfix ? hooks.ToPostfix(expression) : expression;
}

Variant evaluatePostfix(const std::string& postfixForm)
{
    const ExpressionHooks& hooks = installed();
    return hooks.EvaluatePostfix ? hooks.EvaluatePostfix(postfixForm) : literalValue(postfixForm);
}

void expandBrackets(TnqView& view, std::string& line)
{
    const ExpressionHooks& hooks = installed();
    if (hooks.ExpandBrackets)
        hooks.ExpandBrackets(view, line);
}

void runScript(TnqView& view, StringList& script)
{
    const ExpressionHooks& hooks = installed();
    // An empty script never reaches the hook.
    if (hooks.RunScript && !script.empty())
        hooks.RunScript(view, script);
}

Variant literalValue(const std::string& text)
{
    const std::string_view t = trimmed(text);
    if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'') {
        std::string s;
        const std::string_view inner = t.substr(1, t.size() - 2);
        for (size_t i = 0; i < inner.size(); ++i) {
            s.push_back(inner[i]);
            // A doubled quote collapses to one: 'it''s' gives it's.
            if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'')
                ++i;
        }
        return Variant(std::move(s));
    }
    int32_t n = 0;
    const char* end = t.data() + t.size();
    const auto [ptr, ec] = std::from_chars(t.data(), end, n);
    // The whole trimmed text must parse as an int32, so " 42 " gives 42 while "42a" or an overflow
    // stays text.
    if (!t.empty() && ec == std::errc() && ptr == end)
        return Variant(int(n));
    // The untrimmed original is returned, blanks included.
    return Variant(text);
}

} // namespace nq
