#include "engine/core/binary_stream.h"
#include "engine/model/line_view.h"

namespace nq {

void TnqLineView::LoadFromStream(ByteReader&) {}

void TnqLineView::SaveToStream(ByteWriter&) {}

} // namespace nq
