/*
 * Reads and writes page records. SaveToStream writes a 255 byte before each record, and every
 * record it writes starts with -1. LoadFromStream tells such current records from older ones,
 * whose first field is the paper code itself. Fields that older versions lack are given defaults:
 * a generated name, the default bin, the constructor's dialog settings and no script.
 */
#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/model/pages.h"
#include "engine/model/record_io.h"

namespace nq {
namespace {

// Pages read from streams that had no page names get "Page" and the first free number.
std::string freePageName(const TnqPages& pages)
{
    // Tries Page1 up to Page10000, compared case-insensitively with the name of every page in the
    // list; it answers an empty string when all of them are taken.
    for (int n = 1; n <= 10000; ++n) {
        std::string candidate = "Page" + std::to_string(n);
        bool used = false;
        // Once a match is found, `used` stays true for the remaining pages.
        for (const auto& page : pages)
            used = used || sameText(page->Name, candidate);
        if (!used)
            return candidate;
    }
    return {};
}

void writePageRecord(const TnqPage& page, ByteWriter& stream)
{
    // The -1 marks the current layout; the reader then expects the paper code as the next field.
    stream.writeI32(-1);
    stream.writeI32(page.PaperCode);
    stream.writeI32(page.PaperWidth);
    stream.writeI32(page.PaperHeight);
    stream.writeI32(page.Margins.Left);
    stream.writeI32(page.Margins.Top);
    stream.writeI32(page.Margins.Right);
    stream.writeI32(page.Margins.Bottom);
    stream.writeByte(page.Orientation);
    stream.writeI32(page.PaperBin);
    stream.writeU16(page.PrintToPrevPage);
    stream.writeU16(page.MarginsUsed);
    stream.writeI32(page.Columns);
    stream.writeI32(page.ColumnGap);
    stream.writeByte(page.PageKind);
    stream.writeString(page.Name);
    stream.writeByte(page.BorderStyle);
    stream.writeString(page.Caption);
    stream.writeI32(page.Color);
    stream.writeI32(page.Left);
    stream.writeI32(page.Top);
    stream.writeI32(page.Width);
    stream.writeI32(page.Height);
    stream.writeByte(page.Position);
    // The script comes last; the reader takes it only from records that start with -1.
    stream.writeStringList(page.Script);
}

} // namespace

// Reads one page record (after its 255 marker) into a new page at the end of the list.
void TnqPages::LoadFromStream(ByteReader& stream, bool asStored)
{
    const int version = readingVersion();
    // The page is added before its fields are read, so freePageName also sees the new page in the
    // list.
    TnqPage& page = Add();
    const int32_t marker = stream.readI32();
    const bool current = marker == -1;
    // In an older record the first value is the paper code and no marker precedes it.
    const int32_t paperCode = current ? stream.readI32() : marker;
    // Paper, margins, columns and window bounds beyond any sheet or screen are brought
    // to the limit here, so that no page set-up sum over them overflows.
    const int32_t paperWidth = clampGeometry(stream.readI32());
    const int32_t paperHeight = clampGeometry(stream.readI32());
    page.Margins.Left = clampGeometry(stream.readI32());
    page.Margins.Top = clampGeometry(stream.readI32());
    page.Margins.Right = clampGeometry(stream.readI32());
    page.Margins.Bottom = clampGeometry(stream.readI32());
    const uint8_t orientation = stream.readByte();
    // Streams before version 23 hold six bytes here that are skipped and not read into the page.
    if (version < 23)
        stream.skip(6);
    // Before version 24 there is no stored bin, and the default bin -1 is used.
    const int32_t paperBin = version >= 24 ? stream.readI32() : -1;
    page.PrintToPrevPage = stream.readU16();
    page.MarginsUsed = stream.readU16();
    page.Columns = clampColumns(stream.readI32());
    page.ColumnGap = clampGeometry(stream.readI32());
    // The name and dialog fields exist only from version 24. Older pages keep their constructor
    // values and get a free "Page" name.
    if (version >= 24) {
        page.PageKind = stream.readByte();
        page.Name = stream.readString(version);
        const uint8_t border = stream.readByte();
        // Older writers numbered the border styles 0 (dialog) and 1 (sizeable).
        page.BorderStyle = border == 0 ? bsDialog : border == 1 ? bsSizeable : border;
        page.Caption = stream.readString(version);
        page.Color = stream.readI32();
        page.Left = clampGeometry(stream.readI32());
        page.Top = clampGeometry(stream.readI32());
        page.Width = clampGeometry(stream.readI32());
        page.Height = clampGeometry(stream.readI32());
        // Any nonzero byte selects screen centring.
        page.Position = stream.readByte() != 0 ? poScreenCenter : poDesigned;
    } else {
        page.Name = freePageName(*this);
    }
    if (current)
        page.Script = stream.readStringList(version);
    // With asStored the paper fields keep the values as read, whatever the printer supports.
    // PrnInfo then still describes the default paper that Add gave the page.
    if (asStored) {
        page.PaperCode = paperCode;
        page.PaperWidth = paperWidth;
        page.PaperHeight = paperHeight;
        page.PaperBin = paperBin;
        page.Orientation = orientation;
    } else {
        // Otherwise the printer model settles the paper, and the page may end up with a different
        // code, bin or orientation than the stream held.
        page.ChangePaper(paperCode, paperWidth, paperHeight, paperBin, orientation);
    }
}

void TnqPages::SaveToStream(ByteWriter& stream)
{
    for (const auto& page : pages_) {
        // Each record is preceded by a 255 byte, which the reader consumes before calling
        // LoadFromStream.
        stream.writeByte(255);
        writePageRecord(*page, stream);
    }
}

} // namespace nq
