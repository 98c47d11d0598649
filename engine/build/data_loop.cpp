// The data loop: walks the master, detail and sub-detail datasets record by record and
// decides which band prints when. Headers, group headers and data bands wait in the
// pending queue until a record of the deepest level prints, so that a header never
// prints alone above records that turn out to be empty.

#include "engine/build/page_run.h"
#include "engine/build/report_runner.h"
#include "engine/build/run_band.h"
#include "engine/core/engine_state.h"
#include "engine/expr/expr_globals.h"
#include "engine/expr/variant_ops.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/report_dataset.h"

namespace nq {
namespace {

// Maps a nesting level to its data band type: 1 is master, 2 is detail, and any other value is
// sub-detail.
uint8_t dataTypeOfLevel(int level)
{
    switch (level) {
    case 1:
        return btMasterData;
    case 2:
        return btDetailData;
    default:
        return btSubDetailData;
    }
}

// The record loop checks this before each record, so a stop request ends every nesting level after
// its current record.
bool stopped()
{
    return engineState().OuterReport->Stopped;
}

} // namespace

int TnqPageRun::maxDataLevel() const
{
    // Searches from the deepest level down, so a page with master and sub-detail bands but no
    // detail band gives 3. A result of 0 makes DataLoop(1) return at once.
    for (int level = 3; level >= 1; --level) {
        if (band(dataTypeOfLevel(level))->exists())
            return level;
    }
    return 0;
}

void TnqPageRun::queuePending(TnqRunBand* band)
{
    // Null bands, such as a missing header or footer, are skipped, so callers can queue optional
    // bands without checking them.
    if (band)
        pending_.push_back(band);
}

void TnqPageRun::dropLastPending()
{
    // Removes only the most recently queued band. In DataLoop that is the data band whose nested
    // records printed nothing.
    if (!pending_.empty())
        pending_.pop_back();
}

void TnqPageRun::showPendingBands()
{
    std::vector<TnqRunBand*> queued;
    // Swapping into a local empties pending_ before any band draws. An empty queue is how DataLoop
    // learns that everything queued has printed.
    queued.swap(pending_);
    for (TnqRunBand* band : queued) {
        if (band->exists())
            ShowBand(band);
    }
}

void TnqPageRun::DataLoop(int level)
{
    // maxLevel_ is set by FormPage before DataLoop(1). The recursion stops below the deepest
    // existing data band.
    if (level > maxLevel_)
        return;
    EngineState& state = engineState();
    // Each band of the level's type, linked through Next, runs through its own dataset in turn.
    for (TnqRunBand* band = this->band(dataTypeOfLevel(level)); band; band = band->Next) {
        TnqDataset* dataSet = band->DataSet;
        if (!dataSet)
            continue;
        dataSet->First();
        if (RecordMode) {
            Records.push_back({band, Step::First});
        } else {
            band->LineNo = 1;
            band->ForgetRepeatedValues();
            band->LineThroughNo = 1;
        }
        // Group counters restart at 0 and rise as their headers are queued, so the first group is
        // number 1.
        for (TnqRunBand* group = band->FirstGroup; group; group = group->NextGroup) {
            group->LineNo = 0;
            group->ForgetRepeatedValues();
            group->LineThroughNo = 0;
        }
        // An empty dataset prints no group header, no data header and no footer for this band.
        if (dataSet->Eof())
            continue;

        for (TnqRunBand* group = band->FirstGroup; group; group = group->NextGroup) {
            queuePending(group);
            ++group->LineNo;
            ++group->LineThroughNo;
        }
        // Queued after the group headers, so the data header prints below them.
        queuePending(band->HeaderBand);
        if (band->FooterBand)
            band->FooterBand->ResetValues();

        while (!dataSet->Eof() && !stopped()) {
            queuePending(band);
            // Stays true unless the nested levels printed nothing for this record and this band is
            // dropped.
            bool printed = true;
            if (level < maxLevel_) {
                DataLoop(level + 1);
                // If bands are still queued after the recursive call, no deeper record printed.
                // For example, a master record with no details leaves its data band in the queue.
                if (!pending_.empty()) {
                    if (band->PrintIfSubsetEmpty) {
                        showPendingBands();
                    } else {
                        // Drops only this record's data band. Headers queued earlier stay and wait
                        // for a later record.
                        dropLastPending();
                        printed = false;
                    }
                }
            } else {
                // At the deepest level everything queued prints, from the group headers down to
                // this record.
                showPendingBands();
            }
            dataSet->Next();
            // Runs after Next so the group conditions are evaluated on the new record.
            groupChange(*band);
            if (RecordMode) {
                Records.push_back({band, Step::Next});
            } else if (printed) {
                // The position and line counters advance only for records that printed.
                ++state.CurPos;
                ++band->LineThroughNo;
                ++band->LineNo;
                // No break follows the final record, so the footer is not pushed alone onto a new
                // page.
                if (!dataSet->Eof() && band->FormNewPage && band->Visible)
                    NewPage();
            }
        }

        // A queue that is still non-empty here means no record printed under this band. The last
        // queued entry is dropped and the footer is skipped.
        if (!pending_.empty()) {
            dropLastPending();
        } else {
            // A recording page does not know yet where it will print, so it has no
            // room to fill with blank rows.
            if (band->hasFlag(flBandAutoAppendBlank) && dataSet->Eof() && !RecordMode)
                fillBlankRows(*band, band->FooterBand ? band->FooterBand->Height : 0);
            // ShowBand ignores nullptr, so a band without a footer needs no check.
            ShowBand(band->FooterBand);
        }
    }
}

bool TnqPageRun::groupChange(TnqRunBand& dataBand)
{
    // Finds the outermost group whose condition value differs from its last value. At Eof the
    // first group ends, and so do all groups inside it.
    TnqDataset& dataSet = *dataBand.DataSet;
    TnqRunBand* ending = dataBand.FirstGroup;
    for (; ending; ending = ending->NextGroup) {
        if (dataSet.Eof())
            break;
        const Variant value = exprGlobals().Parser.CalcPostfix(ending->GroupCondition);
        if (!equals(value, ending->LastGroupValue))
            break;
    }
    // Returns false when no group changed; nothing is queued or printed.
    if (!ending)
        return false;

    const bool atEnd = dataSet.Eof();
    if (!atEnd)
        dataSet.Prior(); // the footers show the last record of the ending group
    // Footers are queued innermost first, with the ending group's footer last. With groups A, B
    // and C where B changes, C's footer prints, then B's, and A continues.
    for (TnqRunBand* inner = dataBand.LastGroup; inner && inner != ending;
         inner = inner->PrevGroup) {
        queuePending(inner->FooterBand);
        inner->LineNo = 0;
        inner->ForgetRepeatedValues();
    }
    queuePending(ending->FooterBand);
    showPendingBands();

    if (!atEnd) {
        // Moves back to the new record before its headers are queued.
        dataSet.Next();
        if (ending->FormNewPage && ending->Visible)
            NewPage();
        // These headers are queued rather than shown, so they wait for a record of the deepest
        // level.
        for (TnqRunBand* group = ending; group; group = group->NextGroup) {
            queuePending(group);
            ++group->LineNo;
            ++group->LineThroughNo;
        }
        // DataLoop increments LineNo after a printed record, so the new group's first record gets
        // number 1.
        dataBand.LineNo = 0;
        if (RecordMode)
            Records.push_back({&dataBand, Step::NewGroup});
    }
    return true;
}

void TnqPageRun::fillBlankRows(TnqRunBand& dataBand, int32_t reservedHeight)
{
    EngineState& state = engineState();
    const bool usedAsSubReport = UsedAsSubReport;
    UsedAsSubReport = true; // no page break while blank rows fill the page
    state.FillingBlankRows = true;
    while (!Runner.State.ErrorFlag &&
           state.CurBottomY - state.CurY >= reservedHeight + dataBand.Height) {
        const int32_t before = state.CurY;
        dataBand.Draw();
        ++dataBand.LineThroughNo;
        ++dataBand.LineNo;
        if (dataBand.Height <= 0 && state.CurY <= before)
            break; // rows that take no room would never fill the page
    }
    // Both flags are restored so that later bands break pages normally.
    state.FillingBlankRows = false;
    UsedAsSubReport = usedAsSubReport;
}

} // namespace nq
