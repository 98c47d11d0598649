/*
 * Finds where an embedded metafile ends by reading its own header, then takes exactly that many
 * bytes from the stream. An enhanced metafile states its total byte length in its header. A
 * Windows metafile states its size in 16-bit words, and a placeable header in front adds its fixed
 * length. A length of 0 means the bytes were not recognised.
 */
#include "engine/prepared/metafile_image.h"

#include "engine/core/binary_stream.h"
#include "engine/core/errors.h"

#include <cstdint>
#include <string_view>

namespace nq {
namespace {

constexpr uint32_t kEnhancedHeaderType = 1;
constexpr uint32_t kEnhancedSignature = 0x464D4520; // " EMF"
constexpr size_t kEnhancedLengthOffset = 48;
constexpr size_t kEnhancedMinimumLength = 88;

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableHeaderLength = 22;
constexpr size_t kWindowsHeaderLength = 18;

// Little-endian read that yields 0 when the four bytes would run past the end, so short input
// fails the header tests instead of reading beyond the data.
uint32_t u32At(std::string_view bytes, size_t offset)
{
    if (offset + 4 > bytes.size())
        return 0;
    auto p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t u16At(std::string_view bytes, size_t offset)
{
    if (offset + 2 > bytes.size())
        return 0;
    auto p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    return uint16_t(p[0] | (p[1] << 8));
}

// The length of a Windows metafile whose header starts at `offset`, or 0.
uint64_t windowsMetafileLength(std::string_view bytes, size_t offset)
{
    const uint16_t type = u16At(bytes, offset);
    const uint16_t headerWords = u16At(bytes, offset + 2);
    if ((type != 1 && type != 2) || headerWords != kWindowsHeaderLength / 2)
        return 0;
    // The stored size counts 16-bit words: a stored 100 gives 200 bytes. A size shorter than the
    // header itself is rejected.
    const uint64_t length = uint64_t(u32At(bytes, offset + 6)) * 2;
    return length >= kWindowsHeaderLength ? length : 0;
}

uint64_t metafileLength(std::string_view bytes)
{
    if (u32At(bytes, 0) == kEnhancedHeaderType && u32At(bytes, 40) == kEnhancedSignature) {
        const uint64_t length = u32At(bytes, kEnhancedLengthOffset);
        return length >= kEnhancedMinimumLength ? length : 0;
    }
    if (u32At(bytes, 0) == kPlaceableKey) {
        const uint64_t length = windowsMetafileLength(bytes, kPlaceableHeaderLength);
        return length != 0 ? kPlaceableHeaderLength + length : 0;
    }
    return windowsMetafileLength(bytes, 0);
}

} // namespace

std::string readMetafile(ByteReader& stream)
{
    // The metafile is measured in place from the remaining bytes, and the stream advances only
    // once the length is known to fit.
    const std::string_view rest = stream.data().substr(stream.position());
    const uint64_t length = metafileLength(rest);
    if (length == 0)
        throw StreamError("Invalid metafile");
    if (length > rest.size())
        throw StreamError("Stream read error");
    return stream.readBytes(size_t(length));
}

} // namespace nq
