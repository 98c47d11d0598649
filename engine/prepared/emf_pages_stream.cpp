// The prepared-report file. Three generations are read: the current one (a version
// byte, then the compression flag), an older one without the version byte (no paper
// bins or margins), and the oldest, which kept every page as a metafile.

#include "engine/core/binary_stream.h"
#include "engine/core/errors.h"
#include "engine/model/picture_view.h"
#include "engine/model/template_stream.h"
#include "engine/prepared/compressor.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/metafile_image.h"
#include "engine/prepared/page_objects.h"
#include "engine/prepared/prepared_report.h"
#include "engine/printer/printer_model.h"

#include <climits>
#include <string>

namespace nq {
namespace {

constexpr uint8_t kFileVersion = 24;
constexpr uint8_t kOldestFileVersion = 24;
constexpr uint8_t kNewestFileVersion = 31;

bool isCompressionFlag(uint8_t flag)
{
    return flag == 0 || flag == 1 || flag == 255;
}

// The stored end offsets are trusted only as far as they lead forward and stay inside
// the file: an offset behind the page's own fields would read a page twice.
void checkEndOffset(const ByteReader& stream, int64_t end)
{
    if (end < int64_t(stream.position()) || uint64_t(end) > stream.size())
        throw StreamError("Stream read error");
}

// Sets the printer model to the page's paper, as printing it would, and keeps the sheet
// metrics that paper has on the selected printer.
// The paper fields every generation's page record starts with (after its end offset).
std::unique_ptr<TnqPreparedPage> readPaperFields(ByteReader& stream)
{
    auto page = std::make_unique<TnqPreparedPage>();
    page->PaperCode = stream.readU16();
    // A paper beyond any sheet is brought to the limit, so that its metrics cannot overflow.
    page->PaperWidth = clampGeometry(stream.readI32());
    page->PaperHeight = clampGeometry(stream.readI32());
    page->Orientation = stream.readByte();
    return page;
}

void settlePaper(TnqPreparedPage& page)
{
    TnqPrinter& printer = printerModel();
    printer.ApplyPaper(page.PaperCode, page.PaperWidth, page.PaperHeight, page.PaperBin,
                       page.Orientation, false);
    printer.FillMetrics(page.Metrics);
}

std::string damagedMessage(const std::string& reason, int pageIndex, int32_t count)
{
    if (pageIndex < 0)
        return reason + ": the prepared report's header is damaged";
    return reason + ": the prepared report is damaged at page " + std::to_string(pageIndex + 1) +
           " of " + std::to_string(count) + "; " + std::to_string(pageIndex) + " pages read";
}

} // namespace

void TnqEMFPages::SaveToStream(ByteWriter& stream) const
{
    TnqCompressor& packer = compressor();
    stream.writeByte(kFileVersion);
    stream.writeByte(packer.Enabled ? 1 : 0);
    stream.writeString(selectedPrinterName());
    stream.writeI32(Count());
    for (const auto& page : pages_) {
        const size_t start = stream.position();
        stream.writeI32(int32_t(start)); // becomes the end offset below
        stream.writeU16(page->PaperCode);
        stream.writeI32(page->PaperWidth);
        stream.writeI32(page->PaperHeight);
        stream.writeByte(page->Orientation);
        stream.writeI32(page->PaperBin);
        stream.writeByte(page->MarginsUsed);
        stream.writeI32(page->Margins.Left);
        stream.writeI32(page->Margins.Top);
        stream.writeI32(page->Margins.Right);
        stream.writeI32(page->Margins.Bottom);
        if (packer.Enabled) {
            std::string packed;
            packer.Compress(page->ObjectStream.data(), packed);
            stream.writeBytes(packed);
        } else {
            stream.writeBytes(page->ObjectStream.data());
        }
        if (stream.position() > size_t(INT32_MAX))
            throw StreamError("A prepared report cannot exceed 2 GB");
        stream.patchI32(start, int32_t(stream.position()));
    }
}

void TnqEMFPages::LoadFromStream(ByteReader& stream)
{
    Clear();
    int version = 0;
    uint8_t compression = 0;
    try {
        const uint8_t first = stream.readByte();
        if (first >= kOldestFileVersion && first <= kNewestFileVersion)
            version = first;
        else
            stream.seek(0);
        compression = stream.readByte();
    } catch (const StreamError& e) {
        throw StreamError(damagedMessage(e.what(), -1, 0));
    }
    if (isCompressionFlag(compression)) {
        loadPages(stream, version, compression);
    } else {
        stream.seek(0);
        loadMetafilePages(stream);
    }
}

void TnqEMFPages::loadPages(ByteReader& stream, int version, uint8_t compression)
{
    int32_t count = 0;
    try {
        const std::string printer = stream.readString(kFileVersion);
        if (Owner)
            SelectStoredPrinter(*Owner, printer);
        count = stream.readI32();
    } catch (const StreamError& e) {
        throw StreamError(damagedMessage(e.what(), -1, 0));
    }
    for (int32_t i = 0; i < count; ++i) {
        try {
            const int32_t end = stream.readI32();
            auto page = readPaperFields(stream);
            page->PaperBin = version != 0 ? stream.readI32() : -1;
            page->MarginsUsed = stream.readByte();
            if (version != 0) {
                page->Margins.Left = clampGeometry(stream.readI32());
                page->Margins.Top = clampGeometry(stream.readI32());
                page->Margins.Right = clampGeometry(stream.readI32());
                page->Margins.Bottom = clampGeometry(stream.readI32());
            }
            checkEndOffset(stream, end);
            const std::string_view data = stream.viewBytes(size_t(end) - stream.position());
            if (compression != 0) {
                std::string unpacked;
                compressor().Decompress(data, unpacked);
                page->ObjectStream.writeBytes(unpacked);
            } else {
                page->ObjectStream.writeBytes(data);
            }
            settlePaper(*page);
            pages_.push_back(std::move(page));
        } catch (const StreamError& e) {
            throw StreamError(damagedMessage(e.what(), i, count));
        }
    }
}

void TnqEMFPages::loadMetafilePages(ByteReader& stream)
{
    int32_t count = 0;
    try {
        const StringList printer = stream.readStringList(22); // the older list encoding
        if (Owner && !printer.empty())
            SelectStoredPrinter(*Owner, printer.front());
        count = stream.readI32();
    } catch (const StreamError& e) {
        throw StreamError(damagedMessage(e.what(), -1, 0));
    }
    for (int32_t i = 0; i < count; ++i) {
        try {
            const int32_t end = stream.readI32();
            auto page = readPaperFields(stream);
            page->PaperBin = -1;
            page->MarginsUsed = stream.readByte();
            settlePaper(*page);

            // The metafile becomes a picture covering the whole sheet.
            TnqPictureView picture;
            picture.Width = page->Metrics.SheetWidth;
            picture.Height = page->Metrics.SheetHeight;
            picture.Picture = {GraphicKind::Metafile, readMetafile(stream)};
            page->ObjectStream.writeByte(kPageStreamVersion);
            writePrintingRecord(picture, page->ObjectStream);

            checkEndOffset(stream, end);
            stream.seek(size_t(end));
            pages_.push_back(std::move(page));
        } catch (const StreamError& e) {
            throw StreamError(damagedMessage(e.what(), i, count));
        }
    }
}

} // namespace nq
