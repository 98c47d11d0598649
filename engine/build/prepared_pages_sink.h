#pragma once
// The report component's own run: its built pages go to its store of prepared pages.

#include "engine/build/built_page_sink.h"

namespace nq {

class TnqBuildProgress;
class TnqEMFPages;
class TnqReport;

class TnqPreparedPagesSink : public TnqBuiltPageSink {
public:
    explicit TnqPreparedPagesSink(TnqEMFPages& pages) : pages_(pages) {}

    int Count() const override;
    void Clear() override;
    void AppendPage(const TnqPage& source) override;
    void WriteObject(int pageIndex, TnqView& object) override;

private:
    TnqEMFPages& pages_;
};

// BuildPages of the report component: runs the report into its store of prepared
// pages. `progress` may be nullptr (then only the report's OnProgress hears of pages).
bool BuildPages(TnqReport& report, TnqBuildProgress* progress = nullptr);

} // namespace nq
