#pragma once
// Paper and sheet geometry in the units the engine works with.

#include <cstdint>

namespace nq {

// One inch is this many report units; paper sizes are tenths of a millimetre (254 an inch).
inline constexpr double kReportUnitsPerInch = 93 / 1.015;

// A sheet: its physical size, the unprintable offset of the printable area and that
// area, each in the printer's device pixels and in report units.
struct TnqPrinterMetrics {
    int32_t SheetWidthDev = 0;
    int32_t SheetHeightDev = 0;
    int32_t SheetWidth = 0;
    int32_t SheetHeight = 0;
    int32_t OffsetXDev = 0;
    int32_t OffsetYDev = 0;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    int32_t AreaWidthDev = 0;
    int32_t AreaHeightDev = 0;
    int32_t AreaWidth = 0;
    int32_t AreaHeight = 0;
};

// Tenths of a millimetre to report units, halves to even.
int32_t paperToReportUnits(int32_t tenthsOfMillimetre);

} // namespace nq
