#pragma once
// The compiler of report scripts: a few lines of a small structured language
// (assignments, calls, if, while, repeat, for, goto, labels, begin ... end) become a
// list of instructions, one per string:
//   byte 1, target (16 bits, low byte first), postfix condition: jump when it equals 0
//   byte 2, target: jump
//   byte 3, postfix expression: evaluate, or stop the script for "exit"
//   name, blank, postfix expression: assign.

#include "engine/core/gbk_text.h"

#include <string>

namespace nq {

class TnqParser;

namespace instruction {
inline constexpr char JumpIfZero = 1;
inline constexpr char Jump = 2;
inline constexpr char Evaluate = 3;
} // namespace instruction

// The whole script is one statement; text after it is not compiled. Returns false on
// the first syntax error and puts "Line l/c: message" into `error`; `compiled` then
// holds what was compiled before it. Scripts longer than 32000 bytes or with more than
// 101 labels are refused the same way.
bool CompileScript(const StringList& source, const TnqParser& parser, StringList& compiled,
                   std::string& error);

} // namespace nq
