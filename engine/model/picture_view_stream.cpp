#include "engine/core/binary_stream.h"
#include "engine/model/picture_view.h"

namespace nq {

void TnqPictureView::LoadFromStream(ByteReader&) {}

void TnqPictureView::SaveToStream(ByteWriter&) {}

} // namespace nq
