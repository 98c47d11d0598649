#include "engine/build/run_band.h"

#include "engine/build/built_page_sink.h"
#include "engine/build/page_run.h"
#include "engine/build/report_runner.h"
#include "engine/core/engine_state.h"
#include "engine/expr/expr_globals.h"
#include "engine/model/band_view.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/report_dataset.h"

#include <algorithm>

namespace nq {
namespace {

// Page footers, overlays and the none band print where they are, not at the current
// position, and do not move it.
bool isStaticType(int type)
{
    return type == btPageFooter || type == btOverlay || type == btNone;
}

TnqStretcheable* stretchable(TnqView& object)
{
    return dynamic_cast<TnqStretcheable*>(&object);
}

// Every band but a page footer prints the cross-tab cells it holds after its objects.
void drawCrossTabOf(TnqRunBand& band)
{
    if (band.BandType != btPageFooter && band.HasCrossObjects())
        band.DrawCrossTab();
}

} // namespace

TnqRunBand::TnqRunBand(TnqPageRun& run, uint8_t bandType) : Run(run)
{
    Page = &run.Page;
    BandType = bandType;
    LineNo = 1;
    LineThroughNo = 1;
}

TnqRunBand::~TnqRunBand()
{
    if (DataSet)
        DataSet->Exit();
    if (CrossDataSet)
        CrossDataSet->Exit();
}

void TnqRunBand::SetDataSet(TnqDataset* dataSet, std::unique_ptr<TnqDataset> owned)
{
    if (DataSet)
        DataSet->Exit();
    ownedDataSet_ = std::move(owned);
    DataSet = dataSet;
    IsVirtual = ownedDataSet_ != nullptr;
}

void TnqRunBand::SetCrossDataSet(TnqDataset* dataSet, std::unique_ptr<TnqDataset> owned)
{
    if (CrossDataSet)
        CrossDataSet->Exit();
    ownedCrossDataSet_ = std::move(owned);
    CrossDataSet = dataSet;
    IsVirtualCross = ownedCrossDataSet_ != nullptr;
}

TnqReportRunner& TnqRunBand::runner() const
{
    return Run.Runner;
}

bool TnqRunBand::exists() const
{
    return View != nullptr || (BandType == btNone && !Objects.empty());
}

bool TnqRunBand::isDataType() const
{
    return isDataBandType(BandType);
}

bool TnqRunBand::Draw()
{
    EngineState& state = engineState();
    TnqReport& report = *state.ActiveReport;
    // The new page or column of the band's own break prints it (a page or column
    // header): the print that asked for the break must not print it once more.
    if (breaking_)
        printedInOwnBreak_ = true;
    state.ActiveView = View;
    state.ActiveBand = this;
    CalculatedHeight = -1;
    NewPageRequests = 0;
    NewColumnRequests = 0;
    if (report.OnBeginBand)
        report.OnBeginBand(*this);

    // A row of band columns left unfinished by another band ends here.
    TnqRunBand* columnBand = Run.LastColumnBand;
    if (columnBand && columnBand != this && columnBand->exists() && columnBand->ColumnNo > 1) {
        Run.XAdjust = columnBand->ColumnStartX;
        state.CurY += columnBand->Height;
        // The row is complete now; without this a second band printed before the
        // column band prints again would add the row's height once more.
        columnBand->ColumnNo = 1;
    }

    CurYAssigned = false;
    exprGlobals().Interpreter.DoScript(Script);
    const int32_t scriptCurY = state.CurY;
    if (report.Stopped)
        return false;
    // A page printed inside a sub-report breaks only with the page that prints it.
    for (int i = 0; i < NewPageRequests && !Run.UsedAsSubReport; ++i) {
        Run.CurColumn = Run.Page.Columns - 1;
        Run.NewColumn(this);
    }
    for (int i = 0; i < NewColumnRequests && !Run.UsedAsSubReport; ++i)
        Run.NewColumn(this);
    if (CurYAssigned)
        state.CurY = scriptCurY;

    bool result = false;
    bool alreadyPrinted = false;
    if (!Visible) {
        if (child() && PrintChildIfInvisible)
            child()->Draw();
        if (isDataType() && !state.FillingBlankRows)
            Aggregate();
    } else {
        if (BandType == btColumnHeader)
            Run.ColumnTop = state.CurY;
        if (BandType == btPageFooter)
            Top = state.CurBottomY;
        if (exists()) {
            CalculatedHeight = Height;
            if (BandType != btPageFooter && BandType != btOverlay && BandType != btColumnFooter &&
                BandType != btNone) {
                const int32_t h = CalcHeight();
                if (state.CurY + h > state.CurBottomY && !Breaked) {
                    result = true;
                    // In a sub-report the band waits for the next page, unless the
                    // sub-report starts a fresh page already: then no page has more room.
                    if (Run.UsedAsSubReport && !Run.onEmptyPage())
                        return true;
                    // First on a page that holds nothing yet, the band would not fit
                    // on the next page either: it starts here rather than leaving
                    // this page blank.
                    printedInOwnBreak_ = false;
                    if (!Run.onEmptyPage())
                        CheckPageBreak(0, 10000, false);
                    alreadyPrinted = printedInOwnBreak_;
                    printedInOwnBreak_ = false;
                    // One break per print: a band taller than a whole page prints on
                    // the new one and runs past its bottom instead of breaking again.
                    brokeInDraw_ = true;
                }
            }
            SubReportsDone = true;
            if (alreadyPrinted) {
                // Printed on the new page by the break itself.
            } else if (isDataType() && Next && Next->exists() && !Next->DataSet && DataSet) {
                for (TnqRunBand* b = this; b; b = b->Next)
                    b->DrawBody();
            } else {
                DrawBody();
                if (child())
                    child()->Draw();
                if (!isDataType() && !isGroupHeader() && FormNewPage && Visible)
                    Run.NewPage();
            }
            brokeInDraw_ = false;
            if (!SubReportsDone)
                result = true;
        }
    }

    if (!Repeating) {
        if (BandType != btPageFooter)
            ResetValues();
        else if (state.PageNo == runner().Pages.Count() - 1)
            ResetValues();
    }
    if (report.OnEndBand)
        report.OnEndBand(*this);
    return result;
}

int32_t TnqRunBand::CalcHeight()
{
    // Each band measures up to the device limit; the bands printed together are summed
    // in 64 bits and held to that limit too, which no page reaches either way.
    if (isDataType() && Next && !Next->DataSet) {
        int64_t height = 0;
        for (TnqRunBand* b = this; b; b = b->Next)
            height += b->ObjectsHeight();
        return clampGeometry(height, kDeviceLimit);
    }
    if (child()) {
        int64_t height = ObjectsHeight();
        for (TnqRunBand* b = child(); b; b = b->child()) {
            if (b->Visible)
                height += b->ObjectsHeight();
        }
        return clampGeometry(height, kDeviceLimit);
    }
    CalculatedHeight = Height;
    return Stretched ? ObjectsHeight() : Height;
}

int32_t TnqRunBand::ObjectsHeight()
{
    if (BandType != btPageFooter && HasCrossObjects())
        return CrossTabHeight();
    EngineState& state = engineState();
    state.ActiveBand = this;
    int32_t height = Height;
    keepObjectHeights();
    for (TnqView* object : Objects) {
        TnqStretcheable* s = stretchable(*object);
        if (!s || object->Parent != this)
            continue;
        state.ActiveView = object;
        // A rich text object measures the content of this record's field, not the one
        // it printed last.
        if (object->ObjectType == otAddIn)
            loadLinkedField(*object);
        height =
            std::max(height, clampGeometry(int64_t(object->Top) + s->NeededHeight(), kDeviceLimit));
    }
    CalculatedHeight = height;
    return height;
}

void TnqRunBand::keepObjectHeights()
{
    keptHeights_.clear();
    for (const TnqView* object : Objects)
        keptHeights_.push_back(object->Height);
}

void TnqRunBand::StretchObjects(int32_t height)
{
    if (keptHeights_.size() != Objects.size())
        keepObjectHeights();
    for (TnqView* object : Objects) {
        if (stretchable(*object) && object->hasFlag(flStretched) && object->Height > 0)
            object->Height = height - object->Top;
    }
}

void TnqRunBand::UnstretchObjects()
{
    if (keptHeights_.size() == Objects.size()) {
        for (size_t i = 0; i < Objects.size(); ++i)
            Objects[i]->Height = keptHeights_[i];
    }
    keptHeights_.clear();
}

void TnqRunBand::DrawBody()
{
    if (!exists())
        return;
    EngineState& state = engineState();
    const int32_t designTop = Top;
    const bool isStatic = isStaticType(BandType);
    if (!isStatic)
        Top = state.CurY;

    bool printedSubReports = false;
    if (!Stretched) {
        if (!isStatic) {
            if (!Breaked && !brokeInDraw_)
                CheckPageBreak(Top, Height, false);
            Top = state.CurY;
        }
        if (!Breaked) {
            printedSubReports = DrawObjects();
            drawCrossTabOf(*this);
            if (!isStatic && !printedSubReports)
                state.CurY += Height;
        } else {
            UsedHeight = CalculatedHeight;
            DrawSplit();
        }
    } else {
        int32_t h = CalculatedHeight;
        if (Height < h)
            StretchObjects(h);
        UsedHeight = h;
        // Page footers and overlays never break the page: a page footer that did would
        // print the page footers again, without end.
        if (!Breaked && !brokeInDraw_ && !isStatic)
            CheckPageBreak(Top, h, false);
        Top = state.CurY;
        if (!Breaked) {
            printedSubReports = DrawObjects();
            drawCrossTabOf(*this);
        } else {
            DrawSplit();
            h = 0;
        }
        UnstretchObjects();
        if (!printedSubReports)
            state.CurY += h;
    }

    drawBandColumns();
    Top = designTop;
    if (isDataType() && !state.FillingBlankRows)
        Aggregate();
}

void TnqRunBand::drawBandColumns()
{
    EngineState& state = engineState();
    if (Run.LastColumnBand != this)
        ColumnNo = 1;
    Run.LastColumnBand = this;
    const auto* view = static_cast<const TnqBandView*>(View);
    if (!view || view->Columns <= 1 || view->NewColumnAfter != 1)
        return;
    if (ColumnNo == 1)
        ColumnStartX = Run.XAdjust;
    ++ColumnNo;
    if (ColumnNo > view->Columns) {
        Run.XAdjust = ColumnStartX;
        ColumnNo = 1;
    } else {
        Run.XAdjust = clampGeometry(
            (int64_t(view->ColumnWidth) + view->ColumnGap) * (ColumnNo - 1) + ColumnStartX);
        state.CurY -= CalculatedHeight;
    }
}

bool TnqRunBand::CheckPageBreak(int32_t y, int32_t height, bool testOnly)
{
    if (BandType == btColumnFooter)
        return false;
    if (engineState().CurBottomY >= y + height + Run.columnFooterHeight())
        return false;
    // A page printed inside a sub-report never breaks the page itself.
    if (testOnly || breaking_ || Run.UsedAsSubReport)
        return true;
    // A band that does not fit even on the page its own break starts (a page header
    // taller than the page) prints there instead of breaking again without end.
    breaking_ = true;
    try {
        Run.NewColumn(this);
    } catch (...) {
        breaking_ = false;
        throw;
    }
    breaking_ = false;
    return true;
}

bool TnqRunBand::HasCrossObjects() const
{
    return std::any_of(Objects.begin(), Objects.end(),
                       [this](const TnqView* object) { return object->Parent != this; });
}

void TnqRunBand::ForgetRepeatedValues()
{
    for (TnqView* object : Objects) {
        if (auto* memo = dynamic_cast<TnqMemoView*>(object))
            memo->LastValue.clear();
    }
}

} // namespace nq
