#include "engine/output/qt/qt_print_target.h"

#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/output/print_job.h"
#include "engine/output/qt/page_files.h"
#include "platform/gbk_codec.h"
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
#include <exception>

namespace nq {

bool PrintOnCurrentPrinter(TnqReport& report, TnqEMFPages& pages, platform::PrinterSystem& printers,
                           const TnqPrintRequest& request, TnqBuildProgress* progress)
{
    auto* pdf = dynamic_cast<platform::QtPdfPrinterDevice*>(printers.current());
    if (!pdf) {
        TnqQtPrintTarget target(printers);
        return PrintPrepared(report, pages, target, request, progress);
    }
    std::string file = pdf->outputFile();
    if (file.empty()) {
        platform::FileDialogRequest ask;
        ask.filter = text(TextId::PdfFileFilter) + " (*.pdf)|*.pdf";
        ask.defaultExt = "pdf";
        std::optional<std::string> chosen = platform::ui().saveFileName(ask);
        if (!chosen)
            return false;
        file = *chosen;
    }
    // The next print names its own file.
    pdf->setOutputFile({});
    PdfFileOutput output(platform::gbkToUtf8(file));
    if (!PrintPrepared(report, pages, output, request, progress))
        return false;
    output.Commit();
    return true;
}

TnqQtPrintTarget::TnqQtPrintTarget(platform::PrinterSystem& printers) : printers_(printers) {}

TnqQtPrintTarget::~TnqQtPrintTarget()
{
    try {
        if (open_)
            Abort();
        else
            Finish();
    } catch (const std::exception&) {
        // The job reported its end already; a target dropped on the way sends nothing.
    }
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
    // A PDF file is written whole or not at all by PrintOnCurrentPrinter, never by a
    // QPrinter writing straight into the target.
    if (dynamic_cast<platform::QtPdfPrinterDevice*>(device))
        throw Error("The PDF file printer writes through PrintOnCurrentPrinter");
    Finish();
    if (const std::string refusal = device->refusal(); !refusal.empty())
        throw Error(text(TextId::PrinterRefusesJobs) + refusal);
    printer_ = &device->qprinter();
    device_ = device;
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
        painter_.reset();
        throw Error(text(TextId::CannotPrintOn) + " " +
                    platform::fromQString(printer_->printerName()));
    }
    const QPageLayout layout = printer_->pageLayout();
    const QMarginsF unprintable = layout.minimumMargins();
    const int dpi = printer_->resolution();
    painter_->translate(std::lround(unprintable.left() * dpi / 72.0),
                        std::lround(unprintable.top() * dpi / 72.0));
    canvas_ = std::make_unique<platform::QtCanvas>(*painter_);
    ++sheets_;
}

void TnqQtPrintTarget::closeDocument()
{
    canvas_.reset();
    const bool drawn = painter_ != nullptr;
    const bool ended = !painter_ || painter_->end();
    painter_.reset();
    if (!drawn || !device_)
        return;
    // The printer reports little by itself: a document it did not take must not pass
    // as printed.
    std::string failure = device_->jobFailure();
    if (failure.empty() && !ended)
        failure = platform::fromQString(printer_->printerName());
    if (!failure.empty())
        throw Error(text(TextId::PrintFailed) + failure);
}

void TnqQtPrintTarget::NewPage()
{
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
    closeDocument();
}

void TnqQtPrintTarget::Finish()
{
    if (open_)
        return;
    std::exception_ptr failure;
    try {
        closeDocument();
    } catch (...) {
        failure = std::current_exception();
    }
    printer_ = nullptr;
    device_ = nullptr;
    if (failure)
        std::rethrow_exception(failure);
}

void TnqQtPrintTarget::Abort()
{
    if (painter_ && printer_)
        printer_->abort();
    canvas_.reset();
    if (painter_)
        painter_->end();
    painter_.reset();
    open_ = false;
    setPrinting(false);
    Finish();
}

} // namespace nq
