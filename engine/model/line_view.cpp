/*
 * Implements the line object on top of the stretchable base. Drawing picks an orientation from the
 * rectangle's shape and draws only one frame edge. Page-break splitting tracks what is left of a
 * vertical line through NeededHeight, WriteBuilt and RestHeight.
 */
#include "engine/model/line_view.h"

#include <cmath>

namespace nq {

TnqLineView::TnqLineView()
{
    NameStem = "Line";
    ObjectType = otLine;
    FrameTyp = nqftLeft;
}

void TnqLineView::RegisterProperties()
{
    TnqStretcheable::RegisterProperties();
    PropertyList.AddProperty("Stretched", pkBoolean);
}

// A line lies along the top edge when it is wider than high, else along the left edge;
// the object keeps that shape from then on.
void TnqLineView::Draw(platform::Canvas& canvas)
{
    Canvas = &canvas;
    ApplyBandAlign();
    // Equal sides count as vertical: a 20 by 20 rectangle becomes width 0 with a left frame.
    if (Height < Width) {
        Height = 0;
        FrameTyp = nqftTop;
    } else {
        Width = 0;
        FrameTyp = nqftLeft;
    }
    ScaleForDrawing();
    DrawFrame();
    RestoreGeometry();
}

void TnqLineView::WriteBuilt(ByteWriter& stream)
{
    TnqStretcheable::WriteBuilt(stream);
    // When the line is split (DrawPart 2), the height just written is taken off what RestHeight
    // reports for the next page.
    if (DrawPart == 2)
        RemainingHeight -= Height;
}

TnqRect TnqLineView::ClipRegion(bool extended)
{
    const double fw = FrameWidth;
    const bool isDouble = FrameStyle == psDouble;
    // d widens the clip before the line and e widens it after. A single frame of width 3 gives d 1
    // and e 1. A double frame of width 3 gives d 4 and e 4, because the double stroke spreads
    // further.
    const auto d = int32_t(isDouble ? std::trunc(fw * 1.5) : std::trunc(fw * 0.5));
    const auto e =
        int32_t(isDouble ? std::trunc(std::trunc((fw - 1) / 2) + fw) : std::trunc((fw - 1) / 2));
    TnqRect r{Left, Top, Left + Width + 1, Top + Height + 1};
    if (FrameTyp == nqftLeft) {
        r.Left -= d;
        r.Right += e;
    } else {
        r.Top -= d;
        r.Bottom += e;
    }
    if (extended)
        r = {r.Left - 10, r.Top - 10, r.Right + 10, r.Bottom + 10};
    return r;
}

int32_t TnqLineView::NeededHeight()
{
    RemainingHeight = Height;
    return Height;
}

int32_t TnqLineView::FirstPartHeight()
{
    return 1;
}

int32_t TnqLineView::RestHeight()
{
    return RemainingHeight;
}

} // namespace nq
