// Page formation: one template page into built pages, and the page operations bands
// and scripts call (show a band, new page, new column, page footers).

#include "engine/build/built_page_sink.h"
#include "engine/build/page_run.h"
#include "engine/build/report_runner.h"
#include "engine/build/run_band.h"
#include "engine/core/engine_state.h"
#include "engine/expr/expr_globals.h"
#include "engine/model/band_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"

namespace nq {

void TnqPageRun::addBuiltPage()
{
    Runner.pagesDone();
    Runner.AddBuiltPage(Page);
}

void TnqPageRun::markEmptyPage()
{
    const EngineState& state = engineState();
    emptyPageNo_ = state.PageNo;
    emptyColumn_ = CurColumn;
    emptyY_ = state.CurY;
}

bool TnqPageRun::onEmptyPage() const
{
    const EngineState& state = engineState();
    return state.PageNo == emptyPageNo_ && CurColumn == emptyColumn_ && state.CurY == emptyY_;
}

void TnqPageRun::ShowBand(TnqRunBand* band)
{
    if (!band)
        return;
    if (RecordMode) {
        Records.push_back({band, Step::Draw});
        // The group values are those of the record the header is recorded on: the next
        // group change is told against them while the page still records.
        if (band->isGroupHeader() && !band->Repeating)
            band->ResetValues();
        return;
    }
    band->Draw();
}

bool TnqPageRun::ShowBandByName(std::string_view name)
{
    for (int type = 0; type < kBandTypeCount; ++type) {
        for (TnqRunBand* b = band(type); b; b = b->Next) {
            if (b->View && sameText(b->View->Name, name)) {
                b->Draw();
                return true;
            }
        }
    }
    return false;
}

void TnqPageRun::FormPage()
{
    EngineState& state = engineState();
    TnqRunState& run = Runner.State;
    FinalColumnFooter = false;
    if (!RecordMode) {
        state.ActiveView = nullptr;
        exprGlobals().Interpreter.DoScript(Page.Script);
        if (run.AppendPage && run.PrevY == run.PrevBottomY) {
            // The last built page is full: this page starts a new one after all.
            run.AppendPage = false;
            run.PageFooterPrinted = false;
            state.PageNo = Runner.Pages.Count();
        }
        state.CurBottomY = run.AppendPage && run.PageFooterPrinted ? run.PrevBottomY : bottomEdge();
        CurColumn = 0;
        XAdjust = leftMargin();
        if (run.AppendPage) {
            state.CurY = run.PrevY;
        } else {
            addBuiltPage();
            state.CurY = topMargin();
            ShowBand(band(btOverlay));
            ShowBand(band(btNone));
            markEmptyPage();
        }
        const int pageNo = state.PageNo;
        ShowBand(band(btReportTitle));
        // A title that moved to a new page leaves the headers to it; one taller than the
        // page ran past its bottom and leaves them no room.
        if (state.PageNo == pageNo && state.CurY <= state.CurBottomY) {
            // A report title that printed is content: the page is not empty after it.
            const bool empty = !run.AppendPage && onEmptyPage();
            TnqRunBand* header = band(btPageHeader);
            if (header->exists() && header->hasFlag(flBandOnFirstPage))
                ShowBand(header);
            ShowBand(band(btColumnHeader));
            if (empty)
                markEmptyPage();
        }
    }

    maxLevel_ = maxDataLevel();
    pending_.clear();
    DataLoop(1);

    if (!RecordMode) {
        FinalColumnFooter = true;
        ShowBand(columnFooter());
        TnqRunBand* footer = columnFooter();
        const int32_t footerHeight = footer->Height;
        footer->Height = 0; // the summary keeps no room for a column footer
        ShowBand(band(btReportSummary));
        footer->Height = footerHeight;
        FinalColumnFooter = false;

        run.PrevY = state.CurY;
        run.PrevBottomY = state.CurBottomY;
        if (CurColumn > 0)
            run.PrevY = bottomEdge(); // a page ending in a later column counts as full
        CurColumn = 0;
        XAdjust = leftMargin();

        const int pageNo = state.PageNo;
        run.PageFooterPrinted = false;
        TnqRunBand* pageFooter = band(btPageFooter);
        if ((state.PageNo == 0 && pageFooter->hasFlag(flBandOnFirstPage)) ||
            pageFooter->hasFlag(flBandOnLastPage)) {
            const uint16_t flags = pageFooter->Flags;
            pageFooter->Flags |= flBandOnFirstPage;
            run.PageFooterPrinted = pageFooter->exists();
            if (run.PageFooterPrinted)
                DrawPageFooters();
            pageFooter->Flags = flags;
        }
        Runner.FireEndPage(state.PageNo);
        state.PageNo = pageNo + 1;
    }
    LastColumnBand = nullptr;
}

void TnqPageRun::NewPage()
{
    EngineState& state = engineState();
    Runner.ProgressReport(state.PageNo + 1);
    if (!FinalColumnFooter)
        ShowBand(columnFooter());
    DrawPageFooters();
    state.CurBottomY = bottomEdge();
    addBuiltPage();
    Runner.State.AppendPage = false;
    ShowBand(band(btOverlay));
    state.CurY = topMargin();
    ShowBand(band(btPageHeader));
    ShowBand(band(btColumnHeader));
    markEmptyPage();
}

void TnqPageRun::NewColumn(TnqRunBand* breaking)
{
    EngineState& state = engineState();
    if (CurColumn < Page.Columns - 1) {
        ShowBand(columnFooter());
        ++CurColumn;
        XAdjust = clampGeometry(int64_t(XAdjust) + ColumnWidth + Page.ColumnGap);
        state.CurY = ColumnTop;
        ShowBand(band(btColumnHeader));
    } else {
        NewPage();
    }

    if (!FinalColumnFooter) {
        for (TnqRunBand* header = band(btGroupHeader); header && header != breaking;
             header = header->Next) {
            if (!header->exists() || !header->hasFlag(flBandRepeatHeader))
                continue;
            header->Repeating = true;
            ShowBand(header);
            header->Repeating = false;
        }
    }
    if (breaking && breaking->isDataType() && breaking->HeaderBand &&
        breaking->HeaderBand->hasFlag(flBandRepeatHeader)) {
        TnqRunBand* header = breaking->HeaderBand;
        header->Repeating = true;
        ShowBand(header);
        header->Repeating = false;
    }
    markEmptyPage();
}

void TnqPageRun::DrawPageFooters()
{
    EngineState& state = engineState();
    TnqRunState& run = Runner.State;
    CurColumn = 0;
    XAdjust = leftMargin();
    TnqRunBand* footer = band(btPageFooter);
    if (state.PageNo > 0 || footer->hasFlag(flBandOnFirstPage)) {
        while (state.PageNo < Runner.Pages.Count()) {
            if (!(run.AppendPage && run.PageFooterPrinted)) {
                Runner.FireEndPage(state.PageNo);
                ShowBand(footer);
            }
            ++state.PageNo;
        }
    }
    state.PageNo = Runner.Pages.Count();
}

} // namespace nq
