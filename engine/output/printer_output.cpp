/*
 * Adapts a TnqPrintTarget to PageOutput. BeginDocument gives the printer model the first prepared
 * page's paper and opens the first target document. BeginPage compares each page's paper with the
 * model's: the same paper asks for a new sheet, other paper ends the document, applies that paper
 * and opens another under the stored title. open_ tracks whether a target document is open, and
 * firstPage_ keeps NewPage from running before the first sheet, which BeginDoc already starts.
 */
#include "engine/output/printer_output.h"

#include "engine/core/errors.h"
#include "engine/output/print_target.h"
#include "engine/prepared/emf_pages.h"
#include "engine/printer/printer_model.h"

namespace nq {

PrinterOutput::PrinterOutput(TnqPrintTarget& target, TnqEMFPages& pages)
    : target_(target), pages_(pages)
{
}

bool PrinterOutput::BeginDocument(const std::string& title)
{
    TnqPrinter& printer = printerModel();
    printer.AttachPrinter(printer.Printer);
    // With no pages the printer keeps the paper it has.
    if (pages_.Count() > 0) {
        TnqPreparedPage& first = pages_.Item(0);
        printer.ApplyPaper(first.PaperCode, first.PaperWidth, first.PaperHeight, first.PaperBin,
                           first.Orientation, true);
        printer.FillMetrics(first.Metrics);
    }
    title_ = title;
    firstPage_ = true;
    open_ = target_.BeginDoc(title_);
    return open_;
}

void PrinterOutput::beginTargetDocument()
{
    open_ = target_.BeginDoc(title_);
    // Unlike BeginDocument's false result, a later document the printer refuses throws, since
    // pages are already out.
    if (!open_)
        throw Error("The printer took no further document");
}

void PrinterOutput::endTargetDocument()
{
    if (open_)
        target_.EndDoc();
    open_ = false;
}

void PrinterOutput::BeginPage(const TnqPreparedPage& page, TnqPrinterMetrics& sheet)
{
    TnqPrinter& printer = printerModel();
    if (printer.SamePaper(page.PaperCode, page.PaperWidth, page.PaperHeight, page.PaperBin,
                          page.Orientation)) {
        // The first page uses the sheet BeginDoc started; after a paper change the new document's
        // own first sheet is used, so NewPage is not called there either.
        if (!firstPage_)
            target_.NewPage();
    } else {
        endTargetDocument();
        printer.ApplyPaper(page.PaperCode, page.PaperWidth, page.PaperHeight, page.PaperBin,
                           page.Orientation, true);
        beginTargetDocument();
    }
    // Filled after any paper change, so the page gets the new sheet's metrics.
    printer.FillMetrics(sheet);
}

platform::Canvas& PrinterOutput::PageCanvas()
{
    return target_.Canvas();
}

void PrinterOutput::EndPage()
{
    firstPage_ = false;
}

void PrinterOutput::Finish()
{
    endTargetDocument();
    target_.Finish();
}

void PrinterOutput::Abort()
{
    if (open_)
        target_.Abort();
    open_ = false;
    // Called on abort as well, so the target always hears that the run is over.
    target_.Finish();
}

} // namespace nq
