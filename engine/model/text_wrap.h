#pragma once
// Breaking the lines of a text object to its width. The result keeps paragraph ends
// as a trailing 0x01 byte so later passes know which lines may be justified and that
// the text is already wrapped.

#include "engine/core/gbk_text.h"

#include <functional>
#include <string_view>
#include <vector>

namespace nq {

inline constexpr char kParagraphMark = '\x01';

// The width of a text on the measuring canvas, character spacing included.
using TextWidthFunction = std::function<int(std::string_view text)>;

// Breaks one line to `width` and appends the pieces to `out`; the last piece of each
// paragraph carries the paragraph mark. Line breaks inside the line end paragraphs
// (several in a row count as one). A line breaks after its last space that fits, else
// before the character that overflows; a character too wide on its own keeps a line
// to itself. A double-byte character is never split. With `wordBreak` a word may be
// hyphenated at its break positions when that fits better.
void breakLine(std::string_view line, int width, bool wordBreak, const TextWidthFunction& textWidth,
               StringList& out);

// Positions after which a word may be hyphenated (1-based byte positions, increasing).
// The rules look for vowels of the Cyrillic code page in the upper-cased word; a word
// of four bytes or fewer has none.
std::vector<int> wordBreakPositions(std::string_view word);

// Removes a trailing paragraph mark; answers whether the line had one.
bool takeParagraphMark(std::string& line);

} // namespace nq
