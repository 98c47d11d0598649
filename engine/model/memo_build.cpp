// A text object while a report is built: its height for the band engine, and its
// printing record, whole or split between pages.

#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/model/band.h"
#include "engine/model/export_filter.h"
#include "engine/model/expression_hooks.h"
#include "engine/model/memo_view.h"
#include "engine/model/report.h"
#include "engine/model/text_wrap.h"
#include "platform/canvas.h"
#include "platform/measuring_canvas.h"

#include <algorithm>

namespace nq {
namespace {

// The look a highlight changes, kept to be put back after the object printed.
struct KeptLook {
    TnqFont font;
    int32_t fillColor;
};

// A condition counts as true when its value is null or any nonzero number, so a null result still
// highlights.
bool holds(const Variant& value)
{
    return value.isNull() || value.toFloat() != 0;
}

bool hasParagraphMark(const StringList& lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find(kParagraphMark) != std::string::npos;
    });
}

} // namespace

// The report's OnBeforePrint handler sees the designed lines first. If it changes them, its text
// is used exactly as returned. Only an unchanged text goes through bracket expansion.
void TnqMemoView::expandUnlessChanged()
{
    TnqReport* report = engineState().ActiveReport;
    if (report && report->OnBeforePrint) {
        ExpandedText = Memo;
        report->OnBeforePrint(ExpandedText, *this);
        if (ExpandedText != Memo)
            return;
    }
    ExpandText();
}

void TnqMemoView::applyHighlight()
{
    // An empty condition never highlights. Each caller puts the original look back from a
    // KeptLook.
    if (HighlightCondition.empty() || !holds(evaluatePostfix(HighlightCondition)))
        return;
    Font.Style = Highlight.FontStyle;
    Font.Color = Highlight.FontColor;
    FillColor = Highlight.FillColor;
}

int32_t TnqMemoView::NeededHeight()
{
    // DrawPart 1 keeps WriteBuilt from running the script and expanding again, so the lines
    // wrapped here are the ones it writes.
    DrawPart = 1;
    engineState().ActiveView = this;
    Canvas = &platform::measuringCanvas();
    ApplyBandAlign();
    runScript(*this, Script);
    // An object its script hid takes no height.
    if (!isVisible())
        return 0;
    expandUnlessChanged();

    // The highlight's font style can change line widths, so wrapping measures with the highlighted
    // font; the designed look returns afterwards.
    const KeptLook kept{Font, FillColor};
    applyHighlight();
    ScaleForDrawing();
    int32_t height = 0;
    if (!ExpandedText.empty()) {
        StringList lines;
        height = WrapText(lines);
        // ExpandedText now holds the wrapped lines, which RestHeight counts.
        ExpandedText = std::move(lines);
    }
    RestoreGeometry();
    Font = kept.font;
    FillColor = kept.fillColor;
    return height;
}

int32_t TnqMemoView::FirstPartHeight()
{
    return LineHeight;
}

int32_t TnqMemoView::RestHeight()
{
    // The height is the line count times LineHeight, capped at kDeviceLimit: 10 lines of 18 give
    // 180.
    return clampGeometry(int64_t(ExpandedText.size()) * LineHeight, kDeviceLimit);
}

void TnqMemoView::WriteBuilt(ByteWriter& stream)
{
    EngineState& state = engineState();
    state.ActiveView = this;
    Canvas = &platform::measuringCanvas();
    ApplyBandAlign();
    ClipLines = true;
    // DrawPart 0 means no NeededHeight pass came first, so the script and the expansion run here.
    if (DrawPart == 0) {
        runScript(*this, Script);
        expandUnlessChanged();
    }

    if (isVisible()) {
        const KeptLook kept{Font, FillColor};
        applyHighlight();

        StringList allLines;
        if (DrawPart == 2) {
            // Only the lines that fit on this page are written; the rest waits.
            ScaleForDrawing();
            drawLines();
            allLines = ExpandedText;
            // ClipLines is set, so PrintedLines counts only the lines drawLines fit inside the
            // clip. With 12 lines and 5 printed, the record gets 5. A paragraph mark line is added
            // when none of the 5 carries a mark.
            ExpandedText.resize(std::min(ExpandedText.size(), size_t(std::max(PrintedLines, 0))));
            if (!hasParagraphMark(ExpandedText))
                ExpandedText.push_back(std::string(1, kParagraphMark));
            Canvas->setCharSpacing(0);
            RestoreGeometry();
        }

        // The Tag is expanded with no display format, and FormatCode is put back right after. The
        // Tag itself is restored once the record is written.
        const std::string tag = Tag;
        const int32_t formatCode = FormatCode;
        FormatCode = 0;
        expandTag();
        FormatCode = formatCode;

        const uint8_t bandAlign = BandAlign;
        applyBuildBandAlign();
        // Width band alignment is dropped while the active band is a cross band (from
        // btCrossHeader to btCrossFooter).
        if (BandAlign == baWidth && state.ActiveBand &&
            state.ActiveBand->BandType >= btCrossHeader &&
            state.ActiveBand->BandType <= btCrossFooter)
            BandAlign = baNone;

        const std::string text = joinLines(ExpandedText);
        // With Suppress set, a text equal to the last one written is skipped. Only written texts
        // update LastValue.
        if (!hasFlag(flSuppress) || text != LastValue) {
            writeBuiltRecord(stream);
            if (hasFlag(flSuppress))
                LastValue = text;
        }

        // The lines already written are dropped, so the next part starts at the first line that
        // did not fit: of 12 lines with 5 printed, 7 remain.
        if (DrawPart == 2)
            ExpandedText.assign(allLines.begin() + std::min(allLines.size(), size_t(PrintedLines)),
                                allLines.end());
        Font = kept.font;
        FillColor = kept.fillColor;
        Tag = tag;
        BandAlign = bandAlign;
    }
    // Resetting DrawPart makes the next build run the script and expand the text again.
    DrawPart = 0;
}

void TnqMemoView::PassToExport()
{
    ExportFilter* filter = activeExportFilter();
    if (!filter)
        return;
    filter->ExportObject(*this);
    // The lines are laid out as drawing lays them, at scale 1 on the measuring canvas;
    // instead of being drawn each goes to the filter.
    DrawScaleX = DrawScaleY = 1.0;
    DrawOffsetX = DrawOffsetY = 0;
    PrinterOutput = false;
    // Exporting is cleared both on normal return and on an exception. A failed export therefore
    // never leaves the object skipping its background and frame on later draws.
    Exporting = true;
    try {
        Draw(platform::measuringCanvas());
    } catch (...) {
        Exporting = false;
        throw;
    }
    Exporting = false;
}

} // namespace nq
