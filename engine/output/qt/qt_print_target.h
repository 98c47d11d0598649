#pragma once
// The print target over the platform's current printer, a CUPS printer through its
// QPrinter. A queue that rejects jobs is refused before anything is drawn, and a
// document the printer did not take throws when it ends. A document is opened on the
// printer only when its first sheet is drawn, so a job that selects no page sends
// nothing. The PDF file printer is no print target: PrintOnCurrentPrinter writes its
// file through a PdfFileOutput.

#include "engine/output/print_target.h"

#include <memory>

namespace platform {
class PrinterSystem;
class QtCanvas;
class QtPrinterDevice;
} // namespace platform

class QPainter;
class QPrinter;

namespace nq {

class TnqBuildProgress;
class TnqEMFPages;
class TnqReport;
struct TnqPrintRequest;

// Prints the pages on the current printer of `printers` (PrintPrepared): a printer of
// the system through a TnqQtPrintTarget, the PDF file printer into a PdfFileOutput
// (its file named by the user when none is named yet), put in place once complete.
// False when the job was stopped or no file was named; a printer or file that did not
// take the pages throws.
bool PrintOnCurrentPrinter(TnqReport& report, TnqEMFPages& pages, platform::PrinterSystem& printers,
                           const TnqPrintRequest& request, TnqBuildProgress* progress);

class TnqQtPrintTarget : public TnqPrintTarget {
public:
    // Prints on the current printer of `printers`.
    explicit TnqQtPrintTarget(platform::PrinterSystem& printers);
    ~TnqQtPrintTarget() override;

    bool BeginDoc(const std::string& title) override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    platform::Canvas& Canvas() override;
    void Finish() override;

    // Sheets sent so far, over every document of this target.
    int SheetCount() const { return sheets_; }

private:
    void setPrinting(bool printing);
    void openDocument();
    void closeDocument();

    platform::PrinterSystem& printers_;
    QPrinter* printer_ = nullptr;
    platform::QtPrinterDevice* device_ = nullptr;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<platform::QtCanvas> canvas_;
    std::string title_;
    bool open_ = false;     // between BeginDoc and EndDoc or Abort
    bool pageOwed_ = false; // NewPage asked for a sheet not yet begun
    int sheets_ = 0;
};

} // namespace nq
