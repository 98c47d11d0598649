#include "engine/build/prepared_pages_sink.h"

#include "engine/build/report_runner.h"
#include "engine/model/report.h"
#include "engine/model/view.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"

namespace nq {

int TnqPreparedPagesSink::Count() const
{
    return pages_.Count();
}

void TnqPreparedPagesSink::Clear()
{
    pages_.Clear();
}

void TnqPreparedPagesSink::AppendPage(const TnqPage& source)
{
    // The page before is as good as finished: the room its records kept for growth (up
    // to as much again as they hold) would stay with every page of a long report.
    if (pages_.Count() > 0)
        pages_.Item(pages_.Count() - 1).ObjectStream.shrinkToFit();
    pages_.Insert(pages_.Count(), source);
}

void TnqPreparedPagesSink::WriteObject(int pageIndex, TnqView& object)
{
    object.WriteBuilt(pages_.Item(pageIndex).ObjectStream);
}

bool BuildPages(TnqReport& report, TnqBuildProgress* progress)
{
    TnqPreparedPagesSink sink(preparedPages(report));
    TnqReportRunner runner(report, sink, progress);
    return runner.BuildPages();
}

} // namespace nq
