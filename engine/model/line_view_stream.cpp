#include "engine/core/binary_stream.h"
#include "engine/model/line_view.h"

namespace nq {

// A line stores nothing beyond the data every object has.
void TnqLineView::LoadFromStream(ByteReader& stream)
{
    TnqView::LoadFromStream(stream);
}

void TnqLineView::SaveToStream(ByteWriter& stream)
{
    TnqView::SaveToStream(stream);
}

} // namespace nq
