#include "engine/core/binary_stream.h"
#include "engine/model/report.h"

namespace nq {

bool TnqReport::LoadFromFile(const std::string&)
{
    return false;
}

void TnqReport::SaveToFile(const std::string&) {}

void TnqReport::LoadFromStream(ByteReader&) {}

void TnqReport::SaveToStream(ByteWriter&) {}

} // namespace nq
