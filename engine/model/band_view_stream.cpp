#include "engine/core/binary_stream.h"
#include "engine/model/band_view.h"

namespace nq {

void TnqBandView::LoadFromStream(ByteReader&) {}

void TnqBandView::SaveToStream(ByteWriter&) {}

} // namespace nq
