#pragma once
// The platform's printers as the printer model sees them: a list of printers, one of
// them current, and for the current one its papers, paper sources, set-up (the paper,
// orientation and source a job would use) and the device facts of that set-up.
// Texts are GBK; paper sizes are tenths of a millimetre.

#include <string>
#include <vector>

namespace platform {

struct PaperSize {
    int code = 0; // the platform's paper number; 256 is a custom size
    std::string name;
};

struct PaperSource {
    int code = 0;
    std::string name;
};

// What a job on this printer would use.
struct PrinterSetup {
    int paperCode = 9;
    int paperWidth = 2100;  // custom sizes only, portrait
    int paperLength = 2970; // custom sizes only, portrait
    bool landscape = false;
    int paperSource = -1; // -1: the printer's default source
    int copies = 1;
};

// Device facts of the current set-up, in device pixels.
struct PrinterCaps {
    int dpiX = 600;
    int dpiY = 600;
    int physicalWidth = 0;
    int physicalHeight = 0;
    int physicalOffsetX = 0;
    int physicalOffsetY = 0;
    int printableWidth = 0;
    int printableHeight = 0;
};

class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;

    virtual std::string name() const = 0;
    virtual std::string driverName() const = 0;
    virtual std::string portName() const = 0;

    virtual std::vector<PaperSize> papers() const = 0;
    virtual std::vector<PaperSource> sources() const = 0;
    virtual PrinterSetup setup() const = 0;
    // The driver may adjust what it is given; read setup() back to see what it accepted.
    virtual void applySetup(const PrinterSetup& setup) = 0;
    virtual PrinterCaps caps() const = 0;
    // The printer's own properties dialog; true when the user accepted changes.
    virtual bool showProperties() = 0;
};

class PrinterSystem {
public:
    virtual ~PrinterSystem() = default;

    virtual std::vector<std::string> printerNames() const = 0;
    // Index of the current printer in printerNames(), -1 when there is none.
    virtual int currentIndex() const = 0;
    virtual void setCurrentIndex(int index) = 0;
    // The current printer, or nullptr when there is none.
    virtual PrinterDevice* current() = 0;
    // True while a print job runs on the current printer.
    virtual bool printing() const = 0;
};

} // namespace platform
