#include "engine/expr/edit_mask.h"

#include "engine/core/gbk_text.h"
#include "engine/core/locale_data.h"

#include <vector>

namespace nq {
namespace {

bool isDataPosition(char c)
{
    switch (c) {
    case '0':
    case '9':
    case '#':
    case 'L':
    case 'l':
    case 'A':
    case 'a':
    case 'C':
    case 'c':
        return true;
    default:
        return false;
    }
}

// One element of the mask proper: a data position, or a literal to insert.
struct MaskItem {
    bool position = false;
    std::string literal;
};

} // namespace

std::string FormatMaskText(std::string_view mask, std::string_view text)
{
    std::string_view proper =
        mask.size() >= 4 ? mask.substr(0, mask.size() - 4) : std::string_view();
    const char blank = ' ';
    const LocaleData& locale = userLocale();

    std::vector<MaskItem> items;
    bool fromRight = false;
    size_t positions = 0;
    for (size_t i = 0; i < proper.size();) {
        char c = proper[i];
        if (gbkCharLength(proper, i) == 2) {
            items.push_back({false, std::string(proper.substr(i, 2))});
            i += 2;
            continue;
        }
        if (c == '\\') {
            if (i + 1 < proper.size()) {
                size_t n = gbkCharLength(proper, i + 1);
                items.push_back({false, std::string(proper.substr(i + 1, n))});
                i += 1 + n;
            } else {
                ++i;
            }
            continue;
        }
        if (c == '!') {
            fromRight = true;
        } else if (c == '>' || c == '<') {
            // Case directives do not change the text.
        } else if (isDataPosition(c)) {
            items.push_back({true, {}});
            ++positions;
        } else if (c == '/') {
            items.push_back({false, std::string(1, locale.dateSeparator)});
        } else if (c == ':') {
            items.push_back({false, std::string(1, locale.timeSeparator)});
        } else {
            items.push_back({false, std::string(1, c)});
        }
        ++i;
    }

    // The characters each position takes: laid in from the left, or from the right with
    // blanks in front when the mask asks for it.
    std::string data(text);
    size_t lead = 0;
    if (fromRight && data.size() < positions)
        lead = positions - data.size();

    std::string out;
    size_t next = 0;
    size_t index = 0;
    for (const MaskItem& item : items) {
        if (!item.position) {
            out += item.literal;
            continue;
        }
        if (index++ < lead)
            out += blank;
        else
            out += next < data.size() ? data[next++] : blank;
    }
    if (next < data.size())
        out.append(data, next, std::string::npos); // beyond the last position
    return out;
}

} // namespace nq
