/*
 * Converts frame widths to and from their stored integers and reports the stream version being
 * read.
 */
#include "engine/model/record_io.h"

#include "engine/core/engine_state.h"

#include <cmath>

namespace nq {

int32_t encodeFrameWidth(float width)
{
    // A width of 2 is stored as 2. A width of 2.5 is stored as 2500, and 12 as 12000.
    if (width == std::trunc(width) && width <= 10.0f && width >= -2147483648.0f)
        return static_cast<int32_t>(width);
    double scaled = std::nearbyint(double(width) * 1000.0);
    if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0))
        return 1000; // not a width anyone drew: store the default
    return static_cast<int32_t>(scaled);
}

float decodeFrameWidth(int32_t code)
{
    // A code of 10 or less is a whole width, so 2 becomes 2.0, while 2500 becomes 2.5.
    double thousandths = code <= 10 ? double(code) * 1000.0 : double(code);
    return static_cast<float>(thousandths / 1000.0);
}

int readingVersion()
{
    return engineState().StreamVersion;
}

} // namespace nq
