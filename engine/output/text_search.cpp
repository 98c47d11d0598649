/*
 * Keeps a text search's position across calls. Start and PrepareFindAgain choose the page and skip
 * count. FindNext draws each page into a recording over the measuring canvas. Scan then looks for
 * the first recorded text output, at or after SearchSkip, that contains the text. A hit leaves
 * SearchSkip just past it, so the next FindNext goes on within the same page.
 */
#include "engine/output/text_search.h"

#include "engine/core/gbk_text.h"
#include "engine/prepared/emf_pages.h"
#include "platform/measuring_canvas.h"
#include "platform/recording_canvas.h"

#include <variant>

namespace nq {

void TnqTextSearch::Start(std::string_view text, bool caseSensitive, bool fromCurrentPage,
                          int currentPage)
{
    CaseSensitive = caseSensitive;
    // The search text is upper-cased once here; matches upper-cases each drawn text to compare.
    FindText = caseSensitive ? std::string(text) : upperCase(text);
    if (!fromCurrentPage) {
        SearchPage = 0;
        SearchSkip = 0;
    } else if (currentPage != SearchPage + 1) {
        SearchPage = currentPage - 1;
        SearchSkip = 0;
    }
}

void TnqTextSearch::PrepareFindAgain(int currentPage)
{
    if (currentPage != SearchPage + 1) {
        SearchPage = currentPage - 1;
        SearchSkip = 0;
    }
}

bool TnqTextSearch::matches(std::string_view drawnText) const
{
    if (CaseSensitive)
        return drawnText.find(FindText) != std::string_view::npos;
    return upperCase(drawnText).find(FindText) != std::string::npos;
}

bool TnqTextSearch::Scan(const platform::Recording& recording)
{
    Found = false;
    const auto& calls = recording.calls();
    // Operation 0 is the recording's header; the calls follow from 1.
    for (size_t i = 0; i < calls.size(); ++i) {
        // Example: a hit at i = 4 is operation 5, so SearchSkip becomes 6 and the next scan
        // ignores operations numbered below 6.
        const int operation = int(i) + 1;
        const auto* text = std::get_if<platform::recorded::TextOut>(&calls[i]);
        if (!text || operation < SearchSkip || !matches(text->text))
            continue;
        FoundBounds = {text->bounds.left, text->bounds.top, text->bounds.right,
                       text->bounds.bottom};
        SearchSkip = operation + 1;
        Found = true;
        return true;
    }
    return false;
}

bool TnqTextSearch::FindNext(TnqEMFPages& pages)
{
    Found = false;
    // A negative page is treated as the first.
    if (SearchPage < 0)
        SearchPage = 0;
    while (SearchPage < pages.Count()) {
        TnqPreparedPage& page = pages.Item(SearchPage);
        const int width = page.Metrics.SheetWidth;
        const int height = page.Metrics.SheetHeight;
        platform::RecordingCanvas recorder(platform::measuringCanvas(), {width, height});
        page.Visible = true;
        pages.Draw(SearchPage, recorder, {0, 0, width, height});
        if (Scan(recorder.recording()))
            return true;
        // A page without a hit is drawn again, invisible and into an empty rectangle, which
        // releases it. A page with a hit stays drawn.
        page.Visible = false;
        pages.Draw(SearchPage, recorder, {});
        SearchSkip = 0;
        ++SearchPage;
    }
    return false;
}

} // namespace nq
