#pragma once
// The printer a print job sends its pages to, as the job drives it: documents that
// begin with their first sheet, further sheets, the end of a document, or its abort.
// While a document is open the printer model keeps its paper as it is.

#include <string>

namespace platform {
class Canvas;
}

namespace nq {

class TnqPrintTarget {
public:
    virtual ~TnqPrintTarget() = default;

    // Begins a document named `title` with its first sheet, on the paper the printer
    // model set up last. False when nothing can be printed (the user declined to name
    // an output file, the printer refused).
    virtual bool BeginDoc(const std::string& title) = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    // Drops the document: nothing of it is printed.
    virtual void Abort() = 0;
    // Device pixels, the origin at the corner of the printable area.
    virtual platform::Canvas& Canvas() = 0;
    // The print run is over: whatever the target still holds open goes out now.
    virtual void Finish() {}
};

} // namespace nq
