#include "engine/model/line_view.h"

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

void TnqLineView::Draw(platform::Canvas&) {}

int32_t TnqLineView::NeededHeight()
{
    return 0;
}

int32_t TnqLineView::FirstPartHeight()
{
    return 0;
}

int32_t TnqLineView::RestHeight()
{
    return 0;
}

} // namespace nq
