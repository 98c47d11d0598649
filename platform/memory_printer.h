#pragma once
// Printers that exist only in memory, for tests and for machines where the printer
// set-up must not depend on what is installed. A device accepts any set-up, except that
// it can be told to refuse paper codes it does not list.

#include "platform/printer.h"

#include <memory>

namespace platform {

class MemoryPrinterDevice : public PrinterDevice {
public:
    std::string deviceName = "Memory Printer";
    std::vector<PaperSize> paperList;
    std::vector<PaperSource> sourceList;
    PrinterSetup current;
    int dpi = 600;
    int marginPixels = 25;     // unprintable margin on every side
    bool failing = false;      // every query throws, as a broken driver would
    bool strictPapers = false; // an unlisted paper code falls back to the first listed
    int propertiesAnswer = 0;  // showProperties(): accepted when non-zero

    std::string name() const override;
    std::string driverName() const override { return "memory"; }
    std::string portName() const override { return "mem:"; }
    std::vector<PaperSize> papers() const override;
    std::vector<PaperSource> sources() const override;
    PrinterSetup setup() const override;
    void applySetup(const PrinterSetup& setup) override;
    PrinterCaps caps() const override;
    bool showProperties() override { return propertiesAnswer != 0; }
};

class MemoryPrinterSystem : public PrinterSystem {
public:
    std::vector<std::unique_ptr<MemoryPrinterDevice>> devices;
    int currentPrinter = -1;
    bool jobRunning = false;

    MemoryPrinterDevice& add(std::string name);

    std::vector<std::string> printerNames() const override;
    int currentIndex() const override { return currentPrinter; }
    void setCurrentIndex(int index) override;
    PrinterDevice* current() override;
    bool printing() const override { return jobRunning; }
};

// Physical size in tenths of a millimetre of a paper code this memory printer knows
// (A4, A3, A5, Letter, Legal, B5); custom sizes take the set-up's own size.
void memoryPaperSize(const PrinterSetup& setup, int& width, int& length);

} // namespace platform
