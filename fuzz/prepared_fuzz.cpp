// Prepared reports come from files users keep and pass around: no input may crash the
// reader, and whatever it accepts must survive saving, reading the objects of its pages,
// hit testing and packing. Live pages are assembled here from the records instead of by
// UnpackPage, which also draws self-sizing texts: drawing is not what this target tests.

#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/model/report.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/page_objects.h"
#include "engine/prepared/prepared_report.h"
#include "platform/geometry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

std::string save(const nq::TnqEMFPages& pages)
{
    nq::ByteWriter w;
    pages.SaveToStream(w);
    return w.take();
}

void load(nq::TnqEMFPages& pages, std::string_view bytes)
{
    nq::ByteReader r(bytes);
    try {
        pages.LoadFromStream(r);
    } catch (const nq::StreamError&) {
        // the pages read before the damage stay
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    nq::resetEngineState();
    nq::TnqReport report;
    report.OnObjectClick = [](nq::TnqView&) {};
    nq::TnqEMFPages& pages = nq::preparedPages(report);
    load(pages, std::string_view(reinterpret_cast<const char*>(data), size));

    // What was kept saves in the current generation and reads back the same.
    const std::string saved = save(pages);
    nq::TnqReport again;
    nq::TnqEMFPages& copy = nq::preparedPages(again);
    nq::ByteReader reader(saved);
    copy.LoadFromStream(reader);
    if (copy.Count() != pages.Count() || save(copy) != saved)
        std::abort();

    for (int i = 0; i < pages.Count(); ++i) {
        nq::TnqPreparedPage& page = pages[i];
        auto live = std::make_unique<nq::TnqPage>(page.PaperCode, page.PaperWidth, page.PaperHeight,
                                                  page.PaperBin, page.Orientation);
        try {
            nq::PageObjectReader objects(page.ObjectStream.data());
            while (!objects.atEnd())
                live->AddObject(objects.next());
        } catch (const nq::Error&) {
            // the objects before the damage are still there
        }
        page.Unpacked = std::move(live);
        int cursor = 0;
        pages.ObjectAt(i, {100, 100}, true, cursor);
        pages.ObjectAt(i, {-5, 4000}, false, cursor);
        pages.PackPage(i);
    }
    return 0;
}
