#include "engine/core/binary_stream.h"
#include "engine/model/record_io.h"
#include "engine/model/view.h"

namespace nq {

// The data every object record starts with. Design records (StoreMode 0) carry the
// object as designed; printing records (StoreMode 1) carry what was printed.
void TnqView::LoadFromStream(ByteReader& stream)
{
    const int version = readingVersion();
    const bool design = StoreMode == 0;
    if (version > 23 || (version == 23 && design))
        Name = stream.readString(version);
    if (version >= 24) {
        RecordVersionMajor = stream.readByte();
        RecordVersionMinor = stream.readByte();
    }
    // Geometry beyond any sheet is brought to the limit here, so that no layout sum
    // over it overflows; real templates and prepared pages read as written.
    Left = clampGeometry(stream.readI32());
    Top = clampGeometry(stream.readI32());
    Width = clampGeometry(stream.readI32());
    Height = clampGeometry(stream.readI32());
    Flags = stream.readU16();
    FrameTyp = stream.readU16();
    FrameWidth = decodeFrameWidth(stream.readI32());
    FrameColor = stream.readI32();
    FrameStyle = stream.readU16();
    FillColor = stream.readI32();
    if (design) {
        FormatCode = stream.readI32();
        FormatString = stream.readString(version);
    }
    Memo = stream.readStringList(version);
    if (design && version >= 23) {
        Script = stream.readStringList(version);
        Visible = stream.readU16();
    }
    if (version >= 24) {
        Restrictions = stream.readU16();
        Tag = stream.readString(version);
        GapX = clampGeometry(stream.readI32());
        GapY = clampGeometry(stream.readI32());
    }
    if (RecordVersionMajor > 1)
        BandAlign = stream.readByte();
}

void TnqView::SaveToStream(ByteWriter& stream)
{
    const bool design = StoreMode == 0;
    // Records are always written in the current layout: version 2.0, bands 2.1 (with Master).
    RecordVersionMajor = 2;
    RecordVersionMinor = recordMinorVersion();
    stream.writeString(Name);
    stream.writeByte(RecordVersionMajor);
    stream.writeByte(RecordVersionMinor);
    stream.writeI32(Left);
    stream.writeI32(Top);
    stream.writeI32(Width);
    stream.writeI32(Height);
    stream.writeU16(Flags);
    stream.writeU16(FrameTyp);
    stream.writeI32(encodeFrameWidth(FrameWidth));
    stream.writeI32(FrameColor);
    stream.writeU16(FrameStyle);
    stream.writeI32(FillColor);
    if (design) {
        stream.writeI32(FormatCode);
        stream.writeString(FormatString);
    }
    stream.writeStringList(design ? Memo : ExpandedText);
    if (design) {
        stream.writeStringList(Script);
        stream.writeU16(Visible);
    }
    stream.writeU16(Restrictions);
    stream.writeString(Tag);
    stream.writeI32(GapX);
    stream.writeI32(GapY);
    stream.writeByte(BandAlign);
}

} // namespace nq
