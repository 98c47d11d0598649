/*
 * Keeps one module-wide printer model that mirrors a platform printer or a virtual printer built
 * from the engine's paper table. AttachPrinter lists the platform printers with the virtual one
 * last. ApplyPaper stores a paper, UpdatePrinter pushes it to the driver, and ReadPrinterSettings
 * reads back what was accepted. A missing or failing device switches the model to the virtual
 * printer. FillMetrics turns the device's capabilities, or the stored paper size, into report
 * units.
 */
#include "engine/printer/printer_model.h"

#include "engine/core/string_table.h"
#include "engine/printer/paper_table.h"
#include "platform/printer.h"
#include "platform/services.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace nq {
namespace {

// std::nearbyint in the default rounding mode rounds ties to even: 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// Only the low 16 bits count, so -1 and 65535 match; every bin comparison in this file goes
// through here.
bool sameLow16(int a, int b)
{
    return (a & 0xFFFF) == (b & 0xFFFF);
}

struct ModuleState {
    std::unique_ptr<TnqPrinter> model;
    int defaultPaper = 9;
    bool ready = false;
};

ModuleState& moduleState()
{
    static ModuleState state;
    return state;
}

} // namespace

int32_t paperToReportUnits(int32_t tenthsOfMillimetre)
{
    // For example, 2100 tenths is 8.268 inches; times about 91.63 units per inch that is 757.53,
    // stored as 758.
    return roundHalfEven(tenthsOfMillimetre * kReportUnitsPerInch / 254.0);
}

TnqPrinter::TnqPrinter() = default;

void TnqPrinter::useVirtualPapers()
{
    PaperNames.clear();
    PaperCodes.clear();
    for (const TPaperInfo& paper : paperTable()) {
        PaperCodes.push_back(paper.code);
        PaperNames.push_back(paper.code == kCustomPaper ? text(TextId::CustomPaper) : paper.name);
    }
    PaperCount = static_cast<int>(PaperCodes.size());
}

bool TnqPrinter::jobRunning() const
{
    return Printer && Printer->printing();
}

void TnqPrinter::AttachPrinter(platform::PrinterSystem* printer)
{
    Printer = printer;
    // With no platform object or no installed printer, the list holds only the virtual entry. Both
    // indexes are then 0, so IsVirtual holds.
    PrinterNames = Printer ? Printer->printerNames() : StringList{};
    bool none = PrinterNames.empty();
    PrinterIndex = none ? 0 : Printer->currentIndex();
    // A platform that has printers but no current one gets its first printer selected, so the
    // model's index and the platform's current device agree.
    if (!none && PrinterIndex < 0) {
        PrinterIndex = 0;
        Printer->setCurrentIndex(0);
    }
    PrinterNames.push_back(text(TextId::VirtualPrinter));
    VirtualIndex = static_cast<int>(PrinterNames.size()) - 1;
    if (none)
        UpdatePrinter();
    else
        ReadPrinterSettings();
}

void TnqPrinter::SelectPrinter(int index)
{
    PrinterIndex = index;
    if (IsVirtual()) {
        UpdatePrinter();
        return;
    }
    if (Printer && !Printer->printerNames().empty()) {
        Printer->setCurrentIndex(index);
        ReadPrinterSettings();
    }
}

void TnqPrinter::ReadPrinterSettings()
{
    // The virtual printer has no device. The throw lands in the catch, which does nothing for it,
    // so reading leaves the virtual model as it is.
    platform::PrinterDevice* device = (Printer && !IsVirtual()) ? Printer->current() : nullptr;
    try {
        if (!device)
            throw std::runtime_error("no printer");
        DeviceName = device->name();
        DriverName = device->driverName();
        PortName = device->portName();

        platform::PrinterSetup setup = device->setup();
        PaperCode = setup.paperCode;
        platform::PrinterCaps caps = device->caps();
        if (caps.dpiX <= 0 || caps.dpiY <= 0)
            throw std::runtime_error("printer without resolution");
        // Pixels over dots per inch give inches, and times 254 give tenths of a millimetre: 4960
        // pixels at 600 dpi is 2099.73, stored as 2100.
        PaperWidth = roundHalfEven(double(caps.physicalWidth) / caps.dpiX * 254);
        PaperHeight = roundHalfEven(double(caps.physicalHeight) / caps.dpiY * 254);

        PaperCodes.clear();
        PaperNames.clear();
        for (const platform::PaperSize& paper : device->papers()) {
            if (static_cast<int>(PaperCodes.size()) == kMaxPapers)
                break;
            PaperCodes.push_back(paper.code);
            PaperNames.push_back(paper.name);
        }
        PaperCount = static_cast<int>(PaperCodes.size());

        PaperBin = setup.paperSource;
        BinCodes.assign(1, -1);
        BinNames.assign(1, text(TextId::DefaultBin));
        for (const platform::PaperSource& source : device->sources()) {
            // The size is checked before each push and already counts the default entry, so 64
            // device sources fit, 65 entries in all.
            if (static_cast<int>(BinCodes.size()) > kMaxBins)
                break;
            BinCodes.push_back(source.code);
            BinNames.push_back(source.name);
        }
        BinCount = static_cast<int>(BinCodes.size());
        Orientation = setup.landscape ? 1 : 0;
    } catch (const std::exception&) {
        // A driver that cannot answer is replaced by the virtual printer.
        if (!IsVirtual())
            SelectPrinter(VirtualIndex);
    }
}

void TnqPrinter::UpdatePrinter()
{
    if (IsVirtual()) {
        useVirtualPapers();
        BinCodes.assign(1, -1);
        BinNames.assign(1, text(TextId::DefaultBin));
        BinCount = 1;
        // A custom paper keeps the size ApplyPaper stored. A table paper takes the table's size,
        // swapped in landscape. A code not in the table keeps the stored size.
        if (PaperCode == kCustomPaper)
            return;
        for (const TPaperInfo& paper : paperTable()) {
            if (paper.code != PaperCode)
                continue;
            PaperWidth = Orientation == 1 ? paper.height : paper.width;
            PaperHeight = Orientation == 1 ? paper.width : paper.height;
            break;
        }
        return;
    }
    platform::PrinterDevice* device = Printer ? Printer->current() : nullptr;
    if (!device) {
        SelectPrinter(VirtualIndex);
        return;
    }
    platform::PrinterSetup setup = device->setup();
    if (PaperCode == kCustomPaper) {
        setup.paperLength = PaperHeight;
        setup.paperWidth = PaperWidth;
    }
    setup.paperCode = PaperCode;
    setup.landscape = Orientation == 1;
    setup.copies = 1;
    // A default bin leaves the driver's current source in place.
    if (!sameLow16(PaperBin, -1))
        setup.paperSource = PaperBin;
    device->applySetup(setup);
    // Read back what the driver actually accepted.
    ReadPrinterSettings();
}

void TnqPrinter::ApplyPaper(int paperCode, int width, int height, int bin, int orientation,
                            bool force)
{
    // Paper changes asked for while a job prints are dropped.
    if (jobRunning())
        return;
    if (!force && SamePaper(paperCode, width, height, bin, orientation))
        return;
    PaperCode = paperCode;
    PaperWidth = width;
    PaperHeight = height;
    PaperBin = bin;
    Orientation = static_cast<uint8_t>(orientation);
    UpdatePrinter();
}

bool TnqPrinter::SamePaper(int paperCode, int width, int height, int bin, int orientation) const
{
    // A custom paper matches within one tenth of a millimetre per side and ignores the bin: 2101
    // by 2969 matches a stored 2100 by 2970.
    if (paperCode != PaperCode)
        return false;
    if (paperCode == kCustomPaper)
        return std::abs(int64_t(PaperWidth) - width) <= 1 &&
               std::abs(int64_t(PaperHeight) - height) <= 1 && orientation == Orientation;
    // Other papers ignore width and height; a requested default bin of -1 matches any stored bin.
    return orientation == Orientation && (sameLow16(bin, PaperBin) || sameLow16(bin, -1));
}

void TnqPrinter::FillMetrics(TnqPrinterMetrics& m) const
{
    const double k = kReportUnitsPerInch;
    platform::PrinterDevice* device = (Printer && !IsVirtual()) ? Printer->current() : nullptr;
    // Without a device, the Dev fields keep the caller's values and a margin of 50 tenths per side
    // is assumed. That is 18.04, so 18 units, and each area is the sheet less 36.
    if (!device) {
        m.SheetWidth = roundHalfEven(PaperWidth * k / 254);
        m.SheetHeight = roundHalfEven(PaperHeight * k / 254);
        m.OffsetX = m.OffsetY = roundHalfEven(50 * k / 254);
        m.AreaWidth = m.SheetWidth - 2 * m.OffsetX;
        m.AreaHeight = m.SheetHeight - 2 * m.OffsetY;
        return;
    }
    platform::PrinterCaps caps = device->caps();
    const double kx = k / caps.dpiX;
    const double ky = k / caps.dpiY;
    m.SheetWidthDev = caps.physicalWidth;
    m.SheetHeightDev = caps.physicalHeight;
    m.OffsetXDev = caps.physicalOffsetX;
    m.OffsetYDev = caps.physicalOffsetY;
    m.AreaWidthDev = caps.printableWidth;
    m.AreaHeightDev = caps.printableHeight;
    // For example, 4960 pixels at 600 dpi give 757.44, so 757, while the same paper as 2100 tenths
    // on the other path gives 758.
    m.SheetWidth = roundHalfEven(m.SheetWidthDev * kx);
    m.SheetHeight = roundHalfEven(m.SheetHeightDev * ky);
    m.OffsetX = roundHalfEven(m.OffsetXDev * kx);
    m.OffsetY = roundHalfEven(m.OffsetYDev * ky);
    m.AreaWidth = roundHalfEven(m.AreaWidthDev * kx);
    m.AreaHeight = roundHalfEven(m.AreaHeightDev * ky);
}

int TnqPrinter::PaperIndexOf(int paperCode) const
{
    for (int i = 0; i < PaperCount; ++i)
        if (PaperCodes[i] == paperCode)
            return i;
    // A code not in the list gives the last index, and -1 when the list is empty.
    return PaperCount - 1;
}

int TnqPrinter::BinIndexOf(int bin) const
{
    for (int i = 0; i < BinCount; ++i)
        if (sameLow16(BinCodes[i], bin))
            return i;
    // A bin not in the list gives 0, the default-source entry.
    return 0;
}

bool TnqPrinter::ShowProperties()
{
    platform::PrinterDevice* device = (Printer && !IsVirtual()) ? Printer->current() : nullptr;
    return device && device->showProperties();
}

TnqPrinter& printerModel()
{
    // Programs that never ran the module's start-up (tools, tests) get a model over the
    // installed printers, or the virtual printer alone.
    if (!moduleState().model)
        startPrinterModel(platform::printers());
    return *moduleState().model;
}

int defaultPagePaperCode()
{
    // This is 9 until start-up reads a paper, and 9 again after stopPrinterModel.
    return moduleState().defaultPaper;
}

bool printerModelReady()
{
    return moduleState().ready;
}

void startPrinterModel(platform::PrinterSystem* printers)
{
    ModuleState& state = moduleState();
    state.model = std::make_unique<TnqPrinter>();
    try {
        state.model->AttachPrinter(printers);
        // This is skipped when attaching throws, leaving the previous default paper; ready is
        // still set below.
        state.defaultPaper = state.model->PaperCode;
    } catch (const std::exception&) {
        // Start-up goes on with whatever the model settled on.
    }
    state.ready = true;
}

void stopPrinterModel()
{
    ModuleState& state = moduleState();
    // After this, the next printerModel call builds a fresh model.
    state.model.reset();
    state.ready = false;
    state.defaultPaper = 9;
}

} // namespace nq
