/*
 * Prints pages on the current Qt printer device through a QPainter. BeginDoc only records the
 * printer and title, first asking for a file name when the PDF device has none. The painter opens
 * lazily on the first Canvas call, and NewPage only owes a sheet that the next Canvas call starts.
 * EndDoc on the PDF device leaves the document held, so a later BeginDoc on the same printer
 * continues the same file. Finish closes a held or ended document and clears the PDF file name;
 * Abort drops the document instead.
 */
#include "engine/output/qt_print_target.h"

#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_pdf_printer.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_text.h"
#include "platform/services.h"
#include "platform/ui.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace nq {

TnqQtPrintTarget::TnqQtPrintTarget(platform::PrinterSystem& printers) : printers_(printers) {}

TnqQtPrintTarget::~TnqQtPrintTarget()
{
    // An open document is dropped, while an ended or held one is completed.
    if (open_)
        Abort();
    else
        Finish();
}

platform::QtPdfPrinterDevice* TnqQtPrintTarget::pdfDevice() const
{
    return dynamic_cast<platform::QtPdfPrinterDevice*>(printers_.current());
}

void TnqQtPrintTarget::setPrinting(bool printing)
{
    if (auto* system = dynamic_cast<platform::QtPrinterSystem*>(&printers_))
        system->setPrinting(printing);
}

bool TnqQtPrintTarget::BeginDoc(const std::string& title)
{
    auto* device = dynamic_cast<platform::QtPrinterDevice*>(printers_.current());
    if (!device)
        return false;
    if (held_ && &device->qprinter() == printer_) {
        // The same file goes on; its next sheet takes the paper set up since.
        held_ = false;
        open_ = true;
        // A sheet is owed only if this file already has a drawn page; otherwise the next Canvas
        // call would still open the document itself.
        pageOwed_ = canvas_ != nullptr;
        setPrinting(true);
        return true;
    }
    // Closes any document held for another printer before a new one starts.
    Finish();
    if (auto* pdf = pdfDevice(); pdf && pdf->outputFile().empty()) {
        platform::FileDialogRequest request;
        request.filter = text(TextId::PdfFileFilter) + " (*.pdf)|*.pdf";
        request.defaultExt = "pdf";
        std::optional<std::string> file = platform::ui().saveFileName(request);
        // Cancelling the file dialog declines the print and leaves nothing open.
        if (!file)
            return false;
        pdf->setOutputFile(*file);
    }
    printer_ = &device->qprinter();
    title_ = title;
    open_ = true;
    pageOwed_ = false;
    setPrinting(true);
    return true;
}

void TnqQtPrintTarget::openDocument()
{
    printer_->setDocName(platform::toQString(title_));
    // Drawing starts at the sheet's corner; the canvas moves its origin to the corner
    // of the printable area, where the page metrics measure from.
    printer_->setFullPage(true);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_)) {
        // On failure the painter is released and the error names the printer.
        painter_.reset();
        throw Error(text(TextId::CannotPrintOn) + " " +
                    platform::fromQString(printer_->printerName()));
    }
    const QPageLayout layout = printer_->pageLayout();
    const QMarginsF unprintable = layout.minimumMargins();
    const int dpi = printer_->resolution();
    // The minimum margins are in points; multiplying by dpi/72 gives device pixels. For example,
    // an 18 pt left margin at 600 dpi gives lround(18*600/72) = 150.
    painter_->translate(std::lround(unprintable.left() * dpi / 72.0),
                        std::lround(unprintable.top() * dpi / 72.0));
    canvas_ = std::make_unique<platform::QtCanvas>(*painter_);
    ++sheets_;
}

void TnqQtPrintTarget::closeDocument()
{
    canvas_.reset();
    if (painter_)
        painter_->end();
    painter_.reset();
}

void TnqQtPrintTarget::NewPage()
{
    // Nothing is owed when no canvas exists yet, because the first Canvas call opens the document
    // on its first sheet.
    if (!canvas_) {
        // The sheet before was never drawn on: it is the one still to come.
        return;
    }
    pageOwed_ = true;
}

platform::Canvas& TnqQtPrintTarget::Canvas()
{
    if (!open_)
        throw Error("No print document is open");
    if (!canvas_) {
        openDocument();
    } else if (pageOwed_) {
        // The old canvas is released before the printer moves on, and a new one is made on the
        // same painter for the next sheet.
        canvas_.reset();
        printer_->newPage();
        canvas_ = std::make_unique<platform::QtCanvas>(*painter_);
        ++sheets_;
    }
    pageOwed_ = false;
    return *canvas_;
}

void TnqQtPrintTarget::EndDoc()
{
    open_ = false;
    setPrinting(false);
    // The PDF painter stays open so that a following BeginDoc can keep adding sheets to the same
    // file.
    if (pdfDevice() && printer_ == &pdfDevice()->qprinter()) {
        held_ = true;
        return;
    }
    closeDocument();
}

void TnqQtPrintTarget::Finish()
{
    // Does nothing while a document is open; only a document that was ended or held gets closed.
    if (open_)
        return;
    const bool wasHeld = held_;
    held_ = false;
    closeDocument();
    // The next print names its own file.
    if (wasHeld || printer_)
        if (auto* pdf = pdfDevice(); pdf && printer_ == &pdf->qprinter())
            pdf->setOutputFile({});
    printer_ = nullptr;
}

void TnqQtPrintTarget::Abort()
{
    // The printer is aborted only if the painter had begun on it.
    if (painter_ && printer_)
        printer_->abort();
    closeDocument();
    open_ = false;
    held_ = false;
    setPrinting(false);
    Finish();
}

} // namespace nq
