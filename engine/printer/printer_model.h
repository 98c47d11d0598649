#pragma once
// The module's one printer model: which printers exist, which papers and sources the
// selected one offers, the current paper, and the sheet metrics derived from it. A
// virtual printer, always last in the list, stands in when no printer is installed.

#include "engine/core/gbk_text.h"
#include "engine/printer/printer_metrics.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class PrinterSystem;
}

namespace nq {

class TnqPrinter {
public:
    TnqPrinter();
    TnqPrinter(const TnqPrinter&) = delete;
    TnqPrinter& operator=(const TnqPrinter&) = delete;

    std::string DeviceName;
    std::string DriverName;
    std::string PortName;
    platform::PrinterSystem* Printer = nullptr; // the platform's printers; nullptr: none

    StringList PaperNames;
    StringList BinNames;     // "缺省" first
    StringList PrinterNames; // platform printers, then "虚拟打印机"
    int PrinterIndex = 0;
    int VirtualIndex = 0;

    uint8_t Orientation = 0; // 0 portrait, 1 landscape
    int PaperCode = 9;       // 256 custom, -1 forces the next change
    int PaperWidth = 0;      // tenths of a millimetre, in the current orientation
    int PaperHeight = 0;
    int PaperBin = -1; // -1: the printer's default source

    std::vector<int> PaperCodes; // parallel to PaperNames
    int PaperCount = 0;
    std::vector<int> BinCodes; // parallel to BinNames; entry 0 is -1
    int BinCount = 0;

    static constexpr int kMaxPapers = 256;
    static constexpr int kMaxBins = 64;

    bool IsVirtual() const { return PrinterIndex == VirtualIndex; }

    void AttachPrinter(platform::PrinterSystem* printer);
    void SelectPrinter(int index);
    void ReadPrinterSettings();
    void UpdatePrinter();
    void ApplyPaper(int paperCode, int width, int height, int bin, int orientation, bool force);
    bool SamePaper(int paperCode, int width, int height, int bin, int orientation) const;
    void FillMetrics(TnqPrinterMetrics& metrics) const;
    int PaperIndexOf(int paperCode) const;
    int BinIndexOf(int bin) const;
    bool ShowProperties();
    void Refresh() { ReadPrinterSettings(); }

private:
    bool jobRunning() const;
    void useVirtualPapers();
};

// The module-wide model; created at module start.
TnqPrinter& printerModel();
// The paper the selected printer had when the module started: the paper of new pages.
int defaultPagePaperCode();
bool printerModelReady();

// Start-up and shutdown of the module's printer model. `printers` may be nullptr.
void startPrinterModel(platform::PrinterSystem* printers);
void stopPrinterModel();

} // namespace nq
