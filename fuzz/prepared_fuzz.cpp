// Prepared reports come from files users keep and pass around: no input may crash the
// reader, and whatever it accepts must survive unpacking, packing and saving.

#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/model/report.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"
#include "platform/geometry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
        try {
            pages.UnpackPage(i);
            int cursor = 0;
            pages.ObjectAt(i, {100, 100}, true, cursor);
            pages.PackPage(i);
            pages.UnpackPage(i);
        } catch (const nq::Error&) {
        }
    }
    return 0;
}
