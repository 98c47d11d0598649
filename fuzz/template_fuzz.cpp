// Template files come from anywhere users keep them: no byte sequence may crash the
// reader, make it hang or read outside its buffer.

#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/model/report.h"
#include "engine/model/template_stream.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static platform::ScriptedUi ui;
    platform::installServices({&ui, nullptr, nullptr});
    ui.messages.clear();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
        nq::TnqReport report;
        nq::ByteReader stream(bytes);
        report.LoadFromStream(stream);
        // Whatever was read must write again.
        nq::ByteWriter out;
        try {
            report.SaveToStream(out);
        } catch (const nq::Error&) {
        }
    }
    {
        nq::TnqReport report;
        nq::ByteReader stream(bytes);
        nq::loadTemplateAsStored(report, stream);
    }
    nq::resetEngineState();
    return 0;
}
