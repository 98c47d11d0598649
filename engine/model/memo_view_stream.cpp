/*
 * Reads and writes a text object's own fields after those of the base view, in one fixed order:
 * font, alignment, charset, the highlight block, then the two spacings. LoadFromStream must read
 * exactly what SaveToStream writes, field for field, and the stream version decides which fields
 * an older stream holds and how they are read.
 */
#include "engine/core/binary_stream.h"
#include "engine/model/memo_view.h"
#include "engine/model/record_io.h"

namespace nq {

void TnqMemoView::LoadFromStream(ByteReader& stream)
{
    TnqView::LoadFromStream(stream);
    const int version = readingVersion();
    Font.Name = stream.readString(version);
    // A stored font size beyond kFontSizeLimit is brought to that limit.
    Font.Size = clampGeometry(stream.readI32(), kFontSizeLimit);
    Font.Style = stream.readI16();
    Font.Color = stream.readI32();
    Alignment = stream.readU32();
    const int16_t charset = stream.readI16();
    // Streams before version 23 held charsets of another numbering.
    Font.Charset = version >= 23 ? charset : kDefaultCharset;
    // The highlight block is present only when StoreMode is 0; SaveToStream tests the same
    // condition, so both sides agree.
    if (StoreMode == 0) {
        Highlight.FontStyle = stream.readI16();
        Highlight.FontColor = stream.readI32();
        Highlight.FillColor = stream.readI32();
        HighlightCondition = stream.readString(version);
    }
    // Streams before version 24 hold no spacings, and the object keeps the values it already has.
    if (version >= 24) {
        LineSpacing = clampGeometry(stream.readI32());
        CharSpacing = clampGeometry(stream.readI32());
    }
    if (version == 21)
        Flags |= flWordWrap; // the oldest templates always wrapped
}

void TnqMemoView::SaveToStream(ByteWriter& stream)
{
    TnqView::SaveToStream(stream);
    stream.writeString(Font.Name);
    stream.writeI32(Font.Size);
    stream.writeI16(Font.Style);
    stream.writeI32(Font.Color);
    stream.writeU32(Alignment);
    stream.writeI16(Font.Charset);
    if (StoreMode == 0) {
        stream.writeI16(Highlight.FontStyle);
        stream.writeI32(Highlight.FontColor);
        stream.writeI32(Highlight.FillColor);
        stream.writeString(HighlightCondition);
    }
    // Always written; the reader takes them only from version-24 streams.
    stream.writeI32(LineSpacing);
    stream.writeI32(CharSpacing);
}

} // namespace nq
