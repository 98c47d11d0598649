#pragma once
// The data dictionary section of a template (after its 254 marker).

namespace platform {
class Component;
}

namespace nq {

class ByteReader;
class ByteWriter;
class TnqDataDictionary;

// Reads any of the three stored forms. `owner` (the form holding the report) decides
// which empty field aliases of the middle form still name a dataset field.
void readDictionary(TnqDataDictionary& dictionary, ByteReader& stream,
                    const platform::Component* owner);
void writeDictionary(const TnqDataDictionary& dictionary, ByteWriter& stream);

} // namespace nq
