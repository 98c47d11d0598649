#pragma once
// Where printed pages go. The print job walks the chosen pages and copies and draws
// each one, with the sheet's metrics and the printer's font sizing, onto the canvas an
// output gives it; a printer, a PDF file and a folder of page images are outputs, and
// so is any further format (a spreadsheet, HTML, text).
//
// A new format implements PageOutput: BeginDocument once, then for each page
// BeginPage (the page carries its paper; the output fills in the sheet it gives it),
// PageCanvas (the page is drawn on it) and EndPage; Finish when every page is there,
// Abort when the job stops or fails. A file format writes through platform::StagedFile
// and renames into place only in Commit, so a stopped or failed job leaves no file.
// Its owner (nqreport's commands, the module's export, the preview) creates it and
// passes it to PrintBuiltPages; tests/output/page_output_contract_test.cpp runs the
// contract against each format.

#include <string>

namespace platform {
class Canvas;
}

namespace nq {

struct TnqPrinterMetrics;
struct TnqPreparedPage;

class PageOutput {
public:
    virtual ~PageOutput() = default;

    // Begins the document named `title`. False when the output declines (the user
    // named no file): nothing is printed then. Throws nq::Error when it cannot begin.
    virtual bool BeginDocument(const std::string& title) = 0;
    // Begins the next sheet on the page's paper and fills `sheet` with its metrics in
    // the output's device pixels.
    virtual void BeginPage(const TnqPreparedPage& page, TnqPrinterMetrics& sheet) = 0;
    // The sheet's canvas: device pixels, the origin at the corner of the printable area.
    virtual platform::Canvas& PageCanvas() = 0;
    virtual void EndPage() = 0;
    // Every page is there: the document is completed and sent or written out. Throws
    // nq::Error when the printer or the file did not take it.
    virtual void Finish() = 0;
    // Puts a finished file in place (nothing to do for a printer); an owner writing
    // several outputs commits them together once all are finished.
    virtual void Commit() {}
    // Drops the document: nothing of it is printed or kept.
    virtual void Abort() = 0;
};

// The metrics of a whole sheet without unprintable border, `paperWidth` by
// `paperHeight` tenths of a millimetre (as the page lies) at `dpi`: what a file
// output gives its pages.
TnqPrinterMetrics FullSheetMetrics(int paperWidth, int paperHeight, int dpi);

} // namespace nq
