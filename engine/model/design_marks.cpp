// How band objects and sub-report objects show on the design page. Neither prints:
// their contents are other objects.

#include "engine/core/engine_state.h"
#include "engine/model/band_view.h"
#include "engine/model/subreport_view.h"
#include "platform/canvas.h"

#include <cmath>

namespace nq {
namespace {

platform::Font smallArial(platform::Color color)
{
    platform::Font font;
    font.name = "Arial";
    font.height = -int(std::nearbyint(8 * 96.0 / 72.0));
    font.color = color;
    return font;
}

} // namespace

// A band shows as a light strip outline with its name and type caption at the top left.
void TnqBandView::Draw(platform::Canvas& canvas)
{
    Canvas = &canvas;
    if (engineState().printing())
        return;
    const platform::Rect strip{Left, Top, Left + Width + 1, Top + Height + 1};
    canvas.setPen({platform::rgb(0xC0, 0xC0, 0xC0), 1, platform::PenStyle::Solid});
    canvas.setBrush(platform::clNone);
    canvas.rectangle(strip);
    canvas.setFont(smallArial(platform::rgb(0x80, 0x80, 0x80)));
    canvas.setBackgroundMode(platform::BackgroundMode::Transparent);
    canvas.textOut(Left + 2, Top + 2, Name + ": " + bandTypeCaption(bandType()), strip);
}

// A white rectangle with a black frame and the object's name.
void TnqSubReportView::Draw(platform::Canvas& canvas)
{
    Canvas = &canvas;
    const platform::Rect r{Left, Top, Left + Width + 1, Top + Height + 1};
    canvas.setPen({platform::clBlack, 1, platform::PenStyle::Solid});
    canvas.setBrush(platform::clWhite);
    canvas.rectangle(r);
    canvas.setFont(smallArial(platform::clBlack));
    canvas.setBackgroundMode(platform::BackgroundMode::Transparent);
    canvas.textOut(Left + 2, Top + 2, Name, r);
}

} // namespace nq
