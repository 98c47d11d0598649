#pragma once
// Helpers for the engine's GBK byte strings. A double-byte character starts with a
// lead byte 0x81..0xFE; its trail byte may look like an ASCII letter, so case
// mapping and comparison must step over whole characters.

#include <string>
#include <string_view>
#include <vector>

namespace nq {

using StringList = std::vector<std::string>;

inline bool isGbkLeadByte(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

// Length in bytes of the character starting at s[i] (1 or 2; 1 at a lone lead byte at the end).
inline size_t gbkCharLength(std::string_view s, size_t i)
{
    return (isGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

std::string upperCase(std::string_view s);
std::string lowerCase(std::string_view s);

// Case-insensitive ordering of ASCII letters; double-byte characters compare by bytes.
int compareText(std::string_view a, std::string_view b);
inline bool sameText(std::string_view a, std::string_view b)
{
    return compareText(a, b) == 0;
}

// Trims bytes with code 32 or less at both ends (never inside a double-byte character,
// since lead and trail bytes are above 32).
std::string_view trimmed(std::string_view s);

// Splits a text at CR LF, LF or CR into lines; a trailing line break adds no empty line.
StringList splitLines(std::string_view text);
// Joins lines with CR LF after every line, as a text list's whole text reads.
std::string joinLines(const StringList& lines);

} // namespace nq
