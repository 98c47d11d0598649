#pragma once
// The system's printers (CUPS) through Qt's printing support.

#include "platform/printer.h"

#include <memory>

class QPrinter;

namespace platform {

class QtPrinterDevice : public PrinterDevice {
public:
    explicit QtPrinterDevice(const std::string& name); // name in GBK
    ~QtPrinterDevice() override;

    std::string name() const override;
    std::string driverName() const override;
    std::string portName() const override;
    std::vector<PaperSize> papers() const override;
    std::vector<PaperSource> sources() const override;
    PrinterSetup setup() const override;
    void applySetup(const PrinterSetup& setup) override;
    PrinterCaps caps() const override;
    bool showProperties() override;

    // The Qt printer a print job draws on, set up as setup() says.
    QPrinter& qprinter() { return *printer_; }

    // Why the print system's queue of this printer takes no document now (it rejects
    // jobs, it is gone); empty when it takes them. Asked before a document begins.
    virtual std::string refusal() const;
    // Asked right after a document was ended: why the print system did not take it,
    // empty when it did.
    virtual std::string jobFailure() const;

private:
    std::string name_;
    std::unique_ptr<QPrinter> printer_;
};

class QtPdfPrinterDevice;

// The CUPS printers, then the printer into PDF files, always last.
class QtPrinterSystem : public PrinterSystem {
public:
    QtPrinterSystem();
    ~QtPrinterSystem() override;

    std::vector<std::string> printerNames() const override { return names_; }
    int currentIndex() const override { return current_; }
    void setCurrentIndex(int index) override;
    PrinterDevice* current() override;
    bool printing() const override { return printing_; }

    // The print job marks the time it runs.
    void setPrinting(bool printing) { printing_ = printing; }

    int pdfIndex() const { return int(names_.size()) - 1; }
    QtPdfPrinterDevice& pdfPrinter();

private:
    std::vector<std::string> names_;
    int current_ = -1;
    std::unique_ptr<QtPrinterDevice> device_;
    std::unique_ptr<QtPdfPrinterDevice> pdf_;
    bool printing_ = false;
};

// Platform paper number of a Qt page size (0 when it has none) and back.
int paperCodeOfPageSize(int qtPageSizeId);
int pageSizeIdOfPaperCode(int paperCode); // QPageSize::Custom when unknown

} // namespace platform
