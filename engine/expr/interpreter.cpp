/*
 * Runs compiled scripts held as one-line instructions whose first character is the opcode:
 * conditional jump, jump or evaluate, and any other line is an assignment. A jump keeps a 16-bit
 * target in the next two characters, and a conditional jump follows it with the postfix condition.
 * The constructor wires the private parser's callbacks to the virtual GetValue and DoFunction, so
 * subclasses decide what names and functions mean.
 */
#include "engine/expr/interpreter.h"

#include "engine/expr/messages.h"
#include "engine/expr/script_compiler.h"
#include "engine/expr/variant_ops.h"

#include <cstdint>

namespace nq {
namespace {

constexpr unsigned kIdleInterval = 4096;

uint16_t targetOf(const std::string& line)
{
    if (line.size() < 3)
        throwError(TextId::InvalidCompiledScript);
    return uint16_t(static_cast<unsigned char>(line[1]) |
                    (static_cast<unsigned char>(line[2]) << 8));
}

} // namespace

TnqInterpretator::TnqInterpretator()
{
    parser_.OnGetValue = [this](const std::string& name, Variant& value) { GetValue(name, value); };
    parser_.OnFunction = [this](const std::string& name, const Variant& p1, const Variant& p2,
                                const Variant& p3,
                                Variant& value) { DoFunction(name, p1, p2, p3, value); };
}

void TnqInterpretator::GetValue(const std::string&, Variant&) {}

void TnqInterpretator::SetValue(const std::string&, const Variant&) {}

void TnqInterpretator::DoFunction(const std::string&, const Variant&, const Variant&,
                                  const Variant&, Variant&)
{
}

bool TnqInterpretator::StopRequested()
{
    return false;
}

void TnqInterpretator::PrepareScript(const StringList& source, StringList& compiled,
                                     StringList& errors)
{
    // Copied first because compiled is cleared next; when source and compiled are the same list,
    // clearing would otherwise erase the source.
    StringList lines = source; // the source may be the output list itself
    compiled.clear();
    errors.clear();
    std::string error;
    if (!CompileScript(lines, parser_, compiled, error))
        errors.push_back(error);
}

void TnqInterpretator::DoScript(const StringList& compiled)
{
    size_t line = 0;
    unsigned steps = 0;
    // Only a jump back can make a script run for ever; a forward jump cannot.
    auto jumpTo = [&](size_t target) {
        // A target equal to the current line also counts as a back jump, since a jump to itself
        // repeats for ever.
        const bool back = target <= line;
        line = target;
        return back && StopRequested();
    };
    while (line < compiled.size()) {
        if (OnIdle && ++steps % kIdleInterval == 0)
            OnIdle();
        const std::string& s = compiled[line];
        if (s.empty()) {
            ++line;
            continue;
        }
        switch (s[0]) {
        case instruction::JumpIfZero: {
            uint16_t target = targetOf(s);
            Variant condition = parser_.CalcPostfix(std::string_view(s).substr(3));
            // Any condition other than 0 falls through to the next line; only a zero condition
            // takes the jump.
            if (!equals(condition, Variant(0)))
                ++line;
            else if (jumpTo(target))
                return;
            break;
        }
        case instruction::Jump:
            if (jumpTo(targetOf(s)))
                return;
            break;
        case instruction::Evaluate: {
            std::string_view form = std::string_view(s).substr(1);
            // EXIT(0) in any letter case ends the script without being evaluated.
            if (upperCase(form) == "EXIT(0)")
                return;
            parser_.CalcPostfix(form);
            ++line;
            break;
        }
        default: {
            // Assignment form: optional leading blanks, the target name up to the next blank, then
            // the postfix expression. A line with no blank assigns the value of an empty form.
            std::string_view rest = s;
            size_t begin = 0;
            while (begin < rest.size() && rest[begin] == ' ')
                ++begin;
            size_t blank = rest.find(' ', begin);
            std::string name(
                rest.substr(begin, blank == std::string_view::npos ? rest.npos : blank - begin));
            std::string_view form =
                blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
            SetValue(name, parser_.CalcPostfix(form));
            ++line;
            break;
        }
        }
    }
}

} // namespace nq
