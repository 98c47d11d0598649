#pragma once
// The expression language of reports: conditions, bracketed parts of text objects,
// dictionary variables, function arguments and the expressions inside scripts.
//
// An expression is converted once into a postfix form (a byte string) and that form is
// evaluated as often as needed. The parser computes literals, operators and four
// built-in calls itself; every other name and call goes to the owner's callbacks.
// Arguments of calls are handed over unevaluated, as text: the callee evaluates what it
// needs with Calc, so arguments are evaluated lazily.

#include "engine/core/variant.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace nq {

// The bytes that stand for operators in the postfix form. They are part of the contract
// between ToPostfix and CalcPostfix: postfix forms are stored and evaluated later.
namespace postfix {
inline constexpr char GreaterEqual = 1;
inline constexpr char LessEqual = 2;
inline constexpr char NotEqual = 3;
inline constexpr char Or = 4;
inline constexpr char And = 5;
inline constexpr char Int = 6;
inline constexpr char Frac = 7;
inline constexpr char UnaryMinus = 9;
inline constexpr char UnaryPlus = 10;
inline constexpr char Str = 11;
inline constexpr char Not = 12;
inline constexpr char Mod = 13;
inline constexpr char Round = 14;
} // namespace postfix

class TnqParser {
public:
    // Receives a plain name upper-cased, a bracketed operand as written between the
    // brackets; leaves the name's value in `value` (which arrives empty).
    using TGetValueEvent = std::function<void(const std::string& name, Variant& value)>;
    // Receives the upper-cased function name and up to three argument texts as string
    // values (empty strings for missing arguments); leaves the result in `Val`.
    using TFunctionEvent = std::function<void(const std::string& Name, const Variant& p1,
                                              const Variant& p2, const Variant& p3, Variant& Val)>;

    TGetValueEvent OnGetValue;
    TFunctionEvent OnFunction;

    Variant Calc(std::string_view expression);
    std::string ToPostfix(std::string_view expression) const;
    Variant CalcPostfix(std::string_view postfixForm);

    // Lexical operations, shared with the interpreter, the text expansion and the
    // function splitter. Positions are 0-based byte offsets.

    // The next name or number token after any bytes of code 32 or less; `pos` ends on
    // the delimiter after it. Double quotes make blanks and delimiters part of the token.
    static std::string GetIdentifier(std::string_view text, size_t& pos);
    // `pos` on the opening single quote; returns the literal with its outer quotes and
    // its doubled quotes as written; `pos` ends after the closing quote (or at the end).
    static std::string GetQuotedString(std::string_view text, size_t& pos);
    // The text between the "[" at `start` and its matching "]" (nested brackets counted,
    // quoted brackets ignored); `end` is set to the "]". When `start` is not on a "[",
    // or the "[" is never closed, the result is empty and `end` equals `start`.
    static std::string GetBracketed(std::string_view text, size_t& start, size_t& end);
    // `pos` on the "(" after a name: up to three argument texts, each as written; with
    // four or more arguments the second is the text between the last two top-level
    // commas and the third is empty. `pos` ends after the ")". An argument list that is
    // never closed fails with an error whose message is empty.
    static void GetParameters(std::string_view text, size_t& pos, std::string& p1, std::string& p2,
                              std::string& p3);
    // Priority number of an operator byte (smaller binds tighter); 0 for other bytes.
    static int Priority(char op);

    // The value of a literal as written (quotes removed, doubled quotes made single).
    static std::string UnquoteLiteral(std::string_view literal);

private:
    Variant callFunction(const std::string& name, std::string_view text, size_t& pos);

    // Postfix forms of the expressions calculated so far: a group condition or a total
    // is calculated for every record with the same text. Entries never move or go
    // while the parser lives (evaluation recurses through Calc); the number kept is
    // bounded, later texts are converted each time.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> postfixForms_;
};

} // namespace nq
