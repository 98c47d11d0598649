/*
 * Builds a report into a caller's prepared-page store. The store is cleared, and a report runner
 * writes through StoreSink, which appends pages and writes each object's built records into the
 * object stream of its page. A completed run marks the report Rebuildable. A failed run leaves
 * that flag as it was.
 */
#include "engine/output/report_build.h"

#include "engine/build/built_page_sink.h"
#include "engine/build/report_runner.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/view.h"
#include "engine/prepared/emf_pages.h"

namespace nq {
namespace {

// A run's pages go straight into the store: the run fires the page events itself.
class StoreSink : public TnqBuiltPageSink {
public:
    explicit StoreSink(TnqEMFPages& pages) : pages_(pages) {}

    int Count() const override { return pages_.Count(); }
    void Clear() override { pages_.Clear(); }
    // Inserting at Count appends without the OnBeginPage calls that Add makes, since the run fires
    // those itself.
    void AppendPage(const TnqPage& source) override { pages_.Insert(pages_.Count(), source); }
    void WriteObject(int pageIndex, TnqView& object) override
    {
        object.WriteBuilt(pages_.Item(pageIndex).ObjectStream);
    }

private:
    TnqEMFPages& pages_;
};

} // namespace

bool BuildReportPages(TnqReport& report, TnqEMFPages& pages, TnqBuildProgress* progress)
{
    pages.Clear();
    StoreSink sink(pages);
    TnqReportRunner runner(report, sink, progress);
    const bool built = runner.BuildPages();
    if (built)
        report.Rebuildable = true;
    return built;
}

} // namespace nq
