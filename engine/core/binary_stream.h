#pragma once
// Little-endian reading and writing of the engine's binary streams (templates, built
// pages, prepared-report files), with the string encodings of the template stream.

#include "engine/core/gbk_text.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace nq {

// The encodings of strings and string lists changed with stream version 23.
inline bool usesLengthPrefixedStrings(int streamVersion)
{
    return streamVersion >= 23;
}

// Reads from a byte buffer it does not own. Every read past the end throws StreamError.
class ByteReader {
public:
    explicit ByteReader(std::string_view data) : data_(data) {}

    size_t position() const { return pos_; }
    size_t size() const { return data_.size(); }
    bool atEnd() const { return pos_ >= data_.size(); }
    size_t remaining() const { return atEnd() ? 0 : data_.size() - pos_; }
    void seek(size_t position);
    void skip(size_t count);
    std::string_view data() const { return data_; }

    uint8_t readByte();
    int16_t readI16();
    uint16_t readU16();
    int32_t readI32();
    uint32_t readU32();
    int64_t readI64();
    float readF32();
    double readF64();
    std::string readBytes(size_t count);
    std::string_view viewBytes(size_t count);

    // The template stream's string and string-list encodings for the given version.
    std::string readString(int streamVersion);
    StringList readStringList(int streamVersion);

private:
    void need(size_t count) const;

    std::string_view data_;
    size_t pos_ = 0;
};

// Appends to a growing byte buffer; always writes the current (version 23+) encodings.
class ByteWriter {
public:
    ByteWriter() = default;
    // Continues after `data` (bytes read back from a file).
    explicit ByteWriter(std::string data) : data_(std::move(data)) {}

    size_t position() const { return data_.size(); }
    // Gives back the room kept for growth (a finished page is written no more).
    void shrinkToFit() { data_.shrink_to_fit(); }
    const std::string& data() const { return data_; }
    std::string take() { return std::move(data_); }

    void writeByte(uint8_t v) { data_.push_back(char(v)); }
    void writeI16(int16_t v) { writeLittleEndian(uint16_t(v)); }
    void writeU16(uint16_t v) { writeLittleEndian(v); }
    void writeI32(int32_t v) { writeLittleEndian(uint32_t(v)); }
    void writeU32(uint32_t v) { writeLittleEndian(v); }
    void writeI64(int64_t v) { writeLittleEndian(uint64_t(v)); }
    void writeF32(float v);
    void writeF64(double v);
    void writeBytes(std::string_view bytes) { data_.append(bytes); }

    void writeString(std::string_view s);
    void writeStringList(const StringList& lines);

    // Overwrites four bytes written earlier (end positions patched after the record).
    void patchI32(size_t position, int32_t v);

private:
    // The whole value in one append: records are written field by field, and a byte
    // at a time cost more than the rest of writing an object.
    template <typename Unsigned> void writeLittleEndian(Unsigned v)
    {
        char bytes[sizeof v];
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(bytes, &v, sizeof v);
        } else {
            for (size_t i = 0; i < sizeof v; ++i)
                bytes[i] = char((v >> (8 * i)) & 0xFF);
        }
        data_.append(bytes, sizeof v);
    }

    std::string data_;
};

} // namespace nq
