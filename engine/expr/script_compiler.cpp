/*
 * Compiles script source into a list of encoded instruction strings. sourceBuffer first joins the
 * lines into one buffer with comments blanked, so positions still match the source. Compiler then
 * parses statements by recursive descent, only checking the syntax of expressions and keeping
 * their text, and emits Instructions whose jump targets are indices into the instruction list;
 * each target is patched once the code it jumps to exists, and for GOTO after the whole parse.
 * encode turns each Instruction into a string, converting expressions to postfix through the
 * parser, and CompileScript reports the first error as line/column plus message.
 */
#include "engine/expr/script_compiler.h"

#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/expr/messages.h"
#include "engine/expr/parser.h"

#include <cstdint>
#include <exception>
#include <vector>

namespace nq {
namespace {

// The limit applies to the joined buffer, which counts one '\r' per line.
constexpr size_t kMaxScriptBytes = 32000;
// Counts distinct labels only; a repeated label does not count again.
constexpr size_t kMaxLabels = 101;
// Each statement, expression and factor that is entered adds one level.
constexpr int kMaxNesting = 200;
// emit stops the code at 65535 instructions, so every real index stays below this value.
constexpr uint16_t kNoTarget = 0xFFFF; // a jump beyond the end ends the script

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// The dot counts as a name character, so Memo1.Text is read as one name.
bool isNameChar(char c)
{
    return isLetter(c) || isDigit(c) || c == '.' || c == '_';
}

// Not derived from std::exception, so CompileScript catches it apart from the errors encode
// raises.
struct SyntaxError {
    size_t pos;
    std::string message;
};

// One parsed step: a conditional or plain jump, an expression evaluated for its effect, or an
// assignment of text to name; target is an index into the instruction list.
struct Instruction {
    char kind = 0; // instruction::..., or 0 for an assignment
    uint16_t target = kNoTarget;
    std::string name; // assignments
    std::string text; // condition or expression, as written
    size_t pos = 0;   // where the text starts in the source
};

// The source in one buffer, each line followed by a carriage return, tabs as blanks
// and comments blanked out, so that every position is still a source position.
std::string sourceBuffer(const StringList& source)
{
    std::string buf;
    for (const std::string& line : source) {
        buf += line;
        buf += '\r';
    }
    for (char& c : buf)
        if (c == '\t')
            c = ' ';
    bool quoted = false;
    for (size_t i = 0; i < buf.size();) {
        char c = buf[i];
        // A double-byte character is passed whole, so its trail byte is never taken for a quote,
        // brace or slash.
        if (gbkCharLength(buf, i) == 2) {
            i += 2;
            continue;
        }
        // Single quotes switch comment detection off, so braces and slashes inside literals are
        // kept.
        if (c == '\'') {
            quoted = !quoted;
        } else if (!quoted && c == '{') {
            // A brace comment may span lines; its carriage returns are kept so line numbers stay
            // right, and an unclosed one blanks the rest of the buffer.
            size_t close = buf.find('}', i);
            size_t end = close == std::string::npos ? buf.size() : close + 1;
            for (; i < end; ++i)
                if (buf[i] != '\r')
                    buf[i] = ' ';
            continue;
        } else if (!quoted && c == '/' && i + 1 < buf.size() && buf[i + 1] == '/') {
            for (; i < buf.size() && buf[i] != '\r'; ++i)
                buf[i] = ' ';
            continue;
        } else if (c == '\r') {
            quoted = false; // a literal ends with its line
        }
        ++i;
    }
    return buf;
}

class Compiler {
public:
    explicit Compiler(std::string buffer) : buf_(std::move(buffer)) {}

    // Parses one statement from the start of the buffer, then points each GOTO at the label of the
    // same text; a GOTO to an unknown label keeps kNoTarget.
    void compile()
    {
        statement();
        for (const auto& [index, label] : gotos_)
            for (const auto& [name, line] : labels_)
                if (name == label) {
                    code_[index].target = line;
                    break;
                }
    }

    const std::vector<Instruction>& code() const { return code_; }

    // Line and column (1-based) of a position.
    std::string where(size_t pos) const
    {
        // A position past the end is moved to the last byte. For buffer "a:=1\rb:=x\r" and pos 7,
        // one carriage return lies before it, so the result is "2/3".
        if (pos >= buf_.size())
            pos = buf_.empty() ? 0 : buf_.size() - 1;
        size_t line = 1;
        size_t lineStart = 0;
        for (size_t i = 0; i < pos; ++i)
            if (buf_[i] == '\r') {
                ++line;
                lineStart = i + 1;
            }
        return std::to_string(line) + "/" + std::to_string(pos - lineStart + 1);
    }

private:
    // ---- words and characters ----

    void skipBlanks()
    {
        while (pos_ < buf_.size() && isBlank(buf_[pos_]))
            ++pos_;
    }
    char current() const { return pos_ < buf_.size() ? buf_[pos_] : '\0'; }

    // Moves pos_ past blanks and returns everything up to the next blank, upper-cased, so a word
    // can carry punctuation; this is why atEnd accepts both END and END;.
    std::string peekWordUpper()
    {
        skipBlanks();
        size_t end = pos_;
        while (end < buf_.size() && !isBlank(buf_[end]))
            ++end;
        return upperCase(std::string_view(buf_).substr(pos_, end - pos_));
    }
    bool atWord(std::string_view keyword) { return peekWordUpper() == keyword; }
    bool atEnd()
    {
        std::string w = peekWordUpper();
        return w == "END" || w == "END;";
    }
    void consume(size_t n) { pos_ += n; }

    // A keyword inside an expression: the letters, not followed by a name character.
    bool keywordHere(std::string_view keyword) const
    {
        if (pos_ + keyword.size() > buf_.size())
            return false;
        if (!sameText(std::string_view(buf_).substr(pos_, keyword.size()), keyword))
            return false;
        // Matching is case-insensitive: "or(" matches OR, while "ORDER" does not.
        return pos_ + keyword.size() == buf_.size() || !isNameChar(buf_[pos_ + keyword.size()]);
    }

    [[noreturn]] void fail(TextId message) { throw SyntaxError{pos_, text(message)}; }

    std::string readName()
    {
        // Gives an empty name when the position is not at a letter; pos_ then stays put.
        size_t start = pos_;
        if (isLetter(current()))
            while (pos_ < buf_.size() && isNameChar(buf_[pos_]))
                ++pos_;
        return buf_.substr(start, pos_ - start);
    }

    // The bracketed part at the position, with its brackets.
    std::string bracket()
    {
        size_t start = pos_;
        size_t end = pos_;
        TnqParser::GetBracketed(buf_, start, end);
        // GetBracketed leaves end on start when no ']' closes the bracket, since a closing ']'
        // always lies after it.
        if (end == start)
            fail(TextId::NeedCloseBracket);
        pos_ = end + 1;
        return buf_.substr(start, end - start + 1);
    }

    // Holds one nesting level for as long as it lives; the destructor gives the level back even
    // when a SyntaxError unwinds through it.
    class Nesting {
    public:
        explicit Nesting(Compiler& c) : c_(c)
        {
            if (++c_.depth_ > kMaxNesting)
                c_.fail(TextId::ExpressionTooDeep);
        }
        ~Nesting() { --c_.depth_; }

    private:
        Compiler& c_;
    };

    // ---- the syntax check of expressions: it only moves the position ----

    void expression()
    {
        Nesting nesting(*this);
        simple();
        skipBlanks();
        std::string_view rest = std::string_view(buf_).substr(pos_);
        // Two-byte operators are tested first, so ">=" is not read as ">" followed by "=". Only
        // one comparison is taken per expression.
        if (rest.starts_with(">=") || rest.starts_with("<=") || rest.starts_with("<>")) {
            consume(2);
            simple();
        } else if (!rest.empty() && (rest[0] == '<' || rest[0] == '=' || rest[0] == '>')) {
            consume(1);
            simple();
        }
    }

    void simple()
    {
        term();
        for (;;) {
            skipBlanks();
            if (current() == '+' || current() == '-')
                consume(1);
            else if (keywordHere("OR"))
                consume(2);
            else
                return;
            term();
        }
    }

    void term()
    {
        factor();
        for (;;) {
            skipBlanks();
            if (current() == '*' || current() == '/')
                consume(1);
            else if (keywordHere("AND") || keywordHere("MOD"))
                consume(3);
            else
                return;
            factor();
        }
    }

    void factor()
    {
        // A sign or NOT takes a whole expression after it, not just a factor; a character that
        // starts no factor consumes nothing and is left for the caller.
        Nesting nesting(*this);
        skipBlanks();
        char c = current();
        if (c == '(') {
            consume(1);
            expression();
            skipBlanks();
            if (current() != ')')
                fail(TextId::NeedCloseParen);
            consume(1);
        } else if (c == '[') {
            bracket();
        } else if (c == '+' || c == '-') {
            consume(1);
            expression();
        } else if (keywordHere("NOT")) {
            consume(3);
            expression();
        } else if (isLetter(c)) {
            readName();
            // A name may carry a bracketed index and then an argument list.
            if (current() == '[')
                bracket();
            if (current() == '(') {
                consume(1);
                expression();
                for (;;) {
                    skipBlanks();
                    if (current() == ',') {
                        consume(1);
                        expression();
                    } else if (current() == ')') {
                        consume(1);
                        break;
                    } else {
                        fail(TextId::NeedCommaOrCloseParen);
                    }
                }
            }
        } else if (isDigit(c)) {
            while (isDigit(current()))
                consume(1);
            if (current() == '.') {
                consume(1);
                while (isDigit(current()))
                    consume(1);
            }
        } else if (c == '\'') {
            // An unclosed literal runs to the end of the buffer.
            TnqParser::GetQuotedString(buf_, pos_);
        }
    }

    // The text of the expression at the position, trimmed.
    std::string expressionText(size_t& start)
    {
        skipBlanks();
        // start lands on the first non-blank byte, the position errors later point to.
        start = pos_;
        expression();
        return std::string(trimmed(std::string_view(buf_).substr(start, pos_ - start)));
    }

    // ---- statements ----

    size_t emit(Instruction i)
    {
        // Returns the new instruction's index so the caller can patch its target later.
        if (code_.size() >= kNoTarget)
            fail(TextId::ScriptTooLong);
        code_.push_back(std::move(i));
        return code_.size() - 1;
    }
    uint16_t here() const { return uint16_t(code_.size()); }

    void statement()
    {
        Nesting nesting(*this);
        std::string word = peekWordUpper();
        // The closing words count as an empty statement, so "BEGIN END", a doubled ';' and an
        // empty THEN or ELSE branch compile to nothing.
        if (word.empty() || current() == ';' || word == "END" || word == "END;" || word == "ELSE" ||
            word == "UNTIL" || word == "THEN" || word == "DO" || word == "TO")
            return; // an empty statement
        if (word == "BEGIN")
            return compound();
        if (word == "IF")
            return ifStatement();
        if (word == "WHILE")
            return whileStatement();
        if (word == "REPEAT")
            return repeatStatement();
        if (word == "FOR")
            return forStatement();
        if (word == "GOTO")
            return gotoStatement();
        // Digits start a label only as "10:" not followed by '='; otherwise the text is checked as
        // an expression.
        if (isDigit(current()) && labelStatement())
            return;
        if (isLetter(current()))
            return nameStatement();
        // Anything else, such as "(x)", is checked as an expression and evaluated for its effect;
        // an empty text emits nothing.
        size_t start = 0;
        std::string text = expressionText(start);
        if (!text.empty())
            emit({instruction::Evaluate, kNoTarget, {}, text, start});
    }

    void compound()
    {
        // peekWordUpper has already skipped the blanks, so pos_ is on BEGIN.
        consume(5);
        for (;;) {
            statement();
            skipBlanks();
            if (current() == ';') {
                consume(1);
                if (atEnd()) {
                    // Only the three letters are taken, so the ';' of "END;" is left for the
                    // enclosing statement.
                    consume(3);
                    return;
                }
                continue;
            }
            if (atEnd()) {
                consume(3);
                return;
            }
            fail(TextId::NeedSemicolonOrEnd);
        }
    }

    // Layout for IF x THEN a:=1 ELSE a:=2 at index 0: 0 JumpIfZero x to 3, 1 a:=1, 2 Jump to 4, 3
    // a:=2, and the code after it starts at 4.
    void ifStatement()
    {
        consume(2);
        size_t start = 0;
        std::string condition = expressionText(start);
        if (!atWord("THEN"))
            fail(TextId::NeedThen);
        consume(4);
        size_t jump = emit({instruction::JumpIfZero, kNoTarget, {}, condition, start});
        statement();
        if (atWord("ELSE")) {
            consume(4);
            size_t skipElse = emit({instruction::Jump, kNoTarget, {}, {}, pos_});
            code_[jump].target = here();
            statement();
            code_[skipElse].target = here();
        } else {
            code_[jump].target = here();
        }
    }

    void whileStatement()
    {
        consume(5);
        size_t start = 0;
        std::string condition = expressionText(start);
        if (!atWord("DO"))
            fail(TextId::NeedDo);
        consume(2);
        uint16_t top = here();
        // The loop's closing Jump returns to this test, whose own target is patched to the first
        // index after that Jump.
        size_t jump = emit({instruction::JumpIfZero, kNoTarget, {}, condition, start});
        statement();
        emit({instruction::Jump, top, {}, {}, pos_});
        code_[jump].target = here();
    }

    void repeatStatement()
    {
        consume(6);
        uint16_t top = here();
        for (;;) {
            statement();
            skipBlanks();
            if (current() != ';')
                break;
            consume(1);
        }
        if (!atWord("UNTIL"))
            fail(TextId::NeedSemicolonOrUntil);
        consume(5);
        size_t start = 0;
        std::string condition = expressionText(start);
        // A zero condition jumps back to the top, so the body runs until the condition is
        // non-zero.
        emit({instruction::JumpIfZero, top, {}, condition, start});
    }

    // FOR i := 1 TO 3 at index 0 with a one-instruction body: 0 i := 1, 1 JumpIfZero i<=3 to 5, 2
    // body, 3 i := i + 1, 4 Jump to 1. The limit text is part of the test, so it is evaluated
    // again on each pass.
    void forStatement()
    {
        consume(3);
        skipBlanks();
        std::string name = readName();
        skipBlanks();
        if (std::string_view(buf_).substr(pos_, 2) != ":=")
            fail(TextId::NeedAssignment);
        consume(2);
        size_t startPos = 0;
        std::string first = expressionText(startPos);
        if (!atWord("TO"))
            fail(TextId::NeedTo);
        consume(2);
        size_t limitPos = 0;
        std::string limit = expressionText(limitPos);
        if (!atWord("DO"))
            fail(TextId::NeedDo);
        consume(2);
        emit({0, kNoTarget, name, first, startPos});
        uint16_t top = here();
        size_t jump = emit({instruction::JumpIfZero, kNoTarget, {}, name + "<=" + limit, limitPos});
        statement();
        emit({0, kNoTarget, name, name + " + 1", startPos});
        emit({instruction::Jump, top, {}, {}, pos_});
        code_[jump].target = here();
    }

    void gotoStatement()
    {
        consume(4);
        skipBlanks();
        size_t start = pos_;
        while (isDigit(current()))
            consume(1);
        if (pos_ == start)
            fail(TextId::GotoLabelNotNumber);
        size_t index = emit({instruction::Jump, kNoTarget, {}, {}, start});
        // The colon is appended because labels_ stores labels with it; GOTO 10 looks for "10:".
        gotos_.push_back({index, buf_.substr(start, pos_ - start) + ":"});
    }

    // A number followed by ":" labels the statement after it.
    bool labelStatement()
    {
        size_t start = pos_;
        size_t end = pos_;
        while (end < buf_.size() && isDigit(buf_[end]))
            ++end;
        // The ':' must not begin ':=', which belongs to an assignment.
        if (end >= buf_.size() || buf_[end] != ':' ||
            (end + 1 < buf_.size() && buf_[end + 1] == '='))
            return false;
        std::string label = buf_.substr(start, end - start + 1);
        bool known = false;
        for (const auto& l : labels_)
            known = known || l.first == label;
        // A repeated label keeps its first position, and only new labels count against kMaxLabels.
        if (!known) {
            if (labels_.size() >= kMaxLabels)
                fail(TextId::TooManyLabels);
            labels_.push_back({label, here()});
        }
        pos_ = end + 1;
        statement();
        return true;
    }

    // Handles four forms: a call, which is evaluated; name[index] := value, sent as SETARRAY, so
    // "A[i] := x+1" becomes "SETARRAY(A, i, x+1)"; name := value, an assignment; and a bare name
    // before ';', END or ELSE, called with the argument 0, so "Memo1.Print;" becomes
    // "Memo1.Print(0)".
    void nameStatement()
    {
        size_t start = pos_;
        std::string name = readName();
        if (current() == '(') {
            // A call: an expression whose value is dropped.
            pos_ = start;
            size_t textStart = 0;
            std::string text = expressionText(textStart);
            emit({instruction::Evaluate, kNoTarget, {}, text, textStart});
            return;
        }
        bool indexed = current() == '[';
        std::string index;
        if (indexed) {
            std::string b = bracket();
            index = b.substr(1, b.size() - 2);
        }
        skipBlanks();
        if (std::string_view(buf_).substr(pos_, 2) == ":=") {
            consume(2);
            size_t valueStart = 0;
            std::string value = expressionText(valueStart);
            if (indexed)
                emit({instruction::Evaluate,
                      kNoTarget,
                      {},
                      "SETARRAY(" + name + ", " + index + ", " + value + ")",
                      start});
            else
                emit({0, kNoTarget, name, value, valueStart});
            return;
        }
        std::string word = peekWordUpper();
        if (!indexed && (current() == ';' || word == "END" || word == "END;" || word == "ELSE")) {
            emit({instruction::Evaluate, kNoTarget, {}, name + "(0)", start});
            return;
        }
        // An indexed name must be assigned, and anything else after a name fails here.
        fail(TextId::NeedAssignment);
    }

    std::string buf_;
    size_t pos_ = 0;
    int depth_ = 0;
    std::vector<Instruction> code_;
    // Each label, colon included, with the index of the statement it marks.
    std::vector<std::pair<std::string, uint16_t>> labels_;
    // Each GOTO's instruction index and the label it names, resolved by compile.
    std::vector<std::pair<size_t, std::string>> gotos_;
};

// Jumps carry their target as two bytes, low byte first, so target 258 gives bytes 2 and 1. Only
// JumpIfZero adds its condition; an assignment becomes the name, a blank and the postfix
// expression.
std::string encode(const Instruction& i, const TnqParser& parser)
{
    switch (i.kind) {
    case instruction::JumpIfZero:
    case instruction::Jump: {
        std::string out{i.kind, char(i.target & 0xFF), char(i.target >> 8)};
        if (i.kind == instruction::JumpIfZero)
            out += parser.ToPostfix(i.text);
        return out;
    }
    case instruction::Evaluate:
        return std::string(1, instruction::Evaluate) + parser.ToPostfix(i.text);
    default:
        return i.name + " " + parser.ToPostfix(i.text);
    }
}

} // namespace

// Fails at once when the buffer is over the size limit. A syntax error is recorded, but the
// instructions emitted before it are still encoded. Encoding stops at the first expression the
// parser rejects, so compiled may hold only a prefix, and only the first error is reported.
bool CompileScript(const StringList& source, const TnqParser& parser, StringList& compiled,
                   std::string& error)
{
    error.clear();
    std::string buffer = sourceBuffer(source);
    Compiler compiler(buffer);
    auto errorAt = [&](size_t pos, const std::string& message) {
        error = messageWith(TextId::ScriptErrorAt, compiler.where(pos)) + message;
    };

    bool ok = true;
    if (buffer.size() > kMaxScriptBytes) {
        // The error points at the byte where the limit is crossed.
        errorAt(kMaxScriptBytes, text(TextId::ScriptTooLong));
        compiled.clear();
        return false;
    }
    try {
        compiler.compile();
    } catch (const SyntaxError& e) {
        errorAt(e.pos, e.message);
        ok = false;
    }

    compiled.clear();
    for (const Instruction& i : compiler.code()) {
        try {
            compiled.push_back(encode(i, parser));
        } catch (const std::exception& e) {
            if (ok) {
                std::string message = e.what();
                // An exception with an empty message is reported as a missing close parenthesis.
                errorAt(i.pos, message.empty() ? text(TextId::NeedCloseParen) : message);
                ok = false;
            }
            break;
        }
    }
    return ok;
}

} // namespace nq
