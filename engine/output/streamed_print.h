#pragma once
// Printing while the report builds, for an output that takes every page once and in
// order (a PDF file): the final pass hands each page to the output as soon as the run
// is past it, and the page's records go once it is drawn, so that a long report holds
// only the pages still open instead of all of them. The first pass of a two-pass report
// keeps nothing but the count of its pages. The pages printed, and how they are drawn,
// are those of a build into the prepared pages followed by a print of every page.
// Whatever needs every page afterwards (the preview, a prepared-report file, a page
// list, copies) builds into the prepared pages instead.

#include "engine/build/built_page_sink.h"
#include "engine/prepared/emf_pages.h"

#include <exception>
#include <string>

namespace nq {

class PageOutput;
class TnqBuildProgress;
class TnqReport;

class PrintingPagesSink : public TnqBuiltPageSink {
public:
    // `report` is the report being built (its title names the document); `output` is
    // begun when the first page is printed.
    PrintingPagesSink(TnqReport& report, PageOutput& output);
    ~PrintingPagesSink() override; // a document still open is dropped
    PrintingPagesSink(const PrintingPagesSink&) = delete;
    PrintingPagesSink& operator=(const PrintingPagesSink&) = delete;

    int Count() const override { return done_ + open_.Count(); }
    // The run drops its pages (a new pass, or a run that failed): what was printed of
    // them is dropped with the document.
    void Clear() override;
    void AppendPage(const TnqPage& source) override;
    // Throws nq::Error for a page the run has already moved past.
    void WriteObject(int pageIndex, TnqView& object) override;
    // Prints the finished pages in order and forgets them. A failing output stops the
    // report; its error waits for finish.
    void pagesDone(int count, bool drawn) override;

    // The pages held now and the most held at once so far.
    int held() const { return open_.Count(); }
    int mostHeld() const { return mostHeld_; }
    int printed() const { return printed_; }

    // After the run: a run that built every page (`built`) completes the document,
    // beginning it first when no page was printed; any other run drops it. True when
    // the document is complete. Throws, after dropping it, what the output threw.
    bool finish(bool built);

private:
    void printFirst();
    void abort();

    TnqReport& report_;
    PageOutput& output_;
    const std::string title_;
    TnqEMFPages open_; // the pages not yet printed, the first being page done_
    int done_ = 0;
    int printed_ = 0;
    int mostHeld_ = 0;
    bool begun_ = false;
    bool declined_ = false;
    std::exception_ptr error_;
};

// BuildPages of the report, printing while it builds to `output` (the report's own
// prepared pages stay as they are). True when every page was built and printed; false
// when the run was stopped or failed, a dialog page was cancelled or the output
// declined: nothing is kept of the document then. An error of the output is thrown
// after the document was dropped. `pages` receives the number of pages built.
bool buildAndPrint(TnqReport& report, PageOutput& output, TnqBuildProgress* progress,
                   int* pages = nullptr);

} // namespace nq
