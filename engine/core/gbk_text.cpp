/*
 * Case mapping, comparison, trimming and line splitting for GBK byte strings. Each scan moves
 * forward by gbkCharLength, so the trail byte of a double-byte character is never mistaken for an
 * ASCII letter and never changed.
 */
#include "engine/core/gbk_text.h"

namespace nq {
namespace {

char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

template <typename Map> std::string mapCase(std::string_view s, Map map)
{
    std::string out(s);
    // Only one-byte characters are mapped. The index jumps over both bytes of a double-byte
    // character, so a trail byte that looks like 'a' stays as it is.
    for (size_t i = 0; i < out.size();) {
        size_t n = gbkCharLength(out, i);
        if (n == 1)
            out[i] = map(out[i]);
        i += n;
    }
    return out;
}

} // namespace

std::string upperCase(std::string_view s)
{
    return mapCase(s, asciiUpper);
}
std::string lowerCase(std::string_view s)
{
    return mapCase(s, asciiLower);
}

int compareText(std::string_view a, std::string_view b)
{
    size_t i = 0;
    for (; i < a.size() && i < b.size();) {
        size_t na = gbkCharLength(a, i);
        size_t nb = gbkCharLength(b, i);
        // Both sides hold a one-byte character here: "aB" and "AB" compare equal.
        if (na == 1 && nb == 1) {
            unsigned char ca = static_cast<unsigned char>(asciiUpper(a[i]));
            unsigned char cb = static_cast<unsigned char>(asciiUpper(b[i]));
            if (ca != cb)
                return ca < cb ? -1 : 1;
            ++i;
            continue;
        }
        // At least one side is a double-byte character: compare the raw bytes of both.
        size_t n = std::max(na, nb);
        for (size_t k = 0; k < n; ++k) {
            // Past the end of a shorter string its byte counts as 0, so a string that runs out
            // inside a character sorts first.
            unsigned char ca = i + k < a.size() ? static_cast<unsigned char>(a[i + k]) : 0;
            unsigned char cb = i + k < b.size() ? static_cast<unsigned char>(b[i + k]) : 0;
            if (ca != cb)
                return ca < cb ? -1 : 1;
        }
        i += n;
    }
    // Every compared character was equal, so the shorter string comes first.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string_view trimmed(std::string_view s)
{
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && static_cast<unsigned char>(s[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(s[end - 1]) <= 32)
        --end;
    return s.substr(begin, end - begin);
}

StringList splitLines(std::string_view text)
{
    StringList lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // CR LF is taken as a single break. "a\r\n\nb" gives "a", "", "b", and "a\n" gives
            // only "a".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::string joinLines(const StringList& lines)
{
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        // Every line, including the last, is followed by CR LF, so splitLines of the result gives
        // the same lines back.
        out += "\r\n";
    }
    return out;
}

} // namespace nq
