#pragma once
// One built page as the store keeps it: its paper, the sheet metrics of that paper and
// the printing records of its objects. The live page is rebuilt from the records only
// while it is drawn, hit-tested or edited.

#include "engine/core/binary_stream.h"
#include "engine/model/geometry.h"
#include "engine/model/page.h"
#include "engine/printer/printer_metrics.h"

#include <cstdint>
#include <memory>

namespace nq {

// Every field starts at zero, as a new record must.
struct TnqPreparedPage {
    TnqRect LayoutRect;     // where the preview lays the page out; the preview's alone
    uint16_t PaperCode = 0; // platform paper number, 256 for a custom size
    int32_t PaperWidth = 0; // tenths of a millimetre
    int32_t PaperHeight = 0;
    uint8_t Orientation = 0;   // 0 portrait, 1 landscape
    int32_t PaperBin = 0;      // -1: the printer's default source
    uint8_t MarginsUsed = 0;   // 1: placed 1:1 on the sheet; 0: stretched into the margins
    TnqRect Margins;           // report units
    TnqPrinterMetrics Metrics; // the sheet of this paper on the selected printer
    bool Visible = false;      // on screen or being printed
    // The version byte, then one printing record per object, to the end.
    ByteWriter ObjectStream;
    std::unique_ptr<TnqPage> Unpacked; // live objects, present only while needed
};

} // namespace nq
