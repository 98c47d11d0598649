// CSV files are given to nqreport build by whoever runs it: any bytes read as a table
// or fail with nq::Error, and every row has one value per column.

#include "engine/core/errors.h"
#include "platform/data_source_loader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<platform::UnconvertibleText> lost;
    try {
        const platform::DataPacket packet = platform::readCsv(text, &lost);
        for (const auto& row : packet.rows) {
            if (row.size() != packet.fields.size())
                std::abort();
        }
        for (const platform::UnconvertibleText& t : lost) {
            if (t.column < 1 || size_t(t.column) > packet.fields.size())
                std::abort();
        }
    } catch (const nq::Error&) {
        // refused with a message
    }
    return 0;
}
