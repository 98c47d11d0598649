// The lexical operations of the expression language.

#include "engine/core/errors.h"
#include "engine/core/gbk_text.h"
#include "engine/expr/parser.h"

namespace nq {
namespace {

// Every byte up to 32 counts as blank, control bytes included; the unsigned cast keeps bytes from
// 128 up, such as double-byte lead bytes, from counting as blank.
bool isBlankByte(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// The bytes that end an identifier outside double quotes; comma, ']', tab and newline are not
// among them, so they stay inside the identifier.
bool isTokenDelimiter(char c)
{
    switch (c) {
    case '\r':
    case ' ':
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '[':
        return true;
    default:
        return false;
    }
}

} // namespace

// Skips blanks, then takes bytes up to the first delimiter outside double quotes and leaves pos on
// that delimiter: for "  Memo1.Text+1" from 0 it returns "Memo1.Text" with pos 12, and at a
// delimiter it returns an empty string.
std::string TnqParser::GetIdentifier(std::string_view text, size_t& pos)
{
    while (pos < text.size() && isBlankByte(text[pos]))
        ++pos;
    size_t start = pos;
    bool quoted = false;
    while (pos < text.size()) {
        char c = text[pos];
        if (gbkCharLength(text, pos) == 2) {
            pos += 2; // a trail byte may look like "[": it is part of its character
            continue;
        }
        // Double quotes only switch the delimiter check off and stay in the returned text.
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && isTokenDelimiter(c))
            break;
        ++pos;
    }
    return std::string(text.substr(start, pos - start));
}

// Expects pos on the opening single quote and returns the literal with its quotes, a doubled quote
// kept as two bytes: "'it''s'+x" gives "'it''s'" with pos 7. Without a closing quote it takes the
// rest of the text.
std::string TnqParser::GetQuotedString(std::string_view text, size_t& pos)
{
    size_t start = pos;
    ++pos; // the opening quote
    while (pos < text.size()) {
        if (text[pos] == '\'') {
            if (pos + 1 < text.size() && text[pos + 1] == '\'') {
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        ++pos;
    }
    return std::string(text.substr(start, pos - start));
}

// Undoes GetQuotedString: drops a leading quote, turns each doubled quote into one and stops at
// the first lone quote, so "'it''s'" gives "it's" and "ab'c" gives "ab".
std::string TnqParser::UnquoteLiteral(std::string_view literal)
{
    std::string value;
    size_t i = literal.empty() || literal[0] != '\'' ? 0 : 1;
    for (; i < literal.size(); ++i) {
        if (literal[i] == '\'') {
            if (i + 1 < literal.size() && literal[i + 1] == '\'') {
                value += '\'';
                ++i;
                continue;
            }
            break; // the closing quote
        }
        value += literal[i];
    }
    return value;
}

// Failure is told by end staying equal to start, because "[]" also returns an empty string; for
// "[a[1]]x" end becomes 5 and the result is "a[1]".
std::string TnqParser::GetBracketed(std::string_view text, size_t& start, size_t& end)
{
    end = start;
    if (start >= text.size() || text[start] != '[')
        return {};
    int depth = 0;
    bool inSingle = false;
    bool inDouble = false;
    for (size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        if (gbkCharLength(text, i) == 2) {
            ++i; // the trail byte of a double-byte character is no bracket
            continue;
        }
        // A quote of one kind inside the other kind is plain text, and brackets inside either
        // count for nothing.
        if (c == '\'' && !inDouble)
            inSingle = !inSingle;
        else if (c == '"' && !inSingle)
            inDouble = !inDouble;
        else if (!inSingle && !inDouble) {
            if (c == '[') {
                ++depth;
            } else if (c == ']') {
                if (--depth == 0) {
                    end = i;
                    return std::string(text.substr(start + 1, end - start - 1));
                }
            }
        }
    }
    return {}; // never closed: not a bracket
}

// Splits the arguments after the '(' at pos into up to three untrimmed strings and leaves pos
// after the matching ')': "(a, f(b,c), 'x,y')" gives "a", " f(b,c)" and " 'x,y'". With no matching
// ')' it throws an Error with an empty message.
void TnqParser::GetParameters(std::string_view text, size_t& pos, std::string& p1, std::string& p2,
                              std::string& p3)
{
    p1.clear();
    p2.clear();
    p3.clear();
    int depth = 1;
    int commas = 0;
    bool quoted = false;
    size_t argStart = pos + 1;
    for (size_t i = pos + 1; i < text.size(); ++i) {
        char c = text[i];
        // Single quotes hide parentheses and commas but stay in the argument text.
        if (c == '\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) {
                std::string last(text.substr(argStart, i - argStart));
                if (commas == 0)
                    p1 = std::move(last);
                else if (commas == 1)
                    p2 = std::move(last);
                else if (commas == 2)
                    p3 = std::move(last);
                pos = i + 1;
                return;
            }
        } else if (c == ',' && depth == 1) {
            std::string argument(text.substr(argStart, i - argStart));
            if (commas == 0)
                p1 = std::move(argument);
            else
                p2 = std::move(argument);
            ++commas;
            argStart = i + 1;
        }
    }
    throw Error(std::string());
}

// Ranks: 1 for *, /, MOD, AND, OR and NOT, 2 for + and - in binary and sign form, 3 for
// comparisons, 5 for '(' and 0 for any other character.
int TnqParser::Priority(char op)
{
    switch (op) {
    case postfix::GreaterEqual:
    case postfix::LessEqual:
    case postfix::NotEqual:
    case '<':
    case '=':
    case '>':
        return 3;
    case postfix::Or:
    case postfix::And:
    case postfix::Not:
    case postfix::Mod:
    case '*':
    case '/':
        return 1;
    case postfix::UnaryMinus:
    case postfix::UnaryPlus:
    case '+':
    case '-':
        return 2;
    case '(':
        return 5;
    default:
        return 0;
    }
}

} // namespace nq
