#pragma once
// Which prepared pages a print run prints, and in which order: the page list typed in
// the print dialog ("1,3,5-12", "5-"), copies, collation and the odd/even filter.

#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace nq {

enum TnqPageParity : int { ppAllPages = 0, ppOddPages = 1, ppEvenPages = 2 };

class TnqPageSelection {
public:
    // Every page.
    TnqPageSelection() = default;

    // Spaces anywhere are ignored; an empty list selects every page. A list ending in
    // "-" runs up to `pageCount`. Ranges whose end lies below their start select
    // nothing. An element that is not an integer (letters, "1,,3", a trailing comma, a
    // leading "-") throws nq::Error with the integer-conversion message.
    static TnqPageSelection Parse(std::string_view list, int pageCount);

    bool AllPages() const { return all_; }
    // `pageNo` counts from 1.
    bool Contains(int pageNo) const { return all_ || pages_.count(pageNo) != 0; }

private:
    bool all_ = true;
    std::set<int> pages_;
};

// Calls `print` with the index (from 0) of every page a print run sends, in order, until
// it answers false. Pages always print in ascending order; collated copies repeat the
// whole set, uncollated ones repeat each page before the next. Copies below 1 count as
// 1. Returns false when `print` stopped the run.
bool ForEachPrintedPage(int pageCount, const TnqPageSelection& selection, int copies, bool collate,
                        int parity, const std::function<bool(int index)>& print);
// The whole sequence at once.
std::vector<int> PrintOrder(int pageCount, const TnqPageSelection& selection, int copies,
                            bool collate, int parity);

// Whether a page number passes the odd/even filter.
bool PassesParity(int pageNo, int parity);

// Whether a typed page list parses (the print dialog asks before it closes).
bool IsValidPageList(std::string_view list);

// The copies the print dialog accepts: a whole number from 1 to kMaxCopies, spaces
// around it allowed; nullopt for anything else.
inline constexpr int kMaxCopies = 999;
std::optional<int> CopiesFromText(std::string_view text);

// Parses a whole text as an integer (optional sign, decimal digits), as the copies box
// and the page list need; throws nq::Error with the integer-conversion message.
int ParseInteger(std::string_view text);

} // namespace nq
