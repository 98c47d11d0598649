// The JSON reader takes template authors' files: no input may crash it.

#include "tools/nqreport/json.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        nqreport::Json v =
            nqreport::Json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
        (void)nqreport::Json::parse(v.dump());
    } catch (const nqreport::JsonError&) {
    }
    return 0;
}
