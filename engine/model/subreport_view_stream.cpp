#include "engine/core/binary_stream.h"
#include "engine/model/subreport_view.h"

namespace nq {

void TnqSubReportView::LoadFromStream(ByteReader&) {}

void TnqSubReportView::SaveToStream(ByteWriter&) {}

} // namespace nq
