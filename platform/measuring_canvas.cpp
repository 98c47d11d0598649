/*
 * Keeps the installed canvas in a plain global pointer; the fixed-width fallback is built on first
 * use and answers while none is installed.
 */
#include "platform/measuring_canvas.h"

#include "platform/fixed_width_canvas.h"

namespace platform {

namespace {

Canvas* installed = nullptr;

} // namespace

Canvas& measuringCanvas()
{
    static FixedWidthCanvas fallback;
    return installed ? *installed : fallback;
}

Canvas* installMeasuringCanvas(Canvas* canvas)
{
    Canvas* previous = installed;
    installed = canvas;
    return previous;
}

} // namespace platform
