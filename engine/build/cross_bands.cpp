// Cross bands: the cross header, cross data and cross footer bands are vertical strips.
// Where such a strip meets a row band lies a cell; the row band prints the cells of the
// cross data band once for every record of its cross dataset, left to right, after the
// cross header's cells and before the cross footer's. Columns that do not fit on the
// sheet go on onto further built pages at the same height, and the next row starts
// again on the page where this one began.

#include "engine/build/built_page_sink.h"
#include "engine/build/dataset_resolution.h"
#include "engine/build/page_run.h"
#include "engine/build/report_runner.h"
#include "engine/build/run_band.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/core/gbk_text.h"
#include "engine/expr/expr_globals.h"
#include "engine/model/band_view.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/report_dataset.h"

#include <algorithm>

namespace nq {
namespace {

constexpr uint8_t kCrossTypes[] = {btCrossHeader, btCrossData, btCrossFooter};

TnqStretcheable* stretchable(TnqView& object)
{
    return dynamic_cast<TnqStretcheable*>(&object);
}

// Band types that may draw columns from a dataset of their own, named in the cross data
// band's list of pairs.
bool takesCrossDataSet(int type)
{
    return type >= btMasterHeader && type <= btGroupFooter;
}

std::string trimmedText(std::string_view text)
{
    return std::string(trimmed(text));
}

} // namespace

void TnqPageRun::SetUpCrossBands(std::vector<bool>& isFree)
{
    std::vector<bool> none(isFree.size(), false);
    for (uint8_t type : kCrossTypes)
        setUpBandsOfType(type, none);
    // Only the first band of each cross type has cells: the objects lying across its
    // strip. They stay free, so the row band whose strip holds them lists them too.
    for (uint8_t type : kCrossTypes) {
        TnqRunBand* first = existing(type);
        if (!first)
            continue;
        TnqRunBand& cross = *first;
        for (size_t i = 0; i < Page.Objects.size(); ++i) {
            TnqView& object = *Page.Objects[i];
            if (!isFree[i] || object.Parent || object.ObjectType == otSubReport)
                continue;
            if (cross.Left <= object.Left &&
                int64_t(object.Left) + object.Width <= int64_t(cross.Left) + cross.Width) {
                object.Left -= cross.Left;
                object.Parent = &cross;
                cross.Objects.push_back(&object);
            }
        }
    }
}

void TnqPageRun::SetUpCrossDataSets()
{
    TnqRunBand* first = existing(btCrossData);
    if (!first)
        return;
    TnqRunBand& data = *first;
    const std::string& text = data.View->dataSource();
    if (text.find(';') == std::string::npos)
        return;
    // "band=dataset;" pairs; what follows the last ";" is no pair.
    size_t start = 0;
    for (size_t end = text.find(';'); end != std::string::npos;
         start = end + 1, end = text.find(';', start)) {
        const std::string_view pair = std::string_view(text).substr(start, end - start);
        if (trimmed(pair).empty())
            continue;
        const size_t eq = pair.find('=');
        if (eq == std::string_view::npos)
            throw Error("Cross data band " + data.Name + ": '" + std::string(pair) +
                        "' is no pair of a band name, '=' and a dataset");
        const std::string bandName = trimmedText(pair.substr(0, eq));
        const std::string dataSet = trimmedText(pair.substr(eq + 1));
        for (int type = 0; type < kBandTypeCount; ++type) {
            if (!takesCrossDataSet(type))
                continue;
            for (TnqRunBand* row = existing(type); row; row = row->Next) {
                if (!row->View || !sameText(row->View->Name, bandName))
                    continue;
                ResolvedDataset resolved = ResolveDataset(Report.owner(), dataSet);
                row->SetCrossDataSet(resolved.dataset, std::move(resolved.owned));
            }
        }
    }
}

TnqDataset* TnqRunBand::crossColumns() const
{
    TnqRunBand& data = *Run.band(btCrossData);
    if (!data.exists())
        return nullptr;
    return data.DataSet ? data.DataSet : CrossDataSet;
}

void TnqRunBand::enterCrossBand(TnqRunBand& cross)
{
    engineState().ActiveBand = &cross;
    cross.LineThroughNo = LineThroughNo;
    cross.LineNo = LineNo;
    if (cross.BandType == btCrossData)
        cross.AggregateSource = this;
}

int32_t TnqRunBand::CrossTabHeight()
{
    EngineState& state = engineState();
    TnqReport& report = *state.ActiveReport;
    int32_t height = Height;
    keepObjectHeights();
    state.ColPos = 1;
    if (report.OnBeginColumn)
        report.OnBeginColumn(*this);
    TnqDataset* columns = crossColumns();
    if (columns) {
        TnqRunBand& data = *Run.band(btCrossData);
        columns->First();
        while (!columns->Eof() && !state.OuterReport->Stopped) {
            int32_t scratch = data.Width; // the measurement takes no width from the handler
            if (report.OnPrintColumn)
                report.OnPrintColumn(state.ColPos, scratch);
            for (TnqView* object : Objects) {
                TnqStretcheable* s = stretchable(*object);
                if (!s)
                    continue;
                if (object->Parent == this)
                    state.ActiveBand = this;
                else
                    enterCrossBand(*runBand(object->Parent));
                state.ActiveView = object;
                height = std::max(height, object->Top + s->NeededHeight());
                s->DrawPart = 0; // laid out again for the column it prints in
            }
            ++state.ColPos;
            columns->Next();
        }
    }
    state.ActiveBand = this;
    CalculatedHeight = height;
    return height;
}

void TnqRunBand::DrawCrossTab()
{
    // A page header shown by a column break prints without its own columns: they would
    // break onto yet another page, without end.
    if (Run.DrawingCrossTab)
        return;
    EngineState& state = engineState();
    TnqReport& report = *state.ActiveReport;
    Run.DrawingCrossTab = true;
    const int rowPageNo = state.PageNo;
    TnqRunBand& data = *Run.band(btCrossData);
    const int32_t designWidth = data.Width;
    try {
        state.ColPos = 1;
        int32_t x = 0;
        if (report.OnBeginColumn)
            report.OnBeginColumn(*this);

        TnqRunBand& header = *Run.band(btCrossHeader);
        if (header.exists()) {
            state.ActiveView = header.View;
            enterCrossBand(header);
            exprGlobals().Interpreter.DoScript(header.Script);
            drawCrossCells(header, header.Left);
            x = header.Left + header.Width;
        }

        if (data.exists()) {
            if (x == 0)
                x = data.Left;
            if (TnqDataset* columns = crossColumns()) {
                columns->First();
                while (!columns->Eof() && !state.OuterReport->Stopped) {
                    // Each column starts from the band's own width: a handler that
                    // narrows one column leaves the next as designed.
                    data.Width = designWidth;
                    if (report.OnPrintColumn)
                        report.OnPrintColumn(state.ColPos, data.Width);
                    state.ActiveView = data.View;
                    enterCrossBand(data);
                    exprGlobals().Interpreter.DoScript(data.Script);
                    crossColumnBreak(x, data.Width, rowPageNo);
                    drawCrossCells(data, x);
                    if (state.OuterReport->Stopped)
                        break;
                    data.Aggregate();
                    if (isDataType() && !state.FillingBlankRows)
                        Aggregate(true);
                    x += data.Width;
                    ++state.ColPos;
                    columns->Next();
                }
            }
            data.Width = designWidth;
        }

        TnqRunBand& footer = *Run.band(btCrossFooter);
        if (footer.exists() && !state.OuterReport->Stopped) {
            if (x == 0)
                x = footer.Left;
            state.ActiveView = footer.View;
            enterCrossBand(footer);
            exprGlobals().Interpreter.DoScript(footer.Script);
            crossColumnBreak(x, footer.Width, rowPageNo);
            drawCrossCells(footer, x);
            footer.ResetValues();
        }
    } catch (...) {
        data.Width = designWidth;
        state.PageNo = rowPageNo;
        Run.DrawingCrossTab = false;
        throw;
    }
    state.PageNo = rowPageNo;
    state.ActiveBand = this;
    Run.DrawingCrossTab = false;
}

void TnqRunBand::crossColumnBreak(int32_t& x, int32_t width, int rowPageNo)
{
    if (int64_t(x) + Run.XAdjust - Run.leftMargin() + width <= Run.rightEdge())
        return;
    EngineState& state = engineState();
    TnqReportRunner& runner = Run.Runner;
    // The sheet to the right belongs to the page that prints the sub-report, which has
    // no room kept there for it.
    if (Run.UsedAsSubReport) {
        int index = 0;
        while (index < Run.Report.Pages.Count() && &Run.Report.Pages[index] != &Run.Page)
            ++index;
        throw Error("Cross-tab row " + Name + " of page " + std::to_string(index) +
                    ", printed inside a sub-report, has more columns than fit across the "
                    "sheet: a sub-report's columns cannot continue on a further sheet");
    }
    x = Run.leftMargin();
    ++state.PageNo;
    if (state.PageNo >= runner.Pages.Count()) {
        // The sheet to the right of the row's page: its overlay and page header, and the
        // row at the height it has on its own page.
        const int32_t y = state.CurY;
        runner.AddBuiltPage(Run.Page);
        Run.ShowBand(Run.band(btOverlay));
        TnqRunBand* pageHeader = Run.band(btPageHeader);
        if (rowPageNo != 0 || pageHeader->hasFlag(flBandOnFirstPage)) {
            state.CurY = Run.topMargin();
            Run.ShowBand(pageHeader);
        }
        state.CurY = y;
        runner.ProgressReport(state.PageNo);
    }
    TnqRunBand& header = *Run.band(btCrossHeader);
    if (header.exists() && header.hasFlag(flBandRepeatHeader)) {
        drawCrossCells(header, x);
        x += header.Width;
    }
}

void TnqRunBand::drawCrossCells(TnqRunBand& cross, int32_t x)
{
    EngineState& state = engineState();
    TnqReportRunner& runner = Run.Runner;
    enterCrossBand(cross);
    for (TnqView* object : cross.Objects) {
        if (object->Parent != &cross ||
            std::find(Objects.begin(), Objects.end(), object) == Objects.end())
            continue;
        try {
            state.ActiveView = object;
            if (runner.State.DisableDrawing) {
                exprGlobals().Interpreter.DoScript(object->Script);
                continue;
            }
            loadLinkedField(*object);
            const auto* text =
                object->ObjectType == otMemo ? static_cast<TnqMemoView*>(object) : nullptr;
            const bool whole = text && text->DrawPart < 2;
            // Like the row band's other objects, a cell lands where the band prints: at
            // a sub-report's place or in the page column.
            const int32_t left = x + Run.XAdjust - Run.leftMargin();
            object->Left += left;
            object->Top += Top;
            try {
                runner.Pages.WriteObject(state.PageNo, *object);
            } catch (...) {
                object->Left -= left;
                object->Top -= Top;
                throw;
            }
            object->Left -= left;
            object->Top -= Top;
            if (whole) {
                for (TnqView* hook : runner.State.HookList)
                    hook->ObjectPrinted(*object);
            }
        } catch (const std::exception& error) {
            runner.ReportError(error);
            break;
        }
    }
}

} // namespace nq
