#include "engine/core/binary_stream.h"
#include "engine/model/pages.h"

namespace nq {

void TnqPages::LoadFromStream(ByteReader&) {}

void TnqPages::SaveToStream(ByteWriter&) {}

} // namespace nq
