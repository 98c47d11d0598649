/*
 * Builds printer metrics for a file output, where the printable area is the whole sheet with no
 * offset.
 */
#include "engine/output/page_output.h"

#include "engine/printer/printer_metrics.h"

#include <cmath>

namespace nq {

TnqPrinterMetrics FullSheetMetrics(int paperWidth, int paperHeight, int dpi)
{
    // Tenths of a millimetre over 254 give inches: 2100 at 300 dpi gives 2480 pixels.
    const auto pixels = [dpi](int tenths) { return int32_t(std::nearbyint(tenths / 254.0 * dpi)); };
    const auto units = [dpi](int32_t devicePixels) {
        // Report units come from the rounded pixels, so both sizes agree.
        return int32_t(std::nearbyint(devicePixels * kReportUnitsPerInch / dpi));
    };
    TnqPrinterMetrics m;
    m.SheetWidthDev = m.AreaWidthDev = pixels(paperWidth);
    m.SheetHeightDev = m.AreaHeightDev = pixels(paperHeight);
    m.SheetWidth = m.AreaWidth = units(m.SheetWidthDev);
    m.SheetHeight = m.AreaHeight = units(m.SheetHeightDev);
    return m;
}

} // namespace nq
