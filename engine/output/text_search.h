#pragma once
// Finding a text on prepared pages, the way the preview steps from hit to hit: each
// page is drawn into a recording, one report unit to a recorded pixel, and the recorded
// text outputs are searched one by one, in drawing order. A text is found only within
// one text output.

#include "engine/model/geometry.h"

#include <string>
#include <string_view>

namespace platform {
class Recording;
}

namespace nq {

class TnqEMFPages;

class TnqTextSearch {
public:
    std::string FindText; // upper-cased when the search ignores case
    bool CaseSensitive = false;
    int SearchPage = 0;  // page (from 0) where the search goes on
    int SearchSkip = 0;  // recorded operations of that page already passed
    TnqRect FoundBounds; // the last hit, in report units of its page's objects
    bool Found = false;

    // A new search from the dialog. From the first page, or from the current page (from
    // 1): after the previous hit when that page is where the search stopped, otherwise
    // from its top.
    void Start(std::string_view text, bool caseSensitive, bool fromCurrentPage, int currentPage);
    // Find again (F3) is offered only once a text was searched for.
    bool CanFindAgain() const { return !FindText.empty(); }
    // Find again after the user moved to another page starts on that page, from its top.
    void PrepareFindAgain(int currentPage);

    // Scans page after page from SearchPage; true with SearchPage, SearchSkip and
    // FoundBounds set at the next hit. Pages without a hit are released at once; after
    // the last page without a hit SearchPage equals the page count.
    bool FindNext(TnqEMFPages& pages);

    // Scans one page's recording from SearchSkip; sets Found, FoundBounds and SearchSkip.
    bool Scan(const platform::Recording& recording);

private:
    bool matches(std::string_view drawnText) const;
};

} // namespace nq
