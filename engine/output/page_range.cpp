/*
 * Parses the print dialog's page list and copies text and expands a selection into the sequence of
 * pages sent. Parse splits the list at commas and hyphens and converts each element with
 * ParseInteger. ForEachPrintedPage filters by selection and parity and repeats the pages for
 * copies, and PrintOrder collects that sequence.
 */
#include "engine/output/page_range.h"

#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/expr/messages.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace nq {

int ParseInteger(std::string_view text)
{
    const auto fail = [&] { throw Error(messageWith(TextId::InvalidIntegerValue, text)); };
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Empty text or a lone sign fails.
    if (i == text.size())
        fail();
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            fail();
        value = value * 10 + (text[i] - '0');
        // Accumulating in 64 bits and stopping above INT_MAX + 1 keeps the loop from overflowing
        // yet admits "-2147483648"; "2147483648" passes here and fails below.
        if (value > int64_t(std::numeric_limits<int>::max()) + 1)
            fail();
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max())
        fail();
    return int(value);
}

TnqPageSelection TnqPageSelection::Parse(std::string_view list, int pageCount)
{
    TnqPageSelection selection;
    std::string text;
    for (char c : list)
        if (c != ' ')
            text += c;
    if (text.empty())
        return selection;
    selection.all_ = false;
    // "5-" with 12 pages becomes "5-12".
    if (text.back() == '-')
        text += std::to_string(pageCount);
    // The closing comma makes the last element parse like the others; a trailing comma typed by
    // the user becomes ",," and its empty element throws.
    text += ',';

    size_t start = 0;
    bool inRange = false;
    int rangeStart = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ',') {
            const int n = ParseInteger(std::string_view(text).substr(start, i - start));
            if (!inRange) {
                // Single pages are stored even beyond pageCount; Contains simply never asks for
                // them.
                selection.pages_.insert(n);
            } else if (n >= rangeStart) {
                // Only pages that exist can print: a range reaching far beyond the last
                // page adds nothing more, however large its end.
                const int first = std::max(rangeStart, 1);
                // Clamped to existing pages: "0-3" with 10 pages adds 1 to 3.
                const int last = std::min(n, pageCount);
                for (int page = first; page <= last; ++page)
                    selection.pages_.insert(page);
            }
            inRange = false;
            start = i + 1;
        } else if (text[i] == '-') {
            inRange = true;
            // A leading "-" leaves an empty start element, which throws.
            rangeStart = ParseInteger(std::string_view(text).substr(start, i - start));
            start = i + 1;
        }
    }
    return selection;
}

bool IsValidPageList(std::string_view list)
{
    try {
        // A page count of 1 keeps every range loop to at most one page; the syntax checked does
        // not depend on it.
        TnqPageSelection::Parse(list, 1);
        return true;
    } catch (const Error&) {
        return false;
    }
}

std::optional<int> CopiesFromText(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    // Trims only the ends; an inner space makes ParseInteger fail.
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    try {
        const int copies = ParseInteger(text);
        if (copies >= 1 && copies <= kMaxCopies)
            return copies;
    } catch (const Error&) {
    }
    return std::nullopt;
}

bool PassesParity(int pageNo, int parity)
{
    // Any other parity value passes every page.
    if (parity == ppOddPages)
        return pageNo % 2 == 1;
    if (parity == ppEvenPages)
        return pageNo % 2 == 0;
    return true;
}

bool ForEachPrintedPage(int pageCount, const TnqPageSelection& selection, int copies, bool collate,
                        int parity, const std::function<bool(int index)>& print)
{
    copies = std::max(copies, 1);
    std::vector<int> chosen;
    // Selection and parity see page numbers from 1, while `print` gets indices from 0.
    for (int i = 0; i < pageCount; ++i)
        if (selection.Contains(i + 1) && PassesParity(i + 1, parity))
            chosen.push_back(i);

    // Two pages, two copies: collated sends 0,1,0,1; uncollated sends 0,0,1,1.
    if (collate) {
        for (int copy = 0; copy < copies; ++copy)
            for (int index : chosen)
                if (!print(index))
                    return false;
    } else {
        for (int index : chosen)
            for (int copy = 0; copy < copies; ++copy)
                if (!print(index))
                    return false;
    }
    return true;
}

std::vector<int> PrintOrder(int pageCount, const TnqPageSelection& selection, int copies,
                            bool collate, int parity)
{
    std::vector<int> order;
    ForEachPrintedPage(pageCount, selection, copies, collate, parity, [&](int index) {
        order.push_back(index);
        return true;
    });
    return order;
}

} // namespace nq
