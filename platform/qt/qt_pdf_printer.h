#pragma once
// The printer that is always there: it prints into a PDF file, so that a machine
// without a printer still gets paper-ready output. The file is named before the job
// starts, by whoever starts it.

#include "platform/qt/qt_printer.h"

#include <string>

namespace platform {

class QtPdfPrinterDevice : public QtPrinterDevice {
public:
    // `displayName` is what the printer list shows (GBK).
    explicit QtPdfPrinterDevice(std::string displayName);

    std::string name() const override { return displayName_; }
    std::string driverName() const override { return "PDF"; }
    std::string portName() const override { return outputFile_; }
    // The standard paper sizes of the platform numbering.
    std::vector<PaperSize> papers() const override;
    // A file is written by whoever names it; the print system is not asked.
    std::string refusal() const override { return {}; }
    std::string jobFailure() const override { return {}; }

    // The file the next job writes (GBK path); empty: not named yet.
    void setOutputFile(const std::string& path);
    const std::string& outputFile() const { return outputFile_; }

private:
    std::string displayName_;
    std::string outputFile_;
};

} // namespace platform
