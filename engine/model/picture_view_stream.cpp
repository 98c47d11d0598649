#include "engine/core/binary_stream.h"
#include "engine/core/errors.h"
#include "engine/model/picture_view.h"

namespace nq {

// The graphic is kept as the file image of its kind, byte for byte, between the record's
// own end position and the bytes before it.
void TnqPictureView::LoadFromStream(ByteReader& stream)
{
    TnqView::LoadFromStream(stream);
    const uint8_t kind = stream.readByte();
    if (kind > uint8_t(GraphicKind::Icon))
        throw StreamError("Unknown picture kind " + std::to_string(kind));
    if (RecordVersionMajor * 10 + RecordVersionMinor > 10)
        BlobType = stream.readByte();
    const int32_t end = stream.readI32();
    if (end < 0 || size_t(end) < stream.position())
        throw StreamError("Stream read error");
    Picture.Kind = GraphicKind(kind);
    Picture.Data = stream.readBytes(size_t(end) - stream.position());
    if (Picture.Kind == GraphicKind::None)
        Picture.Data.clear();
}

void TnqPictureView::SaveToStream(ByteWriter& stream)
{
    TnqView::SaveToStream(stream);
    stream.writeByte(uint8_t(Picture.Kind));
    stream.writeByte(BlobType);
    const size_t endPosition = stream.position();
    stream.writeI32(0);
    if (!Picture.empty())
        stream.writeBytes(Picture.Data);
    stream.patchI32(endPosition, int32_t(stream.position()));
}

} // namespace nq
