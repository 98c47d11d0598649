/*
 * Reads and writes the designer's files as whole byte strings: templates through the report's own
 * stream methods, dictionaries as the version byte before the dictionary section, and gallery
 * entries as a header before a template whose version byte is dropped. Reading loads the whole
 * file, then parses it with a ByteReader. Writing builds the bytes in a ByteWriter and hands them
 * to a platform::StagedFile, which commits them after the single write. Parse errors in
 * dictionaries and gallery entries come back as one error naming the path.
 */
#include "designer/designer_files.h"

#include "engine/core/binary_stream.h"
#include "engine/core/errors.h"
#include "engine/core/gbk_text.h"
#include "engine/core/string_table.h"
#include "engine/model/dictionary_stream.h"
#include "engine/model/report.h"
#include "engine/model/template_stream.h"
#include "platform/gbk_codec.h"
#include "platform/staged_file.h"

#include <fstream>
#include <iterator>

namespace nq {
namespace {

// The GBK path is turned into the file system's UTF-8 name only for opening. A file that cannot be
// opened, or a failed read, throws an error naming the GBK path.
std::string readWholeFile(const std::string& path)
{
    std::ifstream in(platform::gbkToUtf8(path), std::ios::binary);
    if (!in)
        throw Error(text(TextId::CannotOpenFile) + " \"" + path + "\"");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw Error(text(TextId::CannotReadFile) + " \"" + path + "\"");
    return bytes;
}

void writeWholeFile(const std::string& path, std::string_view bytes)
{
    platform::StagedFile file(platform::gbkToUtf8(path));
    file.write(bytes);
    file.commit();
}

// Only '/' separates folders. A dot that comes before the last slash belongs to a folder name, so
// "a.b/report" has no extension, while "x/rep.nqf" gives ".NQF".
std::string extensionOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return upperCase(path.substr(dot));
}

} // namespace

// Matching works on the upper-cased extension, so "rep.Nqf" and "REP.NQF" are both templates; no
// extension gives Other.
DesignFileKind designFileKind(const std::string& path)
{
    const std::string ext = extensionOf(path);
    if (ext == ".NQF")
        return DesignFileKind::Template;
    if (ext == ".NQT")
        return DesignFileKind::Gallery;
    if (ext == ".NQD")
        return DesignFileKind::Dictionary;
    return DesignFileKind::Other;
}

// Follows the same dot and slash rule as extensionOf. "a/rep.txt" with ".nqf" gives "a/rep.nqf",
// while "a.b/rep" gets the extension added: "a.b/rep.nqf".
std::string withExtension(const std::string& path, const std::string& extension)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + extension;
    return path.substr(0, dot) + extension;
}

void saveTemplateFile(TnqReport& report, const std::string& path)
{
    ByteWriter stream;
    report.SaveToStream(stream);
    writeWholeFile(path, stream.data());
}

// FileName is set only after LoadFromStream returns, so a load that throws leaves the previous
// name.
void openTemplateFile(TnqReport& report, const std::string& path)
{
    const std::string bytes = readWholeFile(path);
    ByteReader stream(bytes);
    report.LoadFromStream(stream);
    report.FileName = path;
}

void saveDictionaryFile(TnqReport& report, const std::string& path)
{
    ByteWriter stream;
    stream.writeByte(kTemplateVersion);
    writeDictionary(report.Dictionary, stream);
    writeWholeFile(path, stream.data());
}

// The file is parsed into a scratch dictionary first, so a damaged file leaves the report's
// dictionary as it was. Only the three lists named are copied over. A failed open keeps
// readWholeFile's own error; a version or parse error becomes one "no data dictionary" message.
void loadDictionaryFile(TnqReport& report, const std::string& path)
{
    const std::string bytes = readWholeFile(path);
    ByteReader stream(bytes);
    TnqDataDictionary dictionary;
    try {
        if (stream.readByte() != kTemplateVersion)
            throw Error("version");
        readDictionary(dictionary, stream, report.owner());
    } catch (const Error&) {
        throw Error("\"" + path + "\" is no data dictionary");
    }
    report.Dictionary.Variables = dictionary.Variables;
    report.Dictionary.FieldAliases = dictionary.FieldAliases;
    report.Dictionary.BandDatasources = dictionary.BandDatasources;
}

// The template's offset is not known until the icon is written. A zero is written first, at
// offsetAt, and its four bytes are overwritten afterwards, least significant byte first.
void saveGalleryEntry(TnqReport& report, const std::string& path, const StringList& description,
                      const std::optional<std::string>& icon)
{
    ByteWriter stream;
    stream.writeStringList(description);
    const size_t offsetAt = stream.data().size();
    stream.writeI32(0); // patched below
    stream.writeByte(icon ? 1 : 0);
    if (icon)
        stream.writeBytes(*icon);
    const int32_t offset = int32_t(stream.data().size());
    ByteWriter templateStream;
    report.SaveToStream(templateStream);
    // The template is written without its first byte, the version byte; readGalleryEntry puts
    // kTemplateVersion back in front of it.
    stream.writeBytes(std::string_view(templateStream.data()).substr(1));
    std::string bytes = stream.take();
    for (int i = 0; i < 4; ++i)
        bytes[offsetAt + size_t(i)] = char((uint32_t(offset) >> (8 * i)) & 0xFF);
    writeWholeFile(path, bytes);
}

GalleryEntry readGalleryEntry(const std::string& path)
{
    const std::string bytes = readWholeFile(path);
    GalleryEntry entry;
    try {
        ByteReader stream(bytes);
        entry.Description = stream.readStringList(kTemplateVersion);
        const int32_t offset = stream.readI32();
        const size_t here = stream.position();
        // The offset must lie past the icon flag byte and inside the file; otherwise the entry
        // counts as damaged. When the flag is 1, the icon is every byte between the flag and the
        // offset.
        if (offset < int32_t(here) + 1 || size_t(offset) > bytes.size())
            throw Error("offset");
        if (stream.readByte() == 1)
            entry.Icon = bytes.substr(here + 1, size_t(offset) - here - 1);
        entry.Template = char(kTemplateVersion) + bytes.substr(size_t(offset));
    } catch (const Error&) {
        throw Error("\"" + path + "\" is no template gallery entry");
    }
    return entry;
}

// The report keeps no file name, so the next Save asks for one, because FileName() then answers
// kUntitled.
void loadGalleryTemplate(TnqReport& report, const std::string& path)
{
    const GalleryEntry entry = readGalleryEntry(path);
    ByteReader stream(entry.Template);
    report.LoadFromStream(stream);
    report.FileName.clear();
}

std::string saveChangesQuestion(const std::string& fileName)
{
    return platform::utf8ToGbk("保存变动") + " " + platform::utf8ToGbk("到") + " " + fileName + "?";
}

} // namespace nq
