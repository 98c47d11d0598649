// Rich text comes from templates, database fields and files users open in the editor:
// no byte sequence may crash the reader, make it hang or let it use memory beyond a
// small multiple of the input. What it read must write and read back to the same text.

#include "platform/rich_text_rtf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const platform::RichDocument doc = platform::loadRichText(bytes);
    // No character is made out of nothing.
    if (size_t(doc.length()) > size)
        std::abort();
    const platform::RichDocument back = platform::readRtf(platform::writeRtf(doc));
    if (back.text() != doc.text() || back.paragraphCount() != doc.paragraphCount())
        std::abort();
    return 0;
}
