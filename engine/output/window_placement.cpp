#include "engine/output/window_placement.h"

#include <algorithm>
#include <cstdint>

namespace nq {
namespace {

// One axis: the start and length kept, fitted to [areaStart, areaEnd). In 64 bits, so
// that a start near the integer limits plus any length cannot overflow.
void fitAxis(int start, int length, int areaStart, int areaEnd, int& outStart, int& outEnd)
{
    const int64_t area = int64_t(areaEnd) - areaStart;
    const int64_t size = length <= 0 ? area : std::min<int64_t>(length, area);
    const int64_t first = std::clamp<int64_t>(start, areaStart, int64_t(areaEnd) - size);
    outStart = int(first);
    outEnd = int(first + size);
}

} // namespace

platform::Rect fitToWorkArea(int x, int y, int width, int height, const platform::Rect& workArea)
{
    if (workArea.isEmpty())
        return workArea;
    platform::Rect r;
    fitAxis(x, width, workArea.left, workArea.right, r.left, r.right);
    fitAxis(y, height, workArea.top, workArea.bottom, r.top, r.bottom);
    return r;
}

} // namespace nq
