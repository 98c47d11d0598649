/*
 * Reads and writes report templates and their file and form wrappers. `TemplateReader::read`
 * points the engine state at the report, reads the version byte and header, then reads sections
 * that each start with a marker byte: pages, the dictionary, or an object record holding its type,
 * page index, optional end position and data. `writeTemplate` writes the same layout: version,
 * header, pages, one record per object, then the dictionary. `TnqReport` load and save go through
 * these functions, and the engine state must point at the report while objects load or save.
 */
#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/dictionary_stream.h"
#include "engine/model/object_factory.h"
#include "engine/model/report.h"
#include "engine/model/template_stream.h"
#include "engine/printer/printer_model.h"
#include "platform/services.h"
#include "platform/ui.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <sys/stat.h>

namespace nq {
namespace {

// The markers lie above the object type codes, so `readSections` can tell sections and objects
// apart by their first byte.
constexpr uint8_t kPageMarker = 255;
constexpr uint8_t kDictionaryMarker = 254;
constexpr uint8_t kExternalDataMarker = 253;
// The virtual printer's name is written as this mark and turned back into the translated name on
// reading, so a saved template does not depend on the language.
const std::string kVirtualPrinterMark = "\x01";

// Lookup controls of two retired database layers; no such control exists any more, so
// their objects are reported under the one name users can look for.
bool isLegacyLookupClass(const std::string& upperName)
{
    return upperName == "TNQBDELOOKUPCONTROL" || upperName == "TNQADOLOOKUPCONTROL";
}

void showError(const std::string& message)
{
    platform::ui().messageBox(message, text(TextId::ErrorCaption), platform::MessageIcon::Error,
                              platform::MessageButtons::Ok);
}

class TemplateReader {
public:
    TemplateReader(TnqReport& report, ByteReader& stream, bool asStored)
        : report_(report), stream_(stream), asStored_(asStored)
    {
    }

    void read()
    {
        EngineState& state = engineState();
        // The report is made active before anything is read, so that objects can reach it while
        // they load. The dictionary is cleared even when the stream is empty.
        state.ActiveReport = &report_;
        report_.Dictionary.Clear();
        if (stream_.atEnd())
            return;
        uint8_t version = stream_.readByte();
        // A first byte below 21 belongs to an old header with no version byte. The stream is
        // rewound so that byte is read again as header data.
        if (version < 21) {
            // Written before streams carried a version.
            version = 21;
            stream_.seek(0);
        }
        // The version is set engine-wide, so every object's `LoadFromStream` and
        // `readingVersion()` see it.
        state.StreamVersion = version;
        state.MissingClasses = false;
        state.MissingClassesText.clear();
        // For a newer version, the error is shown and the pages are left as they were.
        if (version > kTemplateVersion) {
            showError(text(TextId::UnsupportedTemplate));
            return;
        }
        // If any read throws, the error is shown and the report is reset to a single empty page.
        try {
            report_.Clear();
            readHeader();
            readSections();
        } catch (const std::exception&) {
            showError(text(TextId::UnsupportedTemplate));
            report_.Clear();
            report_.Pages.Add();
            return;
        }
        // When classes were missing, `AfterLoad` is skipped for every object.
        if (state.MissingClasses) {
            showError(text(TextId::MissingComponentsHead) + "\r" + state.MissingClassesText +
                      text(TextId::MissingComponentsTail));
            return;
        }
        // `AfterLoad` runs only after every object has been read, so objects can find one another
        // by name.
        for (const auto& page : report_.Pages)
            for (const auto& object : page->Objects)
                object->AfterLoad();
    }

private:
    int version() const { return engineState().StreamVersion; }

    void readHeader()
    {
        report_.UseDefaultPrinter = stream_.readI16();
        report_.TwoPass = stream_.readI16();
        // The string format depends on the stream version.
        std::string printer = stream_.readString(version());
        if (printer == kVirtualPrinterMark)
            printer = text(TextId::VirtualPrinter);
        // The installed printer is switched only for a report that does not use the default
        // printer and is not being loaded as stored. With no matching name the selection stays as
        // it is, but `PrinterName` keeps the stored name.
        if (!report_.UseDefaultPrinter && !asStored_) {
            TnqPrinter& model = printerModel();
            for (size_t i = 0; i < model.PrinterNames.size(); ++i)
                if (model.PrinterNames[i] == printer) {
                    model.SelectPrinter(int(i));
                    break;
                }
        }
        report_.PrinterName = std::move(printer);
    }

    void readSections()
    {
        while (!stream_.atEnd()) {
            const uint8_t marker = stream_.readByte();
            if (marker == kPageMarker) {
                report_.Pages.LoadFromStream(stream_, asStored_);
            } else if (marker == kDictionaryMarker) {
                readDictionary(report_.Dictionary, stream_, report_.owner());
            } else if (marker == kExternalDataMarker) {
                // The bytes after this marker are not read at all.
                return; // data of an external component this system does not have
            } else if (marker > otAddIn) {
                // The exception propagates up to `read`, which resets the report.
                throw StreamError("Unknown section " + std::to_string(marker));
            } else {
                readObject(marker);
            }
        }
    }

    void readObject(uint8_t type)
    {
        // `start` is the position of the type byte, which the caller has already consumed.
        const size_t start = stream_.position() - 1;
        std::string className;
        bool framedText = false;
        // For an add-in, the class name follows the type byte. A framed memo is loaded as a plain
        // memo, and its 8 trailing bytes are skipped after loading.
        if (type == otAddIn) {
            className = stream_.readString(version());
            const std::string upper = upperCase(className);
            if (isLegacyLookupClass(upper)) {
                className = "TnqDBLookupControl";
            } else if (upper == "TNQFRAMEDMEMOVIEW") {
                type = otMemo;
                framedText = true;
            }
        }
        std::optional<size_t> end;
        TnqView* view = nullptr;
        try {
            const uint8_t pageIndex = stream_.readByte();
            TnqPage& page = report_.Pages[pageIndex];
            // `ActivePage` is pointed at the page for the object's own loading code.
            engineState().ActivePage = &page;
            std::unique_ptr<TnqView> created = CreateObject(type, className);
            if (!created)
                throw StreamError("Unknown object type " + std::to_string(type));
            view = &page.AddObject(std::move(created));
            // From version 24, a 32-bit absolute end position follows the page index.
            if (version() >= 24)
                end = size_t(uint32_t(stream_.readI32()));
            // Before version 23 the stream holds no names, so one is generated from the stem
            // before the object's data is read.
            if (!namesAreStored())
                view->Name = report_.GenerateName(view->NameStem);
            // StoreMode 0 matches how `writeTemplate` saved the record.
            view->StoreMode = 0;
            view->LoadFromStream(stream_);
            renameAgain(view);
            if (framedText)
                stream_.skip(8);
        } catch (const std::exception&) {
            // An object that failed to load stays on its page. If the failure came before the end
            // position was read, that position is still next in the stream and is read here.
            renameAgain(view);
            if (version() < 24)
                return; // no end positions: go on where the record stopped
            if (!end)
                end = size_t(uint32_t(stream_.readI32()));
        }
        // Whether loading succeeded or failed, the stored end position decides where the next
        // record begins.
        if (end) {
            // An end position that does not lie ahead would read the same records forever.
            if (*end <= start)
                throw StreamError("Object record ends before it starts");
            stream_.seek(*end); // skips data a newer writer added
        }
    }

    // Names have been stored since version 23.
    bool namesAreStored() const { return version() >= 23; }

    // Objects that mirror their name elsewhere (dialog controls) learn it this way.
    static void renameAgain(TnqView* view)
    {
        // `view` is null when creation failed.
        if (view)
            view->SetProperty("Name", Variant(view->Name));
    }

    TnqReport& report_;
    ByteReader& stream_;
    bool asStored_;
};

bool fileExists(const std::string& path)
{
    struct stat info;
    // Only regular files count, so a directory path returns false.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::string selectedPrinterName()
{
    const TnqPrinter& model = printerModel();
    // An index outside the name list, such as a negative one, is taken as the virtual printer.
    if (model.PrinterIndex < 0 || model.PrinterIndex >= int(model.PrinterNames.size()))
        return text(TextId::VirtualPrinter);
    return model.PrinterNames[model.PrinterIndex];
}

void writeTemplate(TnqReport& report, ByteWriter& stream, const std::string& printerName)
{
    EngineState& state = engineState();
    state.ActiveReport = &report;
    // Templates are always written in the current version. `StreamVersion` is set so that each
    // object's `SaveToStream` writes that layout.
    state.StreamVersion = kTemplateVersion;
    stream.writeByte(kTemplateVersion);
    stream.writeI16(report.UseDefaultPrinter);
    stream.writeI16(report.TwoPass);
    stream.writeString(printerName == text(TextId::VirtualPrinter) ? kVirtualPrinterMark
                                                                   : printerName);
    // Pages go first, so the reader already has the pages that object records refer to by index.
    report.Pages.SaveToStream(stream);
    for (int p = 0; p < report.Pages.Count(); ++p) {
        TnqPage& page = report.Pages[p];
        // The page index is stored in one byte, so only pages 0 to 255 may hold objects. Empty
        // pages beyond that are allowed.
        if (!page.Objects.empty() && p > 255)
            throw Error("A template holds objects on at most 256 pages");
        for (const auto& object : page.Objects) {
            stream.writeByte(object->ObjectType);
            if (object->ObjectType == otAddIn)
                stream.writeString(object->ClassName);
            stream.writeByte(uint8_t(p));
            // Zero is written first and overwritten after the object is saved, using the absolute
            // position where its record ends.
            const size_t endPosition = stream.position();
            stream.writeI32(0);
            const uint8_t storeMode = object->StoreMode;
            // Objects are always saved with StoreMode 0, and their own mode is restored
            // afterwards. If `SaveToStream` throws, the mode is not restored.
            object->StoreMode = 0;
            object->SaveToStream(stream);
            object->StoreMode = storeMode;
            stream.patchI32(endPosition, int32_t(stream.position()));
        }
    }
    // The dictionary comes last, behind its marker.
    stream.writeByte(kDictionaryMarker);
    writeDictionary(report.Dictionary, stream);
}

void loadTemplateAsStored(TnqReport& report, ByteReader& stream)
{
    // Loading as stored leaves the installed printer selection alone and passes `true` to
    // `Pages.LoadFromStream`.
    TemplateReader(report, stream, true).read();
}

void writeReportForm(TnqReport& report, ByteWriter& stream)
{
    // The version is always written, but the template follows only when `StoreInDFM` is set.
    // `readReportForm` relies on the report's `StoreInDFM` at read time matching the writer's.
    stream.writeI32(kTemplateVersion);
    if (!report.StoreInDFM)
        return;
    ByteWriter inner;
    report.SaveToStream(inner);
    stream.writeI32(int32_t(inner.data().size()));
    stream.writeBytes(inner.data());
}

void readReportForm(TnqReport& report, ByteReader& stream)
{
    stream.readI32();
    if (!report.StoreInDFM)
        return;
    // A negative length is rejected. The inner reader works on a view of the next `length` bytes.
    const int32_t length = stream.readI32();
    if (length < 0)
        throw StreamError("Stream read error");
    ByteReader inner(stream.viewBytes(size_t(length)));
    report.LoadFromStream(inner);
}

void TnqReport::LoadFromStream(ByteReader& stream)
{
    // Calling this makes sure the printer model exists before the header tries to select a
    // printer.
    printerModel(); // templates are read only once the printer model is up
    TemplateReader(*this, stream, false).read();
}

void TnqReport::SaveToStream(ByteWriter& stream)
{
    writeTemplate(*this, stream, selectedPrinterName());
}

bool TnqReport::LoadFromFile(const std::string& path)
{
    // A missing file returns false. Other failures throw.
    if (!fileExists(path))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("Cannot open file \"" + path + "\"");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw Error("Cannot read file \"" + path + "\"");
    ByteReader stream(bytes);
    LoadFromStream(stream);
    // `read` reports format errors in a message box instead of throwing, so in those cases
    // `FileName` is still set and true is returned.
    FileName = path;
    return true;
}

void TnqReport::SaveToFile(const std::string& path)
{
    // The whole template is built in memory before the file is opened, so a failure while
    // serialising leaves any existing file untouched.
    ByteWriter stream;
    SaveToStream(stream);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw Error("Cannot create file \"" + path + "\"");
    out.write(stream.data().data(), std::streamsize(stream.data().size()));
    // Closing flushes the buffer, so the check after it also catches write errors that only appear
    // on close.
    out.close();
    if (!out)
        throw Error("Cannot write file \"" + path + "\"");
}

} // namespace nq
