#include "engine/core/engine_state.h"
#include "engine/model/report.h"
#include "engine/prepared/emf_pages.h"
#include "platform/canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace nq {
namespace {

// Device positions of objects: round(v * scale) + offset, halves to even. Positions far
// off the page (only damaged files hold them) are pinned well inside the integer range.
int toPixel(double scaled, int64_t offset)
{
    constexpr int64_t kLimit = INT_MAX / 4;
    const double rounded = std::clamp(std::nearbyint(scaled), double(-kLimit), double(kLimit));
    return int(std::clamp(int64_t(rounded) + offset, -kLimit, kLimit));
}

// Where page drawing puts an object: x' = round(x * scaleX) + offsetX, likewise y.
struct PageMapping {
    double scaleX = 1.0;
    double scaleY = 1.0;
    int64_t offsetX = 0;
    int64_t offsetY = 0;

    platform::Rect box(const TnqView& view) const
    {
        const double right = double(view.Left) + view.Width;
        const double bottom = double(view.Top) + view.Height;
        return {toPixel(view.Left * scaleX, offsetX), toPixel(view.Top * scaleY, offsetY),
                toPixel(right * scaleX, offsetX), toPixel(bottom * scaleY, offsetY)};
    }
};

// How the preview places a page's objects at 100 %: 1:1 on the sheet, or, for a page
// that does not use margins, the whole sheet squeezed into the printable area inside
// the margins. False for a sheet without size (nothing can be placed on it).
bool pageUnitMapping(const TnqPreparedPage& page, PageMapping& mapping)
{
    const TnqPrinterMetrics& m = page.Metrics;
    if (page.MarginsUsed != 0) {
        mapping = {};
        return true;
    }
    if (m.SheetWidth <= 0 || m.SheetHeight <= 0)
        return false;
    const TnqRect& margins = page.Margins;
    mapping.scaleX = (double(m.AreaWidth) - margins.Left - margins.Right) / m.SheetWidth;
    mapping.scaleY = (double(m.AreaHeight) - margins.Top - margins.Bottom) / m.SheetHeight;
    mapping.offsetX = int64_t(margins.Left) + m.OffsetX;
    mapping.offsetY = int64_t(margins.Top) + m.OffsetY;
    return true;
}

} // namespace

void TnqEMFPages::Draw(int index, platform::Canvas& canvas, const platform::Rect& target)
{
    TnqPreparedPage& page = Item(index);
    const bool toPrinter = PrinterCanvas != nullptr && &canvas == PrinterCanvas;
    EngineState& state = engineState();
    state.DocumentMode = DocumentModeKind::Printing;
    if (!page.Visible) {
        page.Unpacked.reset(); // scrolled out of view: back to the records alone
        return;
    }
    if (!page.Unpacked)
        UnpackPage(index);
    state.ActivePage = page.Unpacked.get();

    const TnqPrinterMetrics& m = page.Metrics;
    if (m.SheetWidth <= 0 || m.SheetHeight <= 0)
        return;
    PageMapping mapping;
    mapping.scaleX = double(target.width()) / m.SheetWidth;
    mapping.scaleY = double(target.height()) / m.SheetHeight;
    mapping.offsetX = target.left;
    mapping.offsetY = target.top;

    for (const auto& view : page.Unpacked->Objects) {
        if (!toPrinter) {
            // Generous by 10 pixels, for frames drawn outside the box.
            const platform::Rect box = mapping.box(*view);
            const platform::Rect inflated{box.left - 10, box.top - 10, box.right + 10,
                                          box.bottom + 10};
            if (!canvas.rectVisible(inflated))
                continue;
        }
        view->DrawScaleX = mapping.scaleX;
        view->DrawScaleY = mapping.scaleY;
        view->DrawOffsetX = target.left;
        view->DrawOffsetY = target.top;
        view->PrinterOutput = toPrinter;
        view->Draw(canvas);
    }
}

bool TnqEMFPages::ObjectAt(int index, platform::Point p, bool click, int& cursor)
{
    TnqPreparedPage& page = Item(index);
    if (!page.Unpacked)
        UnpackPage(index);
    PageMapping mapping;
    if (!pageUnitMapping(page, mapping))
        return false;

    const auto& objects = page.Unpacked->Objects;
    TnqView* found = nullptr;
    for (auto it = objects.rbegin(); it != objects.rend() && !found; ++it) {
        if (mapping.box(**it).contains(p))
            found = it->get();
    }
    if (!found || !Owner)
        return false;
    if (click) {
        if (!Owner->OnObjectClick)
            return false;
        Owner->OnObjectClick(*found);
        return true;
    }
    if (!Owner->OnMouseOverObject)
        return false;
    Owner->OnMouseOverObject(*found, cursor);
    return true;
}

} // namespace nq
