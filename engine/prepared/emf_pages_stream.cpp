// The prepared-report file. Three generations are read: the current one (a version
// byte, then the compression flag), an older one without the version byte (no paper
// bins or margins), and the oldest, which kept every page as a metafile.

#include "engine/core/binary_stream.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/picture_view.h"
#include "engine/model/template_stream.h"
#include "engine/prepared/compressor.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/metafile_image.h"
#include "engine/prepared/page_objects.h"
#include "engine/prepared/prepared_report.h"
#include "engine/printer/printer_model.h"

#include <climits>
#include <cstdio>
#include <string>
#include <sys/stat.h>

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
void checkEndOffset(size_t position, size_t size, int64_t end)
{
    if (end < int64_t(position) || uint64_t(end) > size)
        throw StreamError("Stream read error");
}

// A page record's fields before its object records: the end offset, the paper, and
// with a version byte the bin and margins.
constexpr size_t kPageFieldsSize = 36;
constexpr size_t kOldPageFieldsSize = 16;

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

// Where a prepared report is read from: the whole file in memory, or the file itself,
// read as far as each page needs.
class PreparedInput {
public:
    virtual ~PreparedInput() = default;
    virtual size_t position() const = 0;
    virtual size_t size() const = 0;
    virtual void seek(size_t position) = 0;
    // The next `count` bytes, valid until the next read; StreamError when fewer remain.
    virtual std::string_view read(size_t count) = 0;
    // The same as a string of their own.
    virtual std::string readOwned(size_t count) = 0;
    // Every byte from the start: the oldest generation is read whole.
    virtual std::string_view whole() = 0;
};

namespace {

class MemoryInput : public PreparedInput {
public:
    explicit MemoryInput(ByteReader& stream) : stream_(stream) {}

    size_t position() const override { return stream_.position(); }
    size_t size() const override { return stream_.size(); }
    void seek(size_t position) override { stream_.seek(position); }
    std::string_view read(size_t count) override { return stream_.viewBytes(count); }
    std::string readOwned(size_t count) override { return std::string(stream_.viewBytes(count)); }
    std::string_view whole() override { return stream_.data(); }

private:
    ByteReader& stream_;
};

// A regular file of a known size: a read that the size does not allow is damage
// (StreamError), one the system fails is a read error naming the file.
class FileInput : public PreparedInput {
public:
    FileInput(std::FILE* file, size_t size, const std::string& fileName)
        : file_(file), size_(size), fileName_(fileName)
    {
    }

    size_t position() const override { return position_; }
    size_t size() const override { return size_; }
    void seek(size_t position) override
    {
        if (position > size_)
            throw StreamError("Stream read error");
        if (fseeko(file_, off_t(position), SEEK_SET) != 0)
            failed();
        position_ = position;
    }
    std::string_view read(size_t count) override
    {
        buffer_.resize(count);
        fill(buffer_.data(), count);
        return buffer_;
    }
    std::string readOwned(size_t count) override
    {
        need(count);
        std::string bytes(count, '\0');
        fill(bytes.data(), count);
        return bytes;
    }
    std::string_view whole() override
    {
        seek(0);
        whole_ = readOwned(size_);
        return whole_;
    }

private:
    void need(size_t count) const
    {
        if (count > size_ - position_)
            throw StreamError("Stream read error");
    }
    void fill(char* into, size_t count)
    {
        need(count);
        if (count > 0 && std::fread(into, 1, count, file_) != count)
            failed();
        position_ += count;
    }
    [[noreturn]] void failed() const
    {
        throw Error(text(TextId::CannotReadFile) + " \"" + fileName_ + "\"");
    }

    std::FILE* file_;
    size_t size_;
    const std::string& fileName_;
    size_t position_ = 0;
    std::string buffer_;
    std::string whole_;
};

uint8_t readByte(PreparedInput& input)
{
    return uint8_t(input.read(1)[0]);
}

} // namespace

void TnqEMFPages::SaveToStream(ByteWriter& stream) const
{
    SaveTo([&](std::string_view bytes) { stream.writeBytes(bytes); });
}

void TnqEMFPages::SaveTo(const std::function<void(std::string_view)>& write) const
{
    TnqCompressor& packer = compressor();
    ByteWriter header;
    header.writeByte(kFileVersion);
    header.writeByte(packer.Enabled ? 1 : 0);
    header.writeString(selectedPrinterName());
    header.writeI32(Count());
    write(header.data());
    size_t position = header.position();
    for (const auto& page : pages_) {
        std::string packed;
        std::string_view data = page->ObjectStream.data();
        if (packer.Enabled) {
            packer.Compress(data, packed);
            data = packed;
        }
        // The end offset is known before the page is written: no going back to it.
        const size_t end = position + kPageFieldsSize + data.size();
        if (end > size_t(INT32_MAX))
            throw StreamError("A prepared report cannot exceed 2 GB");
        ByteWriter fields;
        fields.writeI32(int32_t(end));
        fields.writeU16(page->PaperCode);
        fields.writeI32(page->PaperWidth);
        fields.writeI32(page->PaperHeight);
        fields.writeByte(page->Orientation);
        fields.writeI32(page->PaperBin);
        fields.writeByte(page->MarginsUsed);
        fields.writeI32(page->Margins.Left);
        fields.writeI32(page->Margins.Top);
        fields.writeI32(page->Margins.Right);
        fields.writeI32(page->Margins.Bottom);
        write(fields.data());
        write(data);
        position = end;
    }
}

void TnqEMFPages::LoadFromStream(ByteReader& stream)
{
    MemoryInput input(stream);
    load(input);
}

void TnqEMFPages::LoadFromFile(std::FILE* file, const std::string& fileName)
{
    struct stat status {};
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode)) {
        FileInput input(file, size_t(status.st_size), fileName);
        load(input);
        return;
    }
    // Not a regular file (a pipe): its size is unknown before it is read to the end.
    std::string bytes;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    if (std::ferror(file))
        throw Error(text(TextId::CannotReadFile) + " \"" + fileName + "\"");
    ByteReader stream(bytes);
    LoadFromStream(stream);
}

void TnqEMFPages::load(PreparedInput& input)
{
    Clear();
    int version = 0;
    uint8_t compression = 0;
    try {
        const uint8_t first = readByte(input);
        if (first >= kOldestFileVersion && first <= kNewestFileVersion)
            version = first;
        else
            input.seek(0);
        compression = readByte(input);
    } catch (const StreamError& e) {
        throw StreamError(damagedMessage(e.what(), -1, 0));
    }
    if (isCompressionFlag(compression)) {
        loadPages(input, version, compression);
    } else {
        ByteReader stream(input.whole());
        loadMetafilePages(stream);
    }
}

void TnqEMFPages::loadPages(PreparedInput& input, int version, uint8_t compression)
{
    int32_t count = 0;
    try {
        const uint16_t length = ByteReader(input.read(2)).readU16();
        ByteReader name(input.read(size_t(length) + 1)); // the name and its zero byte
        const std::string printer = name.readBytes(length);
        if (Owner)
            SelectStoredPrinter(*Owner, printer);
        count = ByteReader(input.read(4)).readI32();
    } catch (const StreamError& e) {
        throw StreamError(damagedMessage(e.what(), -1, 0));
    }
    const size_t fieldsSize = version != 0 ? kPageFieldsSize : kOldPageFieldsSize;
    for (int32_t i = 0; i < count; ++i) {
        try {
            ByteReader fields(input.read(fieldsSize));
            const int32_t end = fields.readI32();
            auto page = readPaperFields(fields);
            page->PaperBin = version != 0 ? fields.readI32() : -1;
            page->MarginsUsed = fields.readByte();
            if (version != 0) {
                page->Margins.Left = clampGeometry(fields.readI32());
                page->Margins.Top = clampGeometry(fields.readI32());
                page->Margins.Right = clampGeometry(fields.readI32());
                page->Margins.Bottom = clampGeometry(fields.readI32());
            }
            checkEndOffset(input.position(), input.size(), end);
            const size_t length = size_t(end) - input.position();
            if (compression != 0) {
                std::string unpacked;
                compressor().Decompress(input.read(length), unpacked);
                page->ObjectStream = ByteWriter(std::move(unpacked));
            } else {
                page->ObjectStream = ByteWriter(input.readOwned(length));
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

            checkEndOffset(stream.position(), stream.size(), end);
            stream.seek(size_t(end));
            pages_.push_back(std::move(page));
        } catch (const StreamError& e) {
            throw StreamError(damagedMessage(e.what(), i, count));
        }
    }
}

} // namespace nq
