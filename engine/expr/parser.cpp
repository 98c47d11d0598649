/*
 * Turns report expression text into a postfix byte string and evaluates it. Calc looks the text up
 * in a bounded cache of converted forms, otherwise runs ToPostfix. ToPostfix is an operator-stack
 * pass that emits operands followed by spaces and emits operators as single bytes. CalcPostfix
 * then walks the form with a fixed eight-slot stack. Names, bracketed operands and unknown calls
 * go to OnGetValue and OnFunction; callFunction does COPY, IF, STRTODATE and STRTOTIME itself and
 * evaluates their argument texts through Calc again, and each such recursion passes NestingGuard.
 */
#include "engine/expr/parser.h"

#include "engine/core/errors.h"
#include "engine/core/gbk_text.h"
#include "engine/core/locale_data.h"
#include "engine/core/number_text.h"
#include "engine/expr/messages.h"
#include "engine/expr/variant_ops.h"

#include <array>
#include <cmath>
#include <limits>

namespace nq {
namespace {

constexpr int kStackSlots = 8;
// Evaluations nest through calls, bracketed names and dictionary variables; a text
// that nests deeper than this is refused instead of exhausting the machine stack.
constexpr int kMaxNesting = 200;

thread_local int nesting = 0;

class NestingGuard {
public:
    NestingGuard()
    {
        // Checked before the increment: when the constructor throws, no destructor runs, so the
        // counter stays balanced.
        if (nesting >= kMaxNesting)
            throwError(TextId::ExpressionTooDeep);
        ++nesting;
    }
    ~NestingGuard() { --nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool startsNumber(char c)
{
    return isDigit(c) || c == '.' || c == ',';
}

bool isBinaryOperator(char c)
{
    // The postfix bytes and the plain operator characters are all distinct, so CalcPostfix tells a
    // binary operator from a prefix one by the byte alone.
    switch (c) {
    case postfix::GreaterEqual:
    case postfix::LessEqual:
    case postfix::NotEqual:
    case postfix::Or:
    case postfix::And:
    case postfix::Mod:
    case '*':
    case '/':
    case '+':
    case '-':
    case '<':
    case '=':
    case '>':
        return true;
    default:
        return false;
    }
}

bool isPrefixOperator(char c)
{
    switch (c) {
    case postfix::UnaryMinus:
    case postfix::UnaryPlus:
    case postfix::Not:
    case postfix::Int:
    case postfix::Frac:
    case postfix::Round:
    case postfix::Str:
        return true;
    default:
        return false;
    }
}

// The operator a keyword stands for, or 0.
char keywordOperator(std::string_view token)
{
    static constexpr std::pair<const char*, char> keywords[] = {
        {"INT", postfix::Int}, {"FRAC", postfix::Frac}, {"ROUND", postfix::Round},
        {"OR", postfix::Or},   {"AND", postfix::And},   {"NOT", postfix::Not},
        {"STR", postfix::Str}, {"MOD", postfix::Mod},
    };
    if (token.size() < 2 || token.size() > 5)
        return 0;
    for (const auto& [word, op] : keywords)
        if (sameText(token, word))
            return op;
    return 0;
}

double numberToken(const std::string& token)
{
    // A period and a comma both serve as the decimal point of a number written in an
    // expression, whatever the user's decimal separator is.
    const LocaleData& locale = userLocale();
    std::string text = token;
    // Example: "1,5" and "1.5" both get the locale's own separator before parsing, so both read as
    // one and a half.
    for (char& c : text)
        if (c == '.' || c == ',')
            c = locale.decimalSeparator;
    auto value = parseLocaleNumber(text, locale);
    if (!value)
        throwError(TextId::InvalidFloatValue, token);
    return *value;
}

Variant binaryOperation(char op, const Variant& left, const Variant& right)
{
    switch (op) {
    case '+':
        return add(left, right);
    case '-':
        return subtract(left, right);
    case '*':
        return multiply(left, right);
    case '/':
        // Dividing by zero is not an error in reports: it prints 0.
        if (equals(right, Variant(0)))
            return Variant(0);
        return divide(left, right);
    case postfix::Mod:
        return modulo(left, right);
    // Logic works on numbers: OR adds and AND multiplies, so 1 OR 1 gives 2; NOT treats any
    // nonzero value as true, while IF needs a truncated value above zero.
    case postfix::Or:
        return add(left, right);
    case postfix::And:
        return multiply(left, right);
    case '<':
        return Variant(compare(left, right) < 0 ? 1 : 0);
    case '>':
        return Variant(compare(left, right) > 0 ? 1 : 0);
    case '=':
        return Variant(compare(left, right) == 0 ? 1 : 0);
    case postfix::NotEqual:
        return Variant(compare(left, right) != 0 ? 1 : 0);
    case postfix::LessEqual:
        return Variant(compare(left, right) <= 0 ? 1 : 0);
    case postfix::GreaterEqual:
        return Variant(compare(left, right) >= 0 ? 1 : 0);
    default:
        throwError(TextId::InvalidExpression);
    }
}

// A value within 1e-10 of a whole number counts as that whole number.
double snapToWhole(double x)
{
    double whole = std::round(x);
    return std::fabs(x - whole) < 1e-10 ? whole : x;
}

Variant prefixOperation(char op, const Variant& value)
{
    switch (op) {
    case postfix::UnaryPlus:
        return value;
    case postfix::UnaryMinus:
        return negate(value);
    case postfix::Not:
        return Variant(equals(value, Variant(0)) ? 1 : 0);
    case postfix::Str:
        return value.isNull() ? Variant(std::string()) : Variant(value.toText());
    case postfix::Round: {
        // std::nearbyint follows the current rounding mode, by default ties to even: ROUND(2.5)
        // gives 2 and ROUND(3.5) gives 4.
        double r = std::nearbyint(value.toFloat());
        if (r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())
            return Variant(static_cast<int32_t>(r));
        return Variant(r); // beyond 32 bits the rounded value stays floating
    }
    case postfix::Int: {
        double x = value.toFloat();
        double whole = std::round(x);
        // Near-whole values snap, others truncate toward zero: INT(2.99999999999999) gives 3,
        // INT(-2.7) gives -2.
        return Variant(std::fabs(x - whole) < 1e-10 ? whole : std::trunc(x));
    }
    case postfix::Frac: {
        double x = snapToWhole(value.toFloat());
        // Keeps the sign of the value: FRAC(-2.75) gives -0.75.
        return Variant(x - std::trunc(x));
    }
    default:
        throwError(TextId::InvalidExpression);
    }
}

// The fixed-size evaluation stack. Every access is checked: a form that needs more
// than eight pending operands, or an operator without its operands, is an error.
class EvalStack {
public:
    // Slot 0 starts as 0, so an empty form, such as that of a blank expression, evaluates to 0.
    EvalStack() { slots_[0] = Variant(0); }

    void push(Variant v)
    {
        if (count_ == kStackSlots)
            throwError(TextId::ExpressionTooComplex);
        slots_[count_++] = std::move(v);
    }
    Variant& slotForPush()
    {
        if (count_ == kStackSlots)
            throwError(TextId::ExpressionTooComplex);
        // Cleared first so a value callback receives an empty value, as TGetValueEvent promises.
        slots_[count_] = Variant();
        return slots_[count_++];
    }
    void requireOperands(int n) const
    {
        if (count_ < n)
            throwError(TextId::InvalidExpression);
    }
    Variant& top() { return slots_[count_ - 1]; }
    Variant& second() { return slots_[count_ - 2]; }
    void drop() { slots_[--count_] = Variant(); }
    // The final value of a complete form sits in the bottom slot; anything still above it is
    // discarded.
    Variant result() { return std::move(slots_[0]); }

private:
    std::array<Variant, kStackSlots> slots_;
    int count_ = 0;
};

int32_t readIntegerText(const std::string& text)
{
    std::string_view s = trimmed(text);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    if (i == s.size())
        throwError(TextId::InvalidIntegerValue, text);
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i]))
            throwError(TextId::InvalidIntegerValue, text);
        v = v * 10 + (s[i] - '0');
        // Allows one past the int32 maximum so "-2147483648" can be read; the positive overflow is
        // caught after the sign is applied, so "2147483648" fails. The early stop also keeps a
        // long digit string from overflowing int64.
        if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            throwError(TextId::InvalidIntegerValue, text);
    }
    v = negative ? -v : v;
    if (v > std::numeric_limits<int32_t>::max())
        throwError(TextId::InvalidIntegerValue, text);
    return static_cast<int32_t>(v);
}

} // namespace

Variant TnqParser::Calc(std::string_view expression)
{
    constexpr size_t kMaxPostfixForms = 4096;
    // The transparent hash lets the string_view be looked up without building a std::string.
    if (auto known = postfixForms_.find(expression); known != postfixForms_.end())
        return CalcPostfix(known->second);
    std::string form = ToPostfix(expression);
    // Once 4096 forms are kept, a new text is evaluated from the local copy and converted again
    // next time.
    if (postfixForms_.size() >= kMaxPostfixForms)
        return CalcPostfix(form);
    // A reference into the map is held across CalcPostfix: nested Calc calls may insert and
    // rehash, but unordered_map never moves its elements, so the reference stays valid.
    const std::string& kept =
        postfixForms_.emplace(std::string(expression), std::move(form)).first->second;
    return CalcPostfix(kept);
}

std::string TnqParser::ToPostfix(std::string_view s) const
{
    std::string out;
    std::string stack; // the back is the top
    // True when the last thing read was an operand; decides whether a following + or - is binary
    // or unary.
    bool lastWasOperand = false;

    auto handleOperator = [&](char op) {
        if (!lastWasOperand) {
            if (op == '-')
                op = postfix::UnaryMinus;
            else if (op == '+')
                op = postfix::UnaryPlus;
        }
        lastWasOperand = false;
        // Prefix operators are pushed without popping, so they apply to what follows. Binary ones
        // first emit stacked operators while the top's priority number is no greater, which makes
        // equal priorities left-associative: "1-2-3" becomes "1 2 -3 -".
        if (!isPrefixOperator(op)) {
            while (!stack.empty() && Priority(stack.back()) <= Priority(op)) {
                out += stack.back();
                stack.pop_back();
            }
        }
        stack += op;
    };

    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '\r' || c == ' ') {
            ++i;
            continue;
        }
        if (c == '(') {
            stack += '(';
            lastWasOperand = false;
            ++i;
            continue;
        }
        if (c == ')') {
            // Emits the operators above the nearest "(" top first and drops the "("; a ")" with no
            // "(" is ignored.
            size_t open = stack.rfind('(');
            if (open != std::string::npos) {
                for (size_t k = stack.size(); k-- > open + 1;)
                    out += stack[k];
                stack.resize(open);
            }
            ++i;
            continue;
        }
        // A semicolon ends the expression; the text after it is not read.
        if (c == ';')
            break;
        if (c == '*' || c == '+' || c == '-' || c == '/' || c == '<' || c == '=' || c == '>') {
            char next = i + 1 < s.size() ? s[i + 1] : '\0';
            char op = c;
            // Only "<>", ">=" and "<=" combine; "=<" and "=>" stay two separate operators.
            if (c == '<' && next == '>')
                op = postfix::NotEqual;
            else if (c == '>' && next == '=')
                op = postfix::GreaterEqual;
            else if (c == '<' && next == '=')
                op = postfix::LessEqual;
            i += op == c ? 1 : 2;
            handleOperator(op);
            continue;
        }

        // A token: literal, bracketed name, number, keyword, call or name.
        std::string token;
        // A "%" takes the next byte with it as a two-byte prefix of the token that follows.
        if (c == '%' && i + 1 < s.size()) {
            token.append(s.data() + i, 2);
            i += 2;
        }
        if (i < s.size() && s[i] == '\'') {
            // Literals keep their quotes, so CalcPostfix recognizes them by the leading quote.
            token += GetQuotedString(s, i);
        } else if (i < s.size() && s[i] == '[') {
            size_t start = i;
            size_t end = i;
            std::string inner = GetBracketed(s, start, end);
            if (end == start)
                throwError(TextId::UnclosedBracket);
            // The brackets are written back around the name so CalcPostfix can tell a bracketed
            // operand from a plain name.
            token += '[';
            token += inner;
            token += ']';
            i = end + 1;
        } else {
            std::string name = GetIdentifier(s, i);
            if (name.empty() && token.empty())
                continue; // only control bytes: blanks
            token += name;
            // A name followed by "[" is an array element: name and bracket text stay one operand,
            // which CalcPostfix turns into a GETARRAY call.
            if (i < s.size() && s[i] == '[') {
                size_t start = i;
                size_t end = i;
                GetBracketed(s, start, end);
                if (end == start)
                    throwError(TextId::UnclosedBracket);
                token += s.substr(start, end - start + 1);
                i = end + 1;
            } else if (!startsNumber(token[0])) {
                if (char op = keywordOperator(token)) {
                    handleOperator(op);
                    continue;
                }
                // A call is copied with its raw argument text and no trailing space; GetParameters
                // only finds the closing ")" here, and CalcPostfix reads the arguments again.
                if (i < s.size() && s[i] == '(') {
                    size_t open = i;
                    std::string p1, p2, p3;
                    GetParameters(s, i, p1, p2, p3);
                    out += token;
                    out += s.substr(open, i - open);
                    lastWasOperand = true;
                    continue;
                }
            }
        }
        out += token;
        out += ' ';
        lastWasOperand = true;
    }
    for (size_t k = stack.size(); k-- > 0;)
        out += stack[k];
    return out;
}

Variant TnqParser::CalcPostfix(std::string_view p)
{
    NestingGuard guard;
    EvalStack stack;
    size_t i = 0;
    while (i < p.size()) {
        char c = p[i];
        if (c == ' ' || c == postfix::UnaryPlus) {
            ++i;
            continue;
        }
        if (c == '\'') {
            stack.push(Variant(UnquoteLiteral(GetQuotedString(p, i))));
            continue;
        }
        if (c == '[') {
            size_t start = i;
            size_t end = i;
            std::string name = GetBracketed(p, start, end);
            if (end == start)
                throwError(TextId::UnclosedBracket);
            i = end + 1;
            Variant& slot = stack.slotForPush();
            if (OnGetValue)
                OnGetValue(name, slot);
            continue;
        }
        if (isBinaryOperator(c)) {
            stack.requireOperands(2);
            // The second slot from the top is the left operand: "1 2 -" computes 1 - 2.
            Variant result = binaryOperation(c, stack.second(), stack.top());
            stack.drop();
            stack.top() = std::move(result);
            ++i;
            continue;
        }
        if (isPrefixOperator(c)) {
            stack.requireOperands(1);
            stack.top() = prefixOperation(c, stack.top());
            ++i;
            continue;
        }

        std::string token = GetIdentifier(p, i);
        if (token.empty())
            throwError(TextId::InvalidExpression);
        // Tokens starting with a digit, period or comma are numbers; TRUE and FALSE are checked
        // before the token is taken as a name.
        if (startsNumber(token[0])) {
            stack.push(Variant(numberToken(token)));
        } else if (sameText(token, "TRUE")) {
            stack.push(Variant(true));
        } else if (sameText(token, "FALSE")) {
            stack.push(Variant(false));
        } else if (i < p.size() && p[i] == '[') {
            size_t start = i;
            size_t end = i;
            std::string index = GetBracketed(p, start, end);
            if (end == start)
                throwError(TextId::UnclosedBracket);
            i = end + 1;
            // name[index] becomes a GETARRAY call evaluated through Calc; GETARRAY is not built
            // in, so OnFunction receives the name and index texts as its arguments.
            stack.push(Calc("GETARRAY(" + token + ", " + index + ")"));
        } else if (i < p.size() && p[i] == '(') {
            // The name is upper-cased before the built-in checks, which compare against upper-case
            // names.
            stack.push(callFunction(upperCase(token), p, i));
        } else {
            Variant& slot = stack.slotForPush();
            if (OnGetValue)
                OnGetValue(upperCase(token), slot);
        }
    }
    return stack.result();
}

Variant TnqParser::callFunction(const std::string& name, std::string_view text, size_t& pos)
{
    std::string p1, p2, p3;
    // Reads the argument texts and moves `pos` past the closing parenthesis; nothing is evaluated
    // yet.
    GetParameters(text, pos, p1, p2, p3);

    if (name == "COPY") {
        // Start and count are evaluated and read as strict integers before the source text; an
        // argument whose text is not a whole number throws. Example: COPY('abcdef', 2, 3) gives
        // "bcd".
        std::string fromText = Calc(p2).toText();
        int32_t from = readIntegerText(fromText);
        std::string countText = Calc(p3).toText();
        int32_t count = readIntegerText(countText);
        std::string source = Calc(p1).toText();
        if (from < 1)
            from = 1;
        // A start past the end or a negative count gives an empty text; a count past the end is
        // clipped by substr.
        if (size_t(from) > source.size() || count < 0)
            return Variant(std::string());
        return Variant(source.substr(size_t(from) - 1, size_t(count)));
    }
    if (name == "IF") {
        std::string condition = Calc(p1).toText();
        // The condition's text must read as a number in the user's locale; it holds only when its
        // truncated value is above zero, so 0.9 and -1 both choose the third argument. Only the
        // chosen branch is evaluated.
        auto number = parseLocaleNumber(condition, userLocale());
        if (!number)
            throwError(TextId::InvalidFloatValue, condition);
        return std::trunc(*number) > 0 ? Calc(p2) : Calc(p3);
    }
    if (name == "STRTODATE") {
        std::string source = Calc(p1).toText();
        auto date = parseLocaleDate(source, userLocale());
        if (!date)
            throwError(TextId::InvalidDateValue, source);
        return Variant::dateTime(*date);
    }
    if (name == "STRTOTIME") {
        std::string source = Calc(p1).toText();
        auto time = parseLocaleTime(source, userLocale());
        if (!time)
            throwError(TextId::InvalidTimeValue, source);
        return Variant::dateTime(*time);
    }

    Variant result;
    // Other names go to OnFunction with the unevaluated argument texts; without a callback the
    // result is an empty Variant.
    if (OnFunction)
        OnFunction(name, Variant(std::move(p1)), Variant(std::move(p2)), Variant(std::move(p3)),
                   result);
    return result;
}

} // namespace nq
