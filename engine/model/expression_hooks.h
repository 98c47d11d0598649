#pragma once
// The two services of the expression parser the object model needs, reached through
// hooks so the model does not depend on the parser: the parser installs itself at
// engine start. Until then an expression text reads as a literal value and converts
// to itself.

#include "engine/core/variant.h"

#include <functional>
#include <string>

namespace nq {

struct ExpressionHooks {
    // Evaluates an expression text against the active report.
    std::function<Variant(const std::string& expression)> Evaluate;
    // Converts an expression text to the parser's postfix form (group conditions).
    std::function<std::string(const std::string& expression)> ToPostfix;
};

// Replaces the installed hooks (an empty member keeps the literal default) and returns
// the previous ones.
ExpressionHooks installExpressionHooks(ExpressionHooks hooks);
void resetExpressionHooks();

Variant evaluateExpression(const std::string& expression);
std::string expressionToPostfix(const std::string& expression);

// The literal reading used until the parser is installed: a text in single quotes is
// that string (a doubled quote stands for one), a whole decimal integer is that
// integer, anything else is the text itself.
Variant literalValue(const std::string& text);

} // namespace nq
