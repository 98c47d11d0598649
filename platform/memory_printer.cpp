/*
 * Memory printers answer from their public fields; name, papers, sources, setup, applySetup and
 * caps first throw std::runtime_error when failing is set. caps turns the current set-up's paper
 * size, in tenths of a millimetre, into pixels at the device's dpi, less a fixed margin on each
 * side. MemoryPrinterSystem owns its devices and tracks the current one by index.
 */
#include "platform/memory_printer.h"

#include <cmath>
#include <stdexcept>

namespace platform {
namespace {

void checkWorking(bool failing)
{
    if (failing)
        throw std::runtime_error("printer driver failed");
}

} // namespace

// Code 9 gives 2100 by 2970; any code not listed takes paperWidth and paperLength from the set-up.
void memoryPaperSize(const PrinterSetup& setup, int& width, int& length)
{
    switch (setup.paperCode) {
    case 1:
        width = 2159;
        length = 2794;
        break;
    case 5:
        width = 2159;
        length = 3556;
        break;
    case 8:
        width = 2970;
        length = 4200;
        break;
    case 11:
        width = 1480;
        length = 2100;
        break;
    case 13:
        width = 1820;
        length = 2570;
        break;
    case 9:
        width = 2100;
        length = 2970;
        break;
    default:
        width = setup.paperWidth;
        length = setup.paperLength;
        break;
    }
}

std::string MemoryPrinterDevice::name() const
{
    checkWorking(failing);
    return deviceName;
}

std::vector<PaperSize> MemoryPrinterDevice::papers() const
{
    checkWorking(failing);
    return paperList;
}

std::vector<PaperSource> MemoryPrinterDevice::sources() const
{
    checkWorking(failing);
    return sourceList;
}

PrinterSetup MemoryPrinterDevice::setup() const
{
    checkWorking(failing);
    return current;
}

void MemoryPrinterDevice::applySetup(const PrinterSetup& setup)
{
    checkWorking(failing);
    current = setup;
    // The whole set-up is kept first; a strict device then replaces only an unlisted paper code,
    // and an empty paper list accepts any code.
    if (strictPapers && !paperList.empty()) {
        bool listed = false;
        for (const PaperSize& p : paperList)
            listed = listed || p.code == setup.paperCode;
        if (!listed)
            current.paperCode = paperList.front().code;
    }
}

PrinterCaps MemoryPrinterDevice::caps() const
{
    checkWorking(failing);
    int width = 0;
    int length = 0;
    memoryPaperSize(current, width, length);
    if (current.landscape)
        std::swap(width, length);
    PrinterCaps c;
    c.dpiX = c.dpiY = dpi;
    // At 600 dpi, 2100 tenths of a millimetre give lround(2100 / 254 * 600) = 4961 pixels, and
    // with margin 25 the printable width is 4911.
    c.physicalWidth = int(std::lround(width / 254.0 * dpi));
    c.physicalHeight = int(std::lround(length / 254.0 * dpi));
    c.physicalOffsetX = c.physicalOffsetY = marginPixels;
    c.printableWidth = c.physicalWidth - 2 * marginPixels;
    c.printableHeight = c.physicalHeight - 2 * marginPixels;
    return c;
}

MemoryPrinterDevice& MemoryPrinterSystem::add(std::string name)
{
    // Devices live behind unique_ptr, so the returned reference stays valid as the vector grows;
    // the first device added becomes current.
    devices.push_back(std::make_unique<MemoryPrinterDevice>());
    devices.back()->deviceName = std::move(name);
    if (currentPrinter < 0)
        currentPrinter = 0;
    return *devices.back();
}

std::vector<std::string> MemoryPrinterSystem::printerNames() const
{
    std::vector<std::string> names;
    for (const auto& d : devices)
        names.push_back(d->deviceName);
    return names;
}

void MemoryPrinterSystem::setCurrentIndex(int index)
{
    // An index out of range leaves the current printer as it was.
    if (index >= 0 && index < static_cast<int>(devices.size()))
        currentPrinter = index;
}

PrinterDevice* MemoryPrinterSystem::current()
{
    if (currentPrinter < 0 || currentPrinter >= static_cast<int>(devices.size()))
        return nullptr;
    return devices[currentPrinter].get();
}

} // namespace platform
