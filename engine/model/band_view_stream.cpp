/*
 * Reads and writes the band fields after the base view record, with LoadFromStream using the same
 * order SaveToStream writes.
 */
#include "engine/core/binary_stream.h"
#include "engine/model/band_view.h"
#include "engine/model/record_io.h"

namespace nq {

void TnqBandView::LoadFromStream(ByteReader& stream)
{
    TnqView::LoadFromStream(stream);
    const int version = readingVersion();
    // Records before format version 24 end after the base fields and keep the defaults.
    if (version < 24)
        return;
    ChildBand = stream.readString(version);
    Columns = clampColumns(stream.readI32());
    ColumnWidth = clampGeometry(stream.readI32());
    ColumnGap = clampGeometry(stream.readI32());
    NewColumnAfter = stream.readI32();
    // Master is read only when major*10+minor exceeds 20 (1.1 gives 11, so it is skipped); saving
    // always writes it.
    if (RecordVersionMajor * 10 + RecordVersionMinor > 20)
        Master = stream.readString(version);
}

void TnqBandView::SaveToStream(ByteWriter& stream)
{
    TnqView::SaveToStream(stream);
    stream.writeString(ChildBand);
    stream.writeI32(Columns);
    stream.writeI32(ColumnWidth);
    stream.writeI32(ColumnGap);
    stream.writeI32(NewColumnAfter);
    stream.writeString(Master);
}

} // namespace nq
