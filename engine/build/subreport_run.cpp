// Sub-reports: report pages printed inside a sub-report object of a band. Each such page
// is first recorded (its data loop runs and notes which band draws when and where its
// datasets move), then its recording is played on the built pages at the object's
// place. Several sub-reports of one band play side by side, each from its own data,
// and continue together on the next page until every one has ended.

#include "engine/build/subreport_run.h"

#include "engine/build/page_run.h"
#include "engine/build/report_db_dataset.h"
#include "engine/build/report_runner.h"
#include "engine/build/run_band.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/report_dataset.h"
#include "engine/model/subreport_view.h"

#include <algorithm>
#include <set>

namespace nq {
namespace {

const TnqSubReportView* subReportObject(const TnqView& object)
{
    return object.ObjectType == otSubReport ? dynamic_cast<const TnqSubReportView*>(&object)
                                            : nullptr;
}

// The pages a page prints through its sub-report objects, and the pages those print,
// collected into `reached`; true when `target` is among them.
void collectPrinted(const TnqReport& report, int pageIndex, std::set<int>& reached)
{
    for (const auto& object : report.Pages[pageIndex].Objects) {
        const TnqSubReportView* sub = subReportObject(*object);
        if (!sub || reached.count(sub->SubPageIndex))
            continue;
        reached.insert(sub->SubPageIndex);
        collectPrinted(report, sub->SubPageIndex, reached);
    }
}

std::string objectName(const TnqSubReportView& sub)
{
    return "Sub-report " + sub.Name + " (SubPageIndex " + std::to_string(sub.SubPageIndex) + ")";
}

// Makes a sub-report page the page being formed while it plays: its own position goes
// into the engine state, and the position of the page that prints it comes back after.
class SubPagePosition {
public:
    explicit SubPagePosition(TnqPageRun& sub) : sub_(sub), state_(engineState())
    {
        parentY_ = state_.CurY;
        parentBottomY_ = state_.CurBottomY;
        parentPage_ = state_.ActivePage;
        state_.CurY = sub.SubCurY;
        state_.CurBottomY = sub.SubCurBottomY;
        state_.ActivePage = &sub.Page;
    }
    ~SubPagePosition()
    {
        sub_.SubCurY = state_.CurY;
        sub_.SubCurBottomY = state_.CurBottomY;
        state_.CurY = parentY_;
        state_.CurBottomY = parentBottomY_;
        state_.ActivePage = parentPage_;
    }
    SubPagePosition(const SubPagePosition&) = delete;
    SubPagePosition& operator=(const SubPagePosition&) = delete;

private:
    TnqPageRun& sub_;
    EngineState& state_;
    int32_t parentY_ = 0;
    int32_t parentBottomY_ = 0;
    TnqPage* parentPage_ = nullptr;
};

void addOnce(std::vector<TnqDataset*>& list, TnqDataset* dataSet)
{
    if (dataSet && std::find(list.begin(), list.end(), dataSet) == list.end())
        list.push_back(dataSet);
}

using DatasetPlace = TnqPageRun::DatasetPlace;

void forgetPlaces(std::vector<DatasetPlace>& places)
{
    for (const DatasetPlace& place : places) {
        if (place.Cursor)
            place.Cursor->freeBookmark(place.Row);
    }
    places.clear();
}

std::vector<DatasetPlace> placesOf(const std::vector<TnqDataset*>& dataSets)
{
    std::vector<DatasetPlace> places;
    try {
        for (TnqDataset* dataSet : dataSets) {
            DatasetPlace place;
            place.DataSet = dataSet;
            place.RecNo = dataSet->RecNo;
            if (auto* db = dynamic_cast<TnqDBDataSet*>(dataSet)) {
                place.EndReached = db->EndReached;
                place.Cursor = &db->GetDataSet();
                place.Row = place.Cursor->bookmark();
                place.PastEnd = place.Cursor->eof();
            }
            places.push_back(place);
        }
    } catch (...) {
        forgetPlaces(places);
        throw;
    }
    return places;
}

// Puts the datasets back where they were noted and forgets the places.
void returnToPlaces(std::vector<DatasetPlace>& noted)
{
    std::vector<DatasetPlace> places = std::move(noted);
    noted.clear();
    for (size_t i = 0; i < places.size(); ++i) {
        DatasetPlace& place = places[i];
        place.DataSet->RecNo = place.RecNo;
        if (!place.Cursor)
            continue;
        static_cast<TnqDBDataSet*>(place.DataSet)->EndReached = place.EndReached;
        if (!place.Row.isSet())
            continue;
        try {
            place.Cursor->gotoBookmark(place.Row);
            // At its end a cursor stays on its last row: one more step marks the end.
            if (place.PastEnd)
                place.Cursor->next();
        } catch (...) {
            places.erase(places.begin(), places.begin() + std::ptrdiff_t(i));
            forgetPlaces(places);
            throw;
        }
        place.Cursor->freeBookmark(place.Row);
    }
}

bool movedByItsEvents(const TnqDataset& dataSet)
{
    return dataSet.OnFirst || dataSet.OnNext || dataSet.OnPrior;
}

} // namespace

void CheckSubReports(const TnqReport& report)
{
    const int count = report.Pages.Count();
    for (int i = 0; i < count; ++i) {
        std::vector<std::pair<const TnqSubReportView*, std::set<int>>> onPage;
        for (const auto& object : report.Pages[i].Objects) {
            const TnqSubReportView* sub = subReportObject(*object);
            if (!sub)
                continue;
            const int index = sub->SubPageIndex;
            if (index < 0 || index >= count)
                throw Error(objectName(*sub) + " names no page of the report: its pages are " +
                            (count == 1 ? "0 only" : "0 to " + std::to_string(count - 1)));
            if (report.Pages[index].isDialog())
                throw Error(objectName(*sub) + " names a dialog page; only report pages print "
                                               "inside a sub-report");
            std::set<int> reached{index};
            collectPrinted(report, index, reached);
            if (reached.count(i))
                throw Error(objectName(*sub) + " would print its own page " + std::to_string(i) +
                            " inside itself without end");
            onPage.emplace_back(sub, std::move(reached));
        }
        // One page keeps one recording and one position: two sub-reports of a page that
        // print the same page would overwrite each other's.
        for (size_t a = 0; a < onPage.size(); ++a) {
            for (size_t b = a + 1; b < onPage.size(); ++b) {
                for (int page : onPage[a].second) {
                    if (onPage[b].second.count(page))
                        throw Error(objectName(*onPage[a].first) + " and " +
                                    objectName(*onPage[b].first) + " both print page " +
                                    std::to_string(page));
                }
            }
        }
    }
}

TnqPageRun& TnqRunBand::subReportPage(size_t objectIndex) const
{
    const auto& sub = static_cast<const TnqSubReportView&>(*Objects[objectIndex]);
    return Run.Runner.pageRun(Run.Report.Pages[sub.SubPageIndex]);
}

void TnqRunBand::PrepareSubReports()
{
    EngineState& state = engineState();
    SubReportEnded.assign(Objects.size() - size_t(SubIndex), true);
    // The sub-reports walk their datasets from the first record, once recording and
    // once printing; the page printing them finds those datasets where they were, so a
    // list of its own over one of them goes on with its next record.
    std::vector<TnqDataset*> theirs;
    for (size_t i = size_t(SubIndex); i < Objects.size(); ++i) {
        if (Objects[i]->ObjectType == otSubReport && Objects[i]->isVisible()) {
            for (TnqDataset* dataSet : subReportPage(i).BandDatasets())
                addOnce(theirs, dataSet);
        }
    }
    Run.PlacesBeforeSubReports.clear(); // what a failed run left is not returned to
    Run.PlacesBeforeSubReports = placesOf(theirs);
    for (size_t i = size_t(SubIndex); i < Objects.size(); ++i) {
        TnqView& object = *Objects[i];
        if (object.ObjectType != otSubReport || !object.isVisible())
            continue;
        TnqPageRun& sub = subReportPage(i);
        sub.Records.clear();
        sub.PlayPosition = 0;
        sub.PausedPlaces.clear();
        sub.PendingBand = nullptr;
        // The datasets really move while the page records: record counts, group changes
        // and footers are settled now, and the play moves them the same way again.
        TnqPage* parentPage = state.ActivePage;
        state.ActivePage = &sub.Page;
        sub.RecordMode = true;
        try {
            sub.FormPage();
        } catch (...) {
            sub.RecordMode = false;
            state.ActivePage = parentPage;
            throw;
        }
        sub.RecordMode = false;
        state.ActivePage = parentPage;

        sub.SubCurY = object.Top + Top;
        sub.SubCurBottomY = state.CurBottomY;
        // Its objects keep their distance from their own page's left margin and land at
        // the object's left edge, in the column the band prints in.
        sub.XAdjust = Run.XAdjust - Run.leftMargin() + object.Left;
        sub.CurColumn = 0;
        sub.Page.Columns = 1;
        sub.LastColumnBand = nullptr;
        SubReportEnded[i - size_t(SubIndex)] = false;
    }
    // Side by side, each sub-report goes on from its own record of a dataset they share;
    // a dataset that its own events move keeps no place that could be given back.
    std::vector<std::pair<size_t, TnqDataset*>> walked;
    for (size_t i = size_t(SubIndex); i < Objects.size(); ++i) {
        if (SubReportEnded[i - size_t(SubIndex)])
            continue;
        for (TnqDataset* dataSet : subReportPage(i).RecordedDatasets()) {
            for (const auto& [other, otherDataSet] : walked) {
                if (otherDataSet == dataSet && movedByItsEvents(*dataSet))
                    throw Error("Sub-reports " + Objects[other]->Name + " and " + Objects[i]->Name +
                                " both walk dataset " + dataSet->name() +
                                ", which its own events move: they cannot print side by side");
            }
            walked.emplace_back(i, dataSet);
        }
    }
    Run.PendingBand = nullptr;
}

void TnqRunBand::RunSubReports()
{
    EngineState& state = engineState();
    auto visibleSubReport = [this](size_t i) {
        return Objects[i]->ObjectType == otSubReport && Objects[i]->isVisible();
    };
    do {
        if (!SubReportsDone) {
            // A new page has started: every sub-report goes on at its top.
            for (size_t i = size_t(SubIndex); i < Objects.size(); ++i) {
                if (!visibleSubReport(i))
                    continue;
                TnqPageRun& sub = subReportPage(i);
                sub.SubCurY = state.CurY;
                sub.SubCurBottomY = state.CurBottomY;
                sub.markEmptyAt(state.PageNo, state.CurY);
            }
        }
        SubReportsDone = true;
        SubReportsBottom = state.CurY;
        for (size_t i = size_t(SubIndex); i < Objects.size(); ++i) {
            if (!visibleSubReport(i) || SubReportEnded[i - size_t(SubIndex)])
                continue;
            TnqPageRun& sub = subReportPage(i);
            bool needsPage = false;
            {
                SubPagePosition playing(sub);
                returnToPlaces(sub.PausedPlaces);
                needsPage = sub.PlayRecords();
            }
            if (needsPage) {
                SubReportsDone = false;
                sub.PausedPlaces = placesOf(sub.RecordedDatasets());
            } else {
                SubReportEnded[i - size_t(SubIndex)] = true;
                SubReportsBottom = std::max(SubReportsBottom, sub.SubCurY);
            }
        }
        if (!SubReportsDone) {
            if (Run.UsedAsSubReport) {
                // Nested: the level that prints this page breaks the page and comes back.
                Run.PendingBand = this;
                return;
            }
            Run.NewPage();
        }
    } while (!SubReportsDone && !state.OuterReport->Stopped);

    for (size_t i = size_t(SubIndex); i < Objects.size(); ++i) {
        if (Objects[i]->ObjectType == otSubReport) {
            TnqPageRun& sub = subReportPage(i);
            sub.Records.clear();
            forgetPlaces(sub.PausedPlaces); // a stopped run leaves places unreturned
        }
    }
    returnToPlaces(Run.PlacesBeforeSubReports);
    state.CurY = SubReportsBottom;
    Run.PendingBand = nullptr;
}

std::vector<TnqDataset*> TnqPageRun::RecordedDatasets() const
{
    std::vector<TnqDataset*> walked;
    for (const Recorded& step : Records) {
        if (step.What != Step::Draw)
            addOnce(walked, step.Band->DataSet);
    }
    return walked;
}

std::vector<TnqDataset*> TnqPageRun::BandDatasets() const
{
    std::vector<TnqDataset*> walked;
    for (const auto& band : bands_) {
        addOnce(walked, band->DataSet);
        addOnce(walked, band->CrossDataSet);
    }
    return walked;
}

void TnqPageRun::markEmptyAt(int pageNo, int32_t y)
{
    emptyPageNo_ = pageNo;
    emptyColumn_ = CurColumn;
    emptyY_ = y;
}

bool TnqPageRun::PlayRecords()
{
    EngineState& state = engineState();
    while (PlayPosition < Records.size()) {
        if (state.OuterReport->Stopped)
            return false;
        const Recorded step = Records[PlayPosition];
        TnqRunBand& band = *step.Band;
        switch (step.What) {
        case Step::Draw:
            if (PendingBand) {
                // This step drew a band whose own sub-reports went on to the next page:
                // they continue here, and the band is done when they end.
                PendingBand->RunSubReports();
                if (PendingBand)
                    return true;
                break;
            }
            if (band.Draw())
                return true; // drawn again on the next page
            break;
        case Step::First:
            if (band.DataSet)
                band.DataSet->First();
            band.LineNo = 1;
            band.LineThroughNo = 1;
            band.ForgetRepeatedValues();
            break;
        case Step::Next:
            if (band.DataSet)
                band.DataSet->Next();
            ++state.CurPos;
            ++band.LineThroughNo;
            ++band.LineNo;
            break;
        case Step::NewGroup:
            band.LineNo = 0;
            break;
        }
        ++PlayPosition;
    }
    return false;
}

} // namespace nq
