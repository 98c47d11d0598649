#pragma once
// Where a report run puts what it builds: one built page per new page of the run, and
// the printing record of every object printed on it. The prepared-page store of the
// output layer receives the pages of a real run; a print while building receives them
// and passes each on as soon as the run is past it; tests record them instead.

namespace nq {

class TnqPage;
class TnqView;

class TnqBuiltPageSink {
public:
    virtual ~TnqBuiltPageSink() = default;

    virtual int Count() const = 0;
    virtual void Clear() = 0;
    // Appends a built page with the paper, margins and sheet metrics of `source`. The run
    // fires the begin-page events itself.
    virtual void AppendPage(const TnqPage& source) = 0;
    // Writes `object`, placed where it prints, into the built page `pageIndex`
    // (the object's WriteBuilt onto that page's object stream).
    virtual void WriteObject(int pageIndex, TnqView& object) = 0;
    // The run has moved past the pages before `count`: nothing is written on them any
    // more. `drawn` is false in the first pass of a two-pass run, whose pages only
    // count. A store keeps its pages; a sink that passes pages on may do so now and
    // forget them (Count stays the number of pages built).
    virtual void pagesDone(int /*count*/, bool /*drawn*/) {}
};

} // namespace nq
