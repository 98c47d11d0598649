#include "engine/core/binary_stream.h"
#include "engine/model/memo_view.h"

namespace nq {

void TnqMemoView::LoadFromStream(ByteReader&) {}

void TnqMemoView::SaveToStream(ByteWriter&) {}

} // namespace nq
