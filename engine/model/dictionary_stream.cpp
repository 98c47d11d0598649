/*
 * Reads and writes the template's dictionary section. Writing always uses the current form: marker
 * -2, then variables, field aliases and band data sources as counted name/value lists. Reading
 * looks at a 16-bit marker. With -2 or -1 it reads the three lists, and -1 also drops empty
 * entries. Any other marker rewinds and parses the oldest form. Finally, the leading-blank marking
 * of variables is flipped when the first name lacks one.
 */
#include "engine/model/dictionary_stream.h"

#include "engine/core/binary_stream.h"
#include "engine/core/errors.h"
#include "engine/model/data_dictionary.h"
#include "engine/model/record_io.h"
#include "platform/components.h"

#include <algorithm>

namespace nq {
namespace {

constexpr int16_t kCurrentMarker = -2;
constexpr int16_t kMiddleMarker = -1;

void readNameValues(TnqNameValueList& list, ByteReader& stream, int version)
{
    // A negative count throws. Entries are appended, so the list is not emptied first.
    const int32_t count = stream.readI32();
    if (count < 0)
        throw StreamError("Stream read error");
    for (int32_t i = 0; i < count; ++i) {
        std::string name = stream.readString(version);
        std::string value = stream.readString(version);
        list.push_back({std::move(name), std::move(value)});
    }
}

void writeNameValues(const TnqNameValueList& list, ByteWriter& stream)
{
    stream.writeI32(int32_t(list.size()));
    for (const TnqNameValue& entry : list) {
        stream.writeString(entry.Name);
        stream.writeString(entry.Value);
    }
}

std::string readShortString(ByteReader& stream)
{
    // The length byte limits the string to 255 bytes.
    const uint8_t length = stream.readByte();
    return stream.readBytes(length);
}

// The oldest form: a table of field and system-value references, then variable names.
void readOldestForm(TnqDataDictionary& dictionary, ByteReader& stream, int version)
{
    static const char* const kSystemValues[] = {
        "PAGE#", "", "DATE", "TIME", "LINE#", "LINETHROUGH#", "COLUMN#", "CURRENT#", "TOTALPAGES"};
    const int32_t count = stream.readI32();
    if (count < 0)
        throw StreamError("Stream read error");
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t kind = stream.readByte();
        const int32_t number = stream.readI32();
        std::string a = readShortString(stream);
        std::string b = readShortString(stream);
        std::string c = readShortString(stream);
        std::string value;
        // With kind 1, a="Orders" and b="Total" give Orders."Total". With kind 2, number 1 takes
        // b, other numbers in range take the table entry, and all else stays empty.
        if (kind == 1)
            value = a + ".\"" + b + "\"";
        else if (kind == 2)
            value = number == 1 ? b
                    : (number >= 0 && number < int32_t(std::size(kSystemValues)))
                        ? kSystemValues[number]
                        : "";
        // The blank prefix lets these names match the blank-led variable names read next.
        dictionary.FieldAliases.push_back({" " + c, std::move(value)});
    }
    for (std::string& name : stream.readStringList(version)) {
        std::string value;
        // Only blank-led names look up a value; the first matching alias wins. The aliases served
        // only this lookup, hence the clear below.
        if (!name.empty() && name[0] == ' ') {
            for (const TnqNameValue& alias : dictionary.FieldAliases)
                if (alias.Name == name) {
                    value = alias.Value;
                    break;
                }
        }
        dictionary.Variables.push_back({std::move(name), std::move(value)});
    }
    dictionary.FieldAliases.clear();
}

bool namesDatasetField(const std::string& name, const platform::Component* owner)
{
    platform::ComponentPath path = platform::findComponentByPath(owner, name);
    // True when the path reaches a component and leaves a remainder for a field name.
    return path.component && !path.rest.empty();
}

} // namespace

void readDictionary(TnqDataDictionary& dictionary, ByteReader& stream,
                    const platform::Component* owner)
{
    const int version = readingVersion();
    const size_t start = stream.position();
    const int16_t marker = stream.readI16();
    if (marker == kCurrentMarker || marker == kMiddleMarker) {
        readNameValues(dictionary.Variables, stream, version);
        readNameValues(dictionary.FieldAliases, stream, version);
        readNameValues(dictionary.BandDatasources, stream, version);
        if (marker == kMiddleMarker) {
            // Empty aliases survive only when the owner resolves them to a dataset field.
            std::erase_if(dictionary.FieldAliases, [&](const TnqNameValue& e) {
                return e.Value.empty() && !namesDatasetField(e.Name, owner);
            });
            std::erase_if(dictionary.BandDatasources,
                          [](const TnqNameValue& e) { return e.Value.empty(); });
        }
    } else {
        // The marker bytes belong to the oldest form's record count, so reading restarts there.
        stream.seek(start);
        readOldestForm(dictionary, stream, version);
    }
    // Older dictionaries marked variables, not categories, with a leading blank.
    if (!dictionary.Variables.empty() && !dictionary.Variables.front().Name.empty() &&
        dictionary.Variables.front().Name[0] != ' ') {
        // The first entry alone decides the flip: ["Totals", " Sum"] becomes [" Totals", "Sum"].
        // An empty first name leaves the list as it is.
        for (TnqNameValue& entry : dictionary.Variables) {
            if (!entry.Name.empty() && entry.Name[0] == ' ')
                entry.Name.erase(0, 1);
            else
                entry.Name.insert(0, 1, ' ');
        }
    }
}

void writeDictionary(const TnqDataDictionary& dictionary, ByteWriter& stream)
{
    // A dictionary read in an older form is written back in the current one; DisabledDatasets is
    // not stored.
    stream.writeI16(kCurrentMarker);
    writeNameValues(dictionary.Variables, stream);
    writeNameValues(dictionary.FieldAliases, stream);
    writeNameValues(dictionary.BandDatasources, stream);
}

} // namespace nq
