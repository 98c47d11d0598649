#include "engine/core/binary_stream.h"
#include "engine/model/view.h"

namespace nq {

void TnqView::LoadFromStream(ByteReader&) {}

void TnqView::SaveToStream(ByteWriter&) {}

} // namespace nq
