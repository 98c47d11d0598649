/*
 * Walks expression text recursively to collect the source text of calls to chosen functions,
 * descending into call arguments, bracketed parts and the stored expressions of named variables. A
 * depth counter bounds nesting, and a stack of followed variable names stops self-reference; Split
 * resets both before each search.
 */
#include "engine/expr/function_splitter.h"

#include "engine/core/variables.h"
#include "engine/expr/messages.h"

#include <algorithm>

namespace nq {

TnqFunctionSplitter::TnqFunctionSplitter(const StringList& MatchFuncs,
                                         const TnqVariables* variables, StringList& SplitTo)
    : matchFuncs_(MatchFuncs), variables_(variables), splitTo_(SplitTo)
{
}

void TnqFunctionSplitter::Split(std::string_view expression)
{
    following_.clear();
    depth_ = 0;
    split(expression);
}

bool TnqFunctionSplitter::matches(std::string_view name) const
{
    return std::any_of(matchFuncs_.begin(), matchFuncs_.end(),
                       [&](const std::string& f) { return sameText(f, name); });
}

void TnqFunctionSplitter::splitVariable(std::string_view name, const std::string& expression)
{
    // A variable already on the stack is not followed again, so A naming B naming A stops at the
    // second A. The name is popped afterwards, so a later sibling may follow it again.
    bool alreadyFollowed = std::any_of(following_.begin(), following_.end(),
                                       [&](const std::string& n) { return sameText(n, name); });
    if (alreadyFollowed)
        return;
    following_.emplace_back(name);
    split(expression);
    following_.pop_back();
}

void TnqFunctionSplitter::split(std::string_view expression)
{
    // Calls nest inside arguments and brackets; refuse texts nested deeper than any
    // expression evaluation would accept.
    if (depth_ >= 200)
        throwError(TextId::ExpressionTooDeep);
    struct DepthScope {
        int& depth;
        explicit DepthScope(int& d) : depth(d) { ++depth; }
        ~DepthScope() { --depth; }
    } scope(depth_);

    std::string_view s = trimmed(expression);
    // Text starting with "[" is read as a run of bracketed parts; where no bracket is found, one
    // character is skipped and the scan goes on.
    bool onlyBrackets = !s.empty() && s[0] == '[';
    size_t pos = 0;
    while (pos < s.size()) {
        if (onlyBrackets) {
            size_t start = pos;
            size_t end = pos;
            std::string inner = TnqParser::GetBracketed(s, start, end);
            if (end == start) {
                pos += gbkCharLength(s, pos);
                continue;
            }
            // A bracket naming a variable with a value is followed into that value; otherwise its
            // inner text is searched as an expression in its own right.
            const TVariable* variable = variables_ ? variables_->Find(inner) : nullptr;
            if (variable && !variable->Value.isNull())
                splitVariable(inner, variable->Value.toText());
            else
                split(inner);
            pos = end + 1;
            continue;
        }

        size_t callStart = pos;
        std::string token = TnqParser::GetIdentifier(s, pos);
        if (pos < s.size() && s[pos] == '(') {
            std::string p1, p2, p3;
            TnqParser::GetParameters(s, pos, p1, p2, p3);
            split(p1);
            split(p2);
            split(p3);
            // Arguments are searched before the call itself is recorded, so nested matches come
            // first: with both matched, SUM(MAX(x)) yields "MAX(x)" and then "SUM(MAX(x))".
            if (matches(token))
                splitTo_.emplace_back(s.substr(callStart, pos - callStart));
            continue;
        }
        if (token.empty())
            break;
        const TVariable* variable = variables_ ? variables_->Find(token) : nullptr;
        if (variable && !variable->Value.isNull())
            splitVariable(token, variable->Value.toText());
    }
}

} // namespace nq
