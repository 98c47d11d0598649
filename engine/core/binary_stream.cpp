/*
 * Reads and writes the little-endian binary streams, with the template stream's two string
 * encodings chosen by stream version. ByteReader walks a borrowed buffer with a cursor, and every
 * read first calls need, so a short stream throws StreamError and leaves the cursor where it was.
 * ByteWriter only appends and always writes the version 23+ encodings, which readString and
 * readStringList read back. patchI32 fills in a length or position once the record after it has
 * been written.
 */
#include "engine/core/binary_stream.h"

#include "engine/core/errors.h"

#include <cstring>
#include <limits>

namespace nq {

void ByteReader::need(size_t count) const
{
    // pos_ is tested first, so the subtraction cannot wrap around when the cursor is already past
    // the end.
    if (pos_ > data_.size() || count > data_.size() - pos_)
        throw StreamError("Stream read error");
}

void ByteReader::seek(size_t position)
{
    // A position equal to the size is allowed and leaves the reader at its end.
    if (position > data_.size())
        throw StreamError("Stream read error");
    pos_ = position;
}

void ByteReader::skip(size_t count)
{
    need(count);
    pos_ += count;
}

uint8_t ByteReader::readByte()
{
    need(1);
    return static_cast<uint8_t>(data_[pos_++]);
}

uint16_t ByteReader::readU16()
{
    need(2);
    auto p = reinterpret_cast<const unsigned char*>(data_.data() + pos_);
    pos_ += 2;
    // The first byte is the low one: bytes 0x34 0x12 read as 0x1234.
    return uint16_t(p[0] | (p[1] << 8));
}

int16_t ByteReader::readI16()
{
    return static_cast<int16_t>(readU16());
}

uint32_t ByteReader::readU32()
{
    need(4);
    auto p = reinterpret_cast<const unsigned char*>(data_.data() + pos_);
    pos_ += 4;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

int32_t ByteReader::readI32()
{
    return static_cast<int32_t>(readU32());
}

int64_t ByteReader::readI64()
{
    // The low 32-bit word comes first in the stream, then the high one.
    uint64_t low = readU32();
    uint64_t high = readU32();
    return static_cast<int64_t>(low | (high << 32));
}

float ByteReader::readF32()
{
    uint32_t bits = readU32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double ByteReader::readF64()
{
    // Reuses the 64-bit integer read, so the bit pattern is assembled little-endian before it is
    // copied into the double.
    uint64_t bits = static_cast<uint64_t>(readI64());
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string_view ByteReader::viewBytes(size_t count)
{
    need(count);
    // The view points into the reader's buffer and is only valid while that buffer lives.
    std::string_view v = data_.substr(pos_, count);
    pos_ += count;
    return v;
}

std::string ByteReader::readBytes(size_t count)
{
    return std::string(viewBytes(count));
}

std::string ByteReader::readString(int streamVersion)
{
    if (usesLengthPrefixedStrings(streamVersion)) {
        // Version 23+ layout: a 16-bit length, the bytes, then a zero byte that is read and
        // dropped.
        uint16_t n = readU16();
        std::string s = readBytes(n);
        readByte(); // terminating zero
        return s;
    }
    // Older layout: the bytes run up to a zero byte, and the cursor moves past that zero.
    size_t end = data_.find('\0', pos_);
    if (end == std::string_view::npos)
        throw StreamError("Stream read error");
    std::string s(data_.substr(pos_, end - pos_));
    pos_ = end + 1;
    return s;
}

StringList ByteReader::readStringList(int streamVersion)
{
    StringList lines;
    if (usesLengthPrefixedStrings(streamVersion)) {
        uint16_t count = readU16();
        // An empty list is stored as a zero count followed by a single zero byte.
        if (count == 0) {
            readByte();
            return lines;
        }
        // The count only tells an empty list apart; the separators decide where it ends.
        for (;;) {
            uint16_t n = readU16();
            lines.push_back(readBytes(n));
            // A separator byte of 13 is followed by another line, and 0 ends the list.
            if (readByte() == 0)
                break;
        }
        return lines;
    }
    std::string line;
    for (;;) {
        char c = static_cast<char>(readByte());
        if (c == 0) {
            // In the older layout each CR ends a line and the zero ends the list, with an empty
            // last line dropped: "a\rb\0" gives {"a","b"}, and "\0" gives an empty list.
            if (!line.empty())
                lines.push_back(std::move(line));
            return lines;
        }
        if (c == '\r') {
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += c;
        }
    }
}

void ByteWriter::writeF32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    writeU32(bits);
}

void ByteWriter::writeF64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    writeLittleEndian(bits);
}

void ByteWriter::writeString(std::string_view s)
{
    // The 16-bit length limits a string to 65535 bytes, and a longer one throws rather than being
    // cut.
    if (s.size() > std::numeric_limits<uint16_t>::max())
        throw StreamError("String too long for the stream");
    writeU16(static_cast<uint16_t>(s.size()));
    writeBytes(s);
    writeByte(0);
}

void ByteWriter::writeStringList(const StringList& lines)
{
    if (lines.size() > std::numeric_limits<uint16_t>::max())
        throw StreamError("Too many lines for the stream");
    writeU16(static_cast<uint16_t>(lines.size()));
    if (lines.empty()) {
        writeByte(0);
        return;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > std::numeric_limits<uint16_t>::max())
            throw StreamError("String too long for the stream");
        writeU16(static_cast<uint16_t>(lines[i].size()));
        writeBytes(lines[i]);
        // {"a","b"} is written as 02 00, 01 00 'a' 0D, 01 00 'b' 00.
        writeByte(i + 1 < lines.size() ? 13 : 0);
    }
}

void ByteWriter::patchI32(size_t position, int32_t v)
{
    // Writes the same low-byte-first order as writeI32, and position must leave four bytes inside
    // the buffer.
    for (int i = 0; i < 4; ++i)
        data_[position + i] = static_cast<char>((uint32_t(v) >> (8 * i)) & 0xFF);
}

} // namespace nq
