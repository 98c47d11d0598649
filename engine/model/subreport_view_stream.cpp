#include "engine/core/binary_stream.h"
#include "engine/model/subreport_view.h"

namespace nq {

// Reads the base data then SubPageIndex as one 32-bit integer, the same order SaveToStream writes.
void TnqSubReportView::LoadFromStream(ByteReader& stream)
{
    TnqView::LoadFromStream(stream);
    SubPageIndex = stream.readI32();
}

void TnqSubReportView::SaveToStream(ByteWriter& stream)
{
    TnqView::SaveToStream(stream);
    stream.writeI32(SubPageIndex);
}

} // namespace nq
