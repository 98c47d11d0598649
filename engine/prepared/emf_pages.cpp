/*
 * Stores prepared pages, each owned through a unique_ptr. Every page holds a copy of the source
 * page's paper setup and metrics, plus its objects as a stream that starts with a version byte.
 * Insert places a page, and Add also fires OnBeginPage. UnpackPage rebuilds live objects from the
 * stream and PackPage writes them back. ExportPage passes each object to export without keeping
 * any.
 */
#include "engine/prepared/emf_pages.h"

#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/model/enums.h"
#include "engine/model/memo_view.h"
#include "engine/model/report.h"
#include "engine/prepared/page_objects.h"
#include "platform/measuring_canvas.h"

#include <algorithm>
#include <string>

namespace nq {

TnqEMFPages::TnqEMFPages(TnqReport* owner) : Owner(owner) {}

TnqEMFPages::~TnqEMFPages()
{
    // Every page goes through Delete, so each is freed by its unique_ptr.
    Clear();
}

TnqPreparedPage& TnqEMFPages::Item(int index) const
{
    // Any index outside 0..Count()-1 throws nq::Error rather than reaching the vector.
    if (index < 0 || index >= Count())
        throw Error("List index out of bounds (" + std::to_string(index) + ")");
    return *pages_[size_t(index)];
}

void TnqEMFPages::Clear()
{
    while (!pages_.empty())
        Delete(0);
}

void TnqEMFPages::Delete(int index)
{
    // The bounds check throws before erase can be given a bad iterator.
    Item(index); // checks the index
    pages_.erase(pages_.begin() + index);
}

TnqPreparedPage& TnqEMFPages::Insert(int index, const TnqPage& source)
{
    auto page = std::make_unique<TnqPreparedPage>();
    // PackPage writes the same version byte first, so packed and new streams start alike.
    page->ObjectStream.writeByte(kPageStreamVersion);
    page->PaperCode = uint16_t(source.PaperCode);
    page->PaperWidth = source.PaperWidth;
    page->PaperHeight = source.PaperHeight;
    page->PaperBin = source.PaperBin;
    page->Orientation = source.Orientation;
    page->MarginsUsed = source.MarginsUsed != 0 ? 1 : 0;
    page->Margins = source.Margins;
    page->Metrics = source.PrnInfo;
    // A negative index throws, and the page built so far is freed with its unique_ptr.
    if (index < 0)
        throw Error("List index out of bounds (" + std::to_string(index) + ")");
    // An index past the end appends: Insert(10) into 3 pages places the new page at position 3.
    const size_t at = std::min(size_t(index), pages_.size());
    return **pages_.insert(pages_.begin() + at, std::move(page));
}

TnqPreparedPage& TnqEMFPages::Add(const TnqPage& source)
{
    TnqPreparedPage& page = Insert(Count(), source);
    const EngineState& state = engineState();
    const int pageNo = state.PageNo;
    TnqReport* active = state.ActiveReport;
    TnqReport* outer = state.OuterReport;
    if (active && active->OnBeginPage)
        active->OnBeginPage(pageNo);
    // The outer report is told separately only when it is a different report, so no report hears
    // the event twice.
    if (outer && outer != active && outer->OnBeginPage)
        outer->OnBeginPage(pageNo);
    return page;
}

void TnqEMFPages::UnpackPage(int index)
{
    TnqPreparedPage& page = Item(index);
    // Any earlier unpacked page is dropped before it is rebuilt.
    page.Unpacked.reset();
    auto live = std::make_unique<TnqPage>(page.PaperCode, page.PaperWidth, page.PaperHeight,
                                          page.PaperBin, page.Orientation);
    live->Margins = page.Margins;
    // Objects aligned to the margins must find the bounds they were built with.
    live->MarginsUsed = page.MarginsUsed != 0 ? kWordTrue : 0;
    // ActivePage is left pointing at the live page after return; it is not restored.
    engineState().ActivePage = live.get();
    PageObjectReader reader(page.ObjectStream.data());
    while (!reader.atEnd()) {
        std::unique_ptr<TnqView> view = reader.next();
        // A text that sizes itself settles its size while it draws.
        if (view->ObjectType == otMemo && view->hasFlag(flAutoWidth))
            view->Draw(platform::measuringCanvas());
        live->AddObject(std::move(view));
    }
    page.Unpacked = std::move(live);
}

void TnqEMFPages::PackPage(int index)
{
    TnqPreparedPage& page = Item(index);
    // Packing needs a page unpacked first.
    if (!page.Unpacked)
        throw Error("Page " + std::to_string(index + 1) + " has no live objects to pack");
    // The engine's StreamVersion is set before any record is written.
    engineState().StreamVersion = kPageStreamVersion;
    ByteWriter stream;
    stream.writeByte(kPageStreamVersion);
    for (const auto& view : page.Unpacked->Objects)
        writePrintingRecord(*view, stream);
    page.ObjectStream = std::move(stream);
}

void TnqEMFPages::ExportPage(int index)
{
    TnqPreparedPage& page = Item(index);
    // Objects aligned to the margins find the bounds they were built with, as when drawn.
    TnqPage bounds(page.PaperCode, page.PaperWidth, page.PaperHeight, page.PaperBin,
                   page.Orientation);
    bounds.Margins = page.Margins;
    bounds.MarginsUsed = page.MarginsUsed != 0 ? kWordTrue : 0;
    EngineState& state = engineState();
    TnqPage* const previous = state.ActivePage;
    state.ActivePage = &bounds;
    try {
        PageObjectReader reader(page.ObjectStream.data());
        while (!reader.atEnd())
            reader.next()->PassToExport();
    } catch (...) {
        // ActivePage is restored on failure too, before the exception goes on.
        state.ActivePage = previous;
        throw;
    }
    state.ActivePage = previous;
}

} // namespace nq
