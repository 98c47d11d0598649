/*
 * Tests how a prepared report's pages are saved to bytes and loaded back. The current header holds
 * a version byte, a compression flag, the printer name with a 16-bit length before it and a zero
 * after it, and a page count. Each page record follows, opening with the absolute offset where it
 * ends. Helpers write the older version-less and metafile layouts, and minimal metafiles, so each
 * generation's reading can be checked. The tests cover clamping of extreme geometry, end offsets
 * that are cut short or point back, the installed compressor, loading and saving real files with
 * printer selection, and that loading from a file matches loading the same bytes from memory.
 */
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/picture_view.h"
#include "engine/model/template_stream.h"
#include "engine/prepared/compressor.h"
#include "platform/fixed_width_canvas.h"
#include "platform/memory_printer.h"
#include "prepared_fixture.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using namespace nq;
using namespace preparedtest;

namespace {

// Most tests save, load and compare the three-page store that fillStore builds on the shared
// prepared-page fixture.
class PreparedFile : public PreparedTest {
protected:
    // Three pages of different paper, margins and content.
    void fillStore(TnqEMFPages& pages)
    {
        // The four margins all differ, so a swapped margin field would show when the page is
        // loaded back.
        auto a4 = sourcePage(9, 0, 0, poPortrait, true, {18, 20, 22, 24});
        TnqPreparedPage& first = pages.Add(*a4);
        // Bin 7 is not the default, so the round-trip test can see the bin field being written and
        // read back.
        first.PaperBin = 7;
        addText(first, "Memo1", {"\xD2\xBB\xB6\xFE", ""}, 30, 40);
        addMarker(first, "Marker1", 1, 2, 3, 4);

        auto a3 = sourcePage(8, 0, 0, poLandscape, true);
        pages.Add(*a3); // no objects: the version byte alone

        // Paper code 256 with an explicit size of 1000 x 1500 and the margins flag off; the
        // round-trip test checks that code 256 and MarginsUsed 0 come back.
        auto custom = sourcePage(256, 1000, 1500, poPortrait, false, {5, 6, 7, 8});
        TnqPreparedPage& third = pages.Add(*custom);
        TnqPictureView picture;
        // The bytes contain zeros, so the length of 11 is passed explicitly; without it the string
        // would end after "BM".
        picture.Picture = {GraphicKind::Bitmap, std::string("BM\0\0 pixels", 11)};
        writePrintingRecord(picture, third.ObjectStream);
    }
};

// Little-endian reads at an offset of a saved file.
int32_t i32At(const std::string& bytes, size_t offset)
{
    // Each call uses a fresh reader, so no read depends on the position left by an earlier one.
    ByteReader r(bytes);
    r.seek(offset);
    return r.readI32();
}

uint16_t u16At(const std::string& bytes, size_t offset)
{
    ByteReader r(bytes);
    r.seek(offset);
    return r.readU16();
}

// The printer name a fresh report saves, taken from the string table. Tests compute header offsets
// from its byte length, so they never depend on what it says.
std::string gbkVirtualPrinter()
{
    return text(TextId::VirtualPrinter);
}

// A version-less or metafile-generation page header: end offset, paper, orientation,
// margins flag, written before its data and patched afterwards.
struct OldPage {
    // The paper code, written as 16 bits right after the end offset.
    uint16_t code;
    int32_t width;
    int32_t height;
    uint8_t orientation;
    uint8_t marginsUsed;
    // The bytes the loader should find after the header: an object stream in version-less files, a
    // metafile in the metafile generation.
    std::string data;
};

// Writes the page count, then each page with a zero end offset as a placeholder. Once the page's
// data is written, that placeholder is patched to the absolute position after it. The header
// before the data is 4+2+4+4+1+1 = 16 bytes.
void writeOldPages(ByteWriter& w, const std::vector<OldPage>& pages)
{
    w.writeI32(int32_t(pages.size()));
    for (const OldPage& page : pages) {
        const size_t start = w.position();
        w.writeI32(0);
        w.writeU16(page.code);
        w.writeI32(page.width);
        w.writeI32(page.height);
        w.writeByte(page.orientation);
        w.writeByte(page.marginsUsed);
        w.writeBytes(page.data);
        // The offset counts from the start of the writer, so everything before the pages counts
        // too; in a metafile-generation file the first end offset includes the 12-byte printer
        // name.
        w.patchI32(start, int32_t(w.position()));
    }
}

// Builds a 100-byte enhanced metafile that the loader accepts here: an 88-byte header record,
// padded with zeros after its fields, then a 12-byte end record.
std::string enhancedMetafile()
{
    ByteWriter w;
    w.writeU32(1);  // header record
    w.writeU32(88); // its size
    for (int i = 0; i < 8; ++i)
        w.writeI32(i); // bounds and frame
    w.writeU32(0x464D4520);
    w.writeU32(0x10000);
    // 88 for the header record plus 12 for the end record gives 100, the number of bytes actually
    // written.
    w.writeU32(100); // whole length
    while (w.position() < 88)
        w.writeByte(0);
    w.writeU32(14); // an end-of-file record
    w.writeU32(12);
    w.writeU32(0);
    return w.take();
}

// Builds a placeable Windows metafile: a 4-byte key, then 0x11 fill up to byte 22, then a 9-word
// metafile header and a 3-word end record, 12 words after the placeable part.
std::string placeableWindowsMetafile()
{
    ByteWriter w;
    w.writeU32(0x9AC6CDD7);
    while (w.position() < 22)
        w.writeByte(0x11);
    w.writeU16(1); // in memory
    w.writeU16(9); // header words
    w.writeU16(0x300);
    w.writeU32(12); // length in words: the header and one 3-word record
    w.writeU16(0);
    // The largest record in words, which is the end record's 3.
    w.writeU32(3);
    w.writeU16(0);
    w.writeU32(3); // end record
    w.writeU16(0);
    return w.take();
}

// Both directions reverse the bytes, so packed data keep the plain data's length but differ
// visibly, and a round trip gives the original back.
class ReversingCompressor : public TnqCompressor {
public:
    // Enabled makes a save pass page data through Compress and set the file's compression flag, as
    // the compressor test checks.
    ReversingCompressor() { Enabled = true; }
    void Compress(std::string_view source, std::string& destination) override
    {
        destination.append(source.rbegin(), source.rend());
    }
    void Decompress(std::string_view source, std::string& destination) override
    {
        destination.append(source.rbegin(), source.rend());
    }
};

} // namespace

TEST_F(PreparedFile, SavedPagesFollowTheRecordLayoutAndRoundTripByteForByte)
{
    fillStore(store());
    const std::string bytes = save(store());

    ASSERT_GT(bytes.size(), 9u);
    // Byte 0 is the format version, 24. Byte 1 is the compression flag, which stays 0 while no
    // enabled compressor is installed.
    EXPECT_EQ(uint8_t(bytes[0]), 24);
    EXPECT_EQ(uint8_t(bytes[1]), 0);
    const std::string printer = gbkVirtualPrinter();
    // The printer name's 16-bit length and its trailing zero put the page count at 5 + length and
    // the first page record at 9 + length.
    ASSERT_EQ(u16At(bytes, 2), printer.size());
    EXPECT_EQ(bytes.substr(4, printer.size()), printer);
    EXPECT_EQ(bytes[4 + printer.size()], '\0');
    EXPECT_EQ(i32At(bytes, 5 + printer.size()), 3);

    // Record layout: end offset at +0, paper code +4, width +6, height +10, orientation +14, bin
    // +15, margins flag +19, margins left, top, right and bottom from +20 in steps of 4, and the
    // object stream from +36 up to the end offset.
    size_t p = 9 + printer.size();
    for (int i = 0; i < store().Count(); ++i) {
        SCOPED_TRACE(i);
        const TnqPreparedPage& page = store()[i];
        const int32_t end = i32At(bytes, p);
        EXPECT_EQ(u16At(bytes, p + 4), page.PaperCode);
        EXPECT_EQ(i32At(bytes, p + 6), page.PaperWidth);
        EXPECT_EQ(i32At(bytes, p + 10), page.PaperHeight);
        EXPECT_EQ(uint8_t(bytes[p + 14]), page.Orientation);
        EXPECT_EQ(i32At(bytes, p + 15), page.PaperBin);
        EXPECT_EQ(uint8_t(bytes[p + 19]), page.MarginsUsed);
        EXPECT_EQ(i32At(bytes, p + 20), page.Margins.Left);
        EXPECT_EQ(i32At(bytes, p + 32), page.Margins.Bottom);
        EXPECT_EQ(bytes.substr(p + 36, end - (p + 36)), page.ObjectStream.data());
        p = size_t(end); // the next record starts where this one ends
    }
    // The last page's end offset equals the file size, so nothing follows the records.
    EXPECT_EQ(p, bytes.size());

    // Loading into a second report shows that the printer name and every page field come from the
    // bytes and not from state shared with the first report.
    TnqReport other;
    TnqEMFPages& copy = preparedPages(other);
    load(copy, bytes);
    ASSERT_EQ(copy.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TnqPreparedPage& a = store()[i];
        const TnqPreparedPage& b = copy[i];
        EXPECT_EQ(b.PaperCode, a.PaperCode);
        EXPECT_EQ(b.PaperWidth, a.PaperWidth);
        EXPECT_EQ(b.PaperHeight, a.PaperHeight);
        EXPECT_EQ(b.Orientation, a.Orientation);
        EXPECT_EQ(b.PaperBin, a.PaperBin);
        EXPECT_EQ(b.MarginsUsed, a.MarginsUsed);
        EXPECT_EQ(b.Margins, a.Margins);
        // The record holds no sheet size, so these values are worked out again on load from the
        // stored fields.
        EXPECT_EQ(b.Metrics.SheetWidth, a.Metrics.SheetWidth);
        EXPECT_EQ(b.Metrics.SheetHeight, a.Metrics.SheetHeight);
        EXPECT_EQ(b.ObjectStream.data(), a.ObjectStream.data());
    }
    EXPECT_EQ(copy[0].PaperBin, 7);
    EXPECT_EQ(copy[2].PaperCode, 256);
    EXPECT_EQ(copy[2].MarginsUsed, 0);
    EXPECT_EQ(other.PrinterName, printer);
    // Saving the loaded copy gives the same bytes, so a round trip loses and reorders nothing.
    EXPECT_EQ(save(copy), bytes);
}

// A prepared page whose paper, margins and objects no sheet holds (a damaged or hostile
// file): the reader brings them to the limits, and the page draws on the printer, every
// object with its text and frame, without any sum of the page's mapping or of the text
// layout overflowing.
TEST_F(PreparedFile, GeometryBeyondAnySheetReadsWithinTheLimitsAndDraws)
{
    // Both int32 extremes, so negative and positive overflow are each exercised.
    for (const int32_t v : {INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(v);
        // The log is cleared on each pass, so the single-entry check at the end counts only this
        // pass's drawing.
        markerLog().clear();
        TnqReport source;
        TnqEMFPages& pages = preparedPages(source);
        auto a4 = sourcePage(9, 0, 0, poPortrait, true, {18, 20, 22, 24});
        TnqPreparedPage& page = pages.Add(*a4);
        addMarker(page, "Marker", v, v, v, v);
        TnqMemoView memo;
        memo.Name = "Memo";
        memo.Left = memo.Top = memo.Width = memo.Height = v;
        memo.GapX = memo.GapY = v;
        memo.LineSpacing = memo.CharSpacing = v;
        memo.Font = {"\xCB\xCE\xCC\xE5", v, 0, 0, 134};
        memo.FrameTyp = nqftLeft | nqftTop | nqftRight | nqftBottom;
        memo.Alignment = nqtaCenter | nqtaMiddle;
        memo.Memo = StringList(3000, "one two three"); // a step a limit high, 3000 times
        writePrintingRecord(memo, page.ObjectStream);
        // The page is made from an A4 source, so the extreme paper and margins reach it only
        // through the saved bytes patched below.
        std::string bytes = save(pages);
        // The page record's paper and margins (see the record layout above).
        ByteWriter patch;
        patch.writeI32(v);
        // Offsets within the first page record: width +6, height +10, and the margins at +20, +24,
        // +28 and +32.
        const size_t p = 9 + gbkVirtualPrinter().size();
        for (size_t field : {p + 6, p + 10, p + 20, p + 24, p + 28, p + 32})
            bytes.replace(field, 4, patch.data());

        TnqReport other;
        TnqEMFPages& copy = preparedPages(other);
        load(copy, bytes);
        ASSERT_EQ(copy.Count(), 1);
        // A clamped value keeps its sign: INT32_MIN reads as -kGeometryLimit and INT32_MAX as
        // kGeometryLimit.
        const int32_t g = v < 0 ? -kGeometryLimit : kGeometryLimit;
        EXPECT_EQ(copy[0].PaperWidth, g);
        EXPECT_EQ(copy[0].PaperHeight, g);
        EXPECT_EQ(copy[0].Margins, (TnqRect{g, g, g, g}));

        platform::FixedWidthCanvas canvas(10, {3000, 3000});
        copy.PrinterCanvas = &canvas;
        // The page is marked visible for Draw, and the checks below rely on Draw having filled
        // Unpacked.
        copy[0].Visible = true;
        copy.Draw(0, canvas, {0, 0, 3000, 3000});
        ASSERT_NE(copy[0].Unpacked, nullptr);
        // The marker was written first and the memo second, so the memo is read back at index 1.
        ASSERT_EQ(copy[0].Unpacked->Objects.size(), 2u);
        for (const auto& object : copy[0].Unpacked->Objects) {
            SCOPED_TRACE(object->Name);
            EXPECT_EQ((TnqRect{object->Left, object->Top, object->Width, object->Height}),
                      (TnqRect{g, g, g, g}));
        }
        const auto& readMemo = dynamic_cast<const TnqMemoView&>(*copy[0].Unpacked->Objects[1]);
        EXPECT_EQ(readMemo.LineSpacing, g);
        // The font size is clamped to its own limit, not to the geometry limit.
        EXPECT_EQ(readMemo.Font.Size, v < 0 ? -kFontSizeLimit : kFontSizeLimit);
        // Even at these coordinates the marker is drawn exactly once.
        ASSERT_EQ(markerLog().size(), 1u);
        EXPECT_EQ(markerLog().front().name, "Marker");
    }
}

TEST_F(PreparedFile, AnEmptyStoreSavesTheHeaderAlone)
{
    const std::string bytes = save(store());
    // The header alone is 9 bytes plus the printer name, ending in a page count of 0.
    EXPECT_EQ(bytes.size(), 9 + gbkVirtualPrinter().size());
    EXPECT_EQ(i32At(bytes, bytes.size() - 4), 0);

    fillStore(store());
    load(store(), bytes); // replaces what was there
    EXPECT_EQ(store().Count(), 0);

    std::string negative = bytes;
    // A negative count gives no pages rather than an error, and the load still empties the store
    // that was filled just before.
    negative.replace(negative.size() - 4, 4, std::string("\xFB\xFF\xFF\xFF", 4)); // -5
    fillStore(store());
    load(store(), negative);
    EXPECT_EQ(store().Count(), 0);
}

TEST_F(PreparedFile, FilesWithoutVersionByteHaveNoBinsOrMargins)
{
    // A stream holding only the version byte, as the empty a3 page writes it; the first page adds
    // 0x04 after it.
    const std::string objects = std::string("\x18", 1);
    struct Case {
        uint8_t flag;
        bool dataKept; // a compressed page goes through the engine's own (empty) decompressor
    } cases[] = {{0, true}, {1, false}, {255, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flag));
        ByteWriter w;
        w.writeByte(c.flag);
        // In this layout the flag byte comes first and writeString writes the printer name, unlike
        // the metafile generation's zero-terminated name.
        w.writeString("Memory");
        writeOldPages(w,
                      {{9, 2100, 2970, 0, 1, objects + "\x04"}, {11, 1480, 2100, 1, 0, objects}});
        load(store(), w.data());

        ASSERT_EQ(store().Count(), 2);
        EXPECT_EQ(report.PrinterName, "Memory");
        // Old page headers carry no bin or margins, so the bin reads as -1 and the margins as
        // zero, while the margins flag still comes from the page.
        EXPECT_EQ(store()[0].PaperBin, -1);
        EXPECT_EQ(store()[0].Margins, TnqRect{});
        EXPECT_EQ(store()[0].MarginsUsed, 1);
        EXPECT_EQ(store()[1].PaperCode, 11);
        EXPECT_EQ(store()[1].Orientation, 1);
        EXPECT_EQ(store()[1].MarginsUsed, 0);
        EXPECT_EQ(store()[1].PaperBin, -1);
        EXPECT_EQ(store()[0].ObjectStream.data(), c.dataKept ? objects + "\x04" : "");
        // Orientation 1 makes the sheet wider than tall, even though this paper's width of 1480 is
        // less than its height of 2100.
        EXPECT_GT(store()[1].Metrics.SheetWidth, store()[1].Metrics.SheetHeight);
    }
    // After the last case (flag 255) the first page's stream is empty, and unpacking it gives no
    // objects rather than an error.
    store().UnpackPage(0); // an empty page stream holds no objects
    EXPECT_TRUE(store()[0].Unpacked->Objects.empty());
}

TEST_F(PreparedFile, MetafilePagesBecomeOnePictureFillingTheSheet)
{
    const std::string emf = enhancedMetafile();
    const std::string wmf = placeableWindowsMetafile();
    ByteWriter w;
    // This generation starts directly with a zero-terminated printer name and has no version or
    // flag byte.
    w.writeBytes(std::string("Old Printer\0", 12));
    writeOldPages(w, {{9, 2100, 2970, 0, 1, emf}, {256, 1000, 1500, 1, 0, wmf}});
    load(store(), w.data());

    EXPECT_EQ(report.PrinterName, "Old Printer");
    ASSERT_EQ(store().Count(), 2);
    const std::string* metafiles[] = {&emf, &wmf};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        TnqPreparedPage& page = store()[i];
        EXPECT_EQ(page.PaperBin, -1);
        EXPECT_EQ(page.Margins, TnqRect{});
        // The stream made from either metafile kind begins with these same two bytes.
        EXPECT_EQ(page.ObjectStream.data().substr(0, 2), std::string("\x18\x01", 2));
        store().UnpackPage(i);
        ASSERT_EQ(page.Unpacked->Objects.size(), 1u);
        auto* picture = dynamic_cast<TnqPictureView*>(page.Unpacked->Objects[0].get());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Left, 0);
        EXPECT_EQ(picture->Top, 0);
        // The picture covers the whole sheet from 0,0, including the second page's landscape
        // sheet.
        EXPECT_EQ(picture->Width, page.Metrics.SheetWidth);
        EXPECT_EQ(picture->Height, page.Metrics.SheetHeight);
        EXPECT_EQ(picture->Picture.Kind, GraphicKind::Metafile);
        EXPECT_EQ(picture->Picture.Data, *metafiles[i]);
    }
    EXPECT_EQ(store()[1].MarginsUsed, 0);
    EXPECT_EQ(store()[1].Orientation, 1);

    // Once saved, the pages are of the current generation.
    TnqReport other;
    // Reloading the saved file gives back the converted stream, not a metafile page to convert
    // again; the placeable metafile's page is compared.
    load(preparedPages(other), save(store()));
    EXPECT_EQ(preparedPages(other)[1].ObjectStream.data(), store()[1].ObjectStream.data());
}

TEST_F(PreparedFile, ABrokenMetafileStopsTheLoadAfterThePagesBeforeIt)
{
    // Sixty bytes of 'x' match neither metafile kind.
    std::string notAMetafile(60, 'x');
    ByteWriter w;
    w.writeBytes(std::string("P\0", 2));
    writeOldPages(w,
                  {{9, 2100, 2970, 0, 1, enhancedMetafile()}, {9, 2100, 2970, 0, 1, notAMetafile}});
    try {
        load(store(), w.data());
        FAIL() << "loaded";
    } catch (const StreamError& e) {
        // Pages in the message are counted from one, with the total after them.
        EXPECT_NE(std::string(e.what()).find("page 2 of 2"), std::string::npos) << e.what();
    }
    // The first page, converted before the damage was found, stays in the store.
    EXPECT_EQ(store().Count(), 1);
}

TEST_F(PreparedFile, ATruncatedFileKeepsEveryPageReadWhole)
{
    fillStore(store());
    const std::string bytes = save(store());
    std::vector<size_t> ends;
    // Follows the records by their end offsets to list where each whole page ends.
    for (size_t p = 9 + gbkVirtualPrinter().size(); p < bytes.size(); p = size_t(i32At(bytes, p)))
        ends.push_back(size_t(i32At(bytes, p)));
    ASSERT_EQ(ends.size(), 3u);

    TnqReport other;
    TnqEMFPages& copy = preparedPages(other);
    // Every prefix shorter than the file, starting with the empty one, must fail to load.
    for (size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        // The store is refilled before each load, so the count check shows that a failed load
        // still replaces the earlier pages.
        fillStore(copy);
        EXPECT_THROW(load(copy, std::string_view(bytes).substr(0, length)), StreamError);
        // A page is whole when its end offset lies within the prefix; a prefix that reaches the
        // first page's end but not the second's keeps exactly one page.
        const int whole =
            int(std::count_if(ends.begin(), ends.end(), [&](size_t end) { return end <= length; }));
        ASSERT_EQ(copy.Count(), whole);
        for (int i = 0; i < whole; ++i)
            EXPECT_EQ(copy[i].ObjectStream.data(), store()[i].ObjectStream.data());
    }
}

TEST_F(PreparedFile, EndOffsetsThatLeadBackOrOutAreDamage)
{
    fillStore(store());
    const std::string bytes = save(store());
    // The first page's end offset is where the second record starts, and each case overwrites that
    // second record's own end offset.
    const size_t second = size_t(i32At(bytes, 9 + gbkVirtualPrinter().size()));
    struct Case {
        const char* what;
        int32_t end;
    } cases[] = {
        {"into its own fields", int32_t(second + 10)},
        {"back to its start", int32_t(second)},
        {"negative", -1},
        {"past the end of the file", int32_t(bytes.size() + 1)},
    };
    // Each case ends page 2 inside its 36-byte header, on its own start, below zero or beyond the
    // file, and each must fail with one page kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = bytes;
        ByteWriter end;
        end.writeI32(c.end);
        damaged.replace(second, 4, end.data());
        try {
            load(store(), damaged);
            FAIL() << "loaded";
        } catch (const StreamError& e) {
            // Besides the failing page and the total, the message gives how many pages were read
            // before the failure.
            EXPECT_NE(std::string(e.what()).find("page 2 of 3; 1 pages read"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(store().Count(), 1);
    }
}

TEST_F(PreparedFile, PageDataGoThroughTheInstalledCompressor)
{
    fillStore(store());
    const std::string plain = save(store());
    ReversingCompressor reversing;
    // installCompressor returns the compressor it replaces, and that one is put back below.
    TnqCompressor* previous = installCompressor(&reversing);
    const std::string packed = save(store());
    // A save through an enabled compressor sets byte 1, the compression flag.
    EXPECT_EQ(uint8_t(packed[1]), 1);
    // Reversing keeps every length, so the end offsets and the file size stay the same.
    EXPECT_EQ(packed.size(), plain.size());
    const size_t first = 9 + gbkVirtualPrinter().size();
    const size_t end = size_t(i32At(packed, first));
    const std::string& data = store()[0].ObjectStream.data();
    // The first page's data after its 36-byte header is its object stream reversed.
    EXPECT_EQ(packed.substr(first + 36, end - first - 36), std::string(data.rbegin(), data.rend()));

    TnqReport other;
    load(preparedPages(other), packed);
    ASSERT_EQ(preparedPages(other).Count(), 3);
    EXPECT_EQ(preparedPages(other)[0].ObjectStream.data(), data);

    installCompressor(previous);
    // With the engine's own compressor, which is disabled, the flagged file still loads all three
    // pages, but every page stream comes back empty.
    EXPECT_FALSE(compressor().Enabled);
    load(preparedPages(other), packed); // the engine's own compressor gives nothing back
    ASSERT_EQ(preparedPages(other).Count(), 3);
    EXPECT_EQ(preparedPages(other)[0].ObjectStream.data(), "");
}

TEST_F(PreparedFile, LoadAndSaveFilesSelectTheStoredPrinter)
{
    // Both printers have the same papers, and the model selects the second, so its name is the one
    // the file should hold.
    platform::MemoryPrinterSystem printers;
    printers.add("Office").paperList = {{9, "A4"}, {8, "A3"}, {11, "A5"}};
    printers.add("Label").paperList = {{9, "A4"}, {8, "A3"}, {11, "A5"}};
    printers.currentPrinter = 0;
    platform::installServices({&ui, nullptr, &printers});
    stopPrinterModel();
    TnqPrinter& model = printerModel();
    model.SelectPrinter(1);
    fillStore(store());

    // The folder is named after the run's random seed and removed at the end.
    const auto folder =
        std::filesystem::temp_directory_path() /
        ("nq_prepared_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "report.nqp").string();
    SavePrepared(report, path);
    std::ifstream in(path, std::ios::binary);
    const std::string onDisk((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    // SavePrepared writes the same bytes as saving the store in memory.
    EXPECT_EQ(onDisk, save(store()));
    EXPECT_NE(onDisk.find("Label"), std::string::npos);

    // With UseDefaultPrinter 0, loading selects the file's printer (index 1); with -1 the model
    // keeps its current choice, 0.
    struct Case {
        int16_t useDefaultPrinter;
        int selected;
    } cases[] = {{0, 1}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.useDefaultPrinter);
        model.SelectPrinter(0);
        TnqReport other;
        other.UseDefaultPrinter = c.useDefaultPrinter;
        other.Rebuildable = true;
        LoadPrepared(other, path);
        EXPECT_EQ(model.PrinterIndex, c.selected);
        EXPECT_EQ(other.PrinterName, "Label");
        // A loaded prepared file cannot be rebuilt, whichever printer rule is used.
        EXPECT_FALSE(other.Rebuildable);
        EXPECT_EQ(preparedPages(other).Count(), 3);
    }

    TnqReport missing;
    missing.Rebuildable = true;
    EXPECT_THROW(LoadPrepared(missing, (folder / "missing.nqp").string()), Error);
    // A load that cannot open its file leaves Rebuildable unchanged.
    EXPECT_TRUE(missing.Rebuildable);
    // Saving into a folder that does not exist throws.
    EXPECT_THROW(SavePrepared(report, (folder / "no" / "such.nqp").string()), Error);
    std::filesystem::remove_all(folder);
}

namespace {

// What a load gives: the pages it kept, or its damage after them.
struct LoadOutcome {
    std::string error; // empty: loaded
    std::string printer;
    std::vector<std::string> pages; // paper, bin, margins and records of each page

    // A defaulted comparison, so two outcomes are equal only when the error text, the printer and
    // every page's bytes match.
    friend bool operator==(const LoadOutcome&, const LoadOutcome&) = default;
};

// Runs the load and keeps a StreamError's message instead of letting it escape. It then records
// the printer and each page's fields and stream as bytes, so two loads can be compared with one
// equality.
LoadOutcome outcomeOf(TnqReport& report, const std::function<void()>& load)
{
    LoadOutcome outcome;
    try {
        load();
    } catch (const StreamError& e) {
        outcome.error = e.what();
    }
    outcome.printer = report.PrinterName;
    TnqEMFPages& pages = preparedPages(report);
    for (int i = 0; i < pages.Count(); ++i) {
        const TnqPreparedPage& p = pages[i];
        ByteWriter w;
        // Sheet width is included as a derived value, so any difference in how the two loads work
        // out the sheet would show.
        for (int32_t v : {int32_t(p.PaperCode), p.PaperWidth, p.PaperHeight, int32_t(p.Orientation),
                          p.PaperBin, int32_t(p.MarginsUsed), p.Margins.Left, p.Margins.Top,
                          p.Margins.Right, p.Margins.Bottom, p.Metrics.SheetWidth})
            w.writeI32(v);
        w.writeBytes(p.ObjectStream.data());
        outcome.pages.push_back(w.take());
    }
    return outcome;
}

} // namespace

TEST_F(PreparedFile, AFileReadPageByPageGivesWhatItsBytesGiveReadWhole)
{
    fillStore(store());
    const std::string current = save(store());
    ByteWriter versionless;
    versionless.writeByte(0);
    versionless.writeString("Memory");
    writeOldPages(versionless, {{9, 2100, 2970, 0, 1, std::string("\x18\x04", 2)}});
    ByteWriter metafiles;
    metafiles.writeBytes(std::string("Old Printer\0", 12));
    writeOldPages(metafiles, {{9, 2100, 2970, 0, 1, enhancedMetafile()}});

    std::vector<std::pair<std::string, std::string>> files = {{"current", current},
                                                              {"version-less", versionless.data()},
                                                              {"metafiles", metafiles.data()}};
    // Cut short anywhere: inside the header, a page's fields or its records.
    for (size_t length = 0; length < current.size(); ++length)
        files.emplace_back("cut at " + std::to_string(length), current.substr(0, length));
    // Sets the first page's end offset to 1, which points back before its own record.
    std::string backwards = current;
    backwards.replace(size_t(i32At(current, 9 + gbkVirtualPrinter().size())), 4,
                      std::string("\x01\0\0\0", 4));
    files.emplace_back("an end offset leading back", backwards);

    const auto folder =
        std::filesystem::temp_directory_path() /
        ("nq_streamed_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "report.nqp").string();
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        // Each file is written afresh, truncating the previous case's bytes.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        TnqReport whole;
        // The expected outcome comes from loading the same bytes from memory, and the file load
        // must match it in error text, printer and pages.
        const LoadOutcome expected = outcomeOf(whole, [&] { load(preparedPages(whole), bytes); });
        TnqReport streamed;
        const LoadOutcome got = outcomeOf(streamed, [&] { LoadPrepared(streamed, path); });
        EXPECT_EQ(got, expected);
        // Whole files load; every damaged one fails.
        const bool damaged = what.starts_with("cut") || what.starts_with("an end");
        EXPECT_EQ(got.error.empty(), !damaged) << got.error;
        if (what == "current")
            EXPECT_EQ(got.pages.size(), 3u);
    }
    std::filesystem::remove_all(folder);
}
