#pragma once
// The services of the expression parser and the script interpreter the object model
// needs, reached through hooks so the model does not depend on them: they install
// themselves at engine start. Until then an expression text reads as a literal value
// and converts to itself, brackets stay as written and scripts do not run.

#include "engine/core/gbk_text.h"
#include "engine/core/variant.h"

#include <functional>
#include <string>

namespace nq {

class TnqView;

struct ExpressionHooks {
    // Evaluates an expression text against the active report.
    std::function<Variant(const std::string& expression)> Evaluate;
    // Converts an expression text to the parser's postfix form (group conditions).
    std::function<std::string(const std::string& expression)> ToPostfix;
    // Evaluates a postfix form (a highlight condition prepared for a run).
    std::function<Variant(const std::string& postfixForm)> EvaluatePostfix;
    // Replaces every bracketed expression of a line of `view` by its display text under
    // the object's display format.
    std::function<void(TnqView& view, std::string& line)> ExpandBrackets;
    // Runs the (compiled) script of the object being printed.
    std::function<void(TnqView& view, StringList& script)> RunScript;
};

// Replaces the installed hooks (an empty member keeps the literal default) and returns
// the previous ones.
ExpressionHooks installExpressionHooks(ExpressionHooks hooks);
void resetExpressionHooks();

Variant evaluateExpression(const std::string& expression);
std::string expressionToPostfix(const std::string& expression);
// Without an installed evaluator a postfix form reads as a literal, like an expression.
Variant evaluatePostfix(const std::string& postfixForm);
// Without an installed expansion the line stays as written.
void expandBrackets(TnqView& view, std::string& line);
// Without an installed interpreter no script runs.
void runScript(TnqView& view, StringList& script);

// The literal reading used until the parser is installed: a text in single quotes is
// that string (a doubled quote stands for one), a whole decimal integer is that
// integer, anything else is the text itself.
Variant literalValue(const std::string& text);

} // namespace nq
