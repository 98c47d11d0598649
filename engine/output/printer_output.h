#pragma once
// The printer as a page output: the printer model takes each page's paper, and a
// change of paper size, source or orientation ends one printer document and begins
// the next under the same name; the sheets themselves go to a print target (the
// platform's printer).

#include "engine/output/page_output.h"

#include <string>

namespace nq {

class TnqEMFPages;
class TnqPrintTarget;

class PrinterOutput : public PageOutput {
public:
    // `pages` is the store being printed: its first page sets up the printer.
    PrinterOutput(TnqPrintTarget& target, TnqEMFPages& pages);

    bool BeginDocument(const std::string& title) override;
    void BeginPage(const TnqPreparedPage& page, TnqPrinterMetrics& sheet) override;
    platform::Canvas& PageCanvas() override;
    void EndPage() override;
    void Finish() override;
    void Abort() override;

private:
    void beginTargetDocument();
    void endTargetDocument();

    TnqPrintTarget& target_;
    TnqEMFPages& pages_;
    std::string title_;
    bool open_ = false;
    bool firstPage_ = true;
};

} // namespace nq
