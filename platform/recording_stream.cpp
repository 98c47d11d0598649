// The byte form of a recording: a header with the recorded surface, then one record
// per call (an opcode byte and its fields, little-endian), to the end of the bytes.

#include "engine/core/binary_stream.h"
#include "engine/core/errors.h"
#include "platform/overloaded.h"
#include "platform/recording_canvas.h"

#include <limits>

namespace platform {

namespace {

// Every stream begins with these bytes followed by formatVersion, and deserialize rejects anything
// else.
constexpr std::string_view magic = "NQRC";
constexpr uint8_t formatVersion = 1;
// writeString produces the SetFont names that readCall reads with readString(stringVersion), so
// this value must match the form writeString uses.
constexpr int stringVersion = 24; // counted strings

// Each record starts with one of these bytes. Values are fixed by their order, so a new opcode
// must go at the end, or existing bytes would decode as different calls. Zero is not an opcode, so
// a zero byte reaches readCall's default and throws.
enum Opcode : uint8_t {
    opSetFont = 1,
    opSetPen,
    opSetBrush,
    opSetBackgroundMode,
    opSetCharSpacing,
    opSetTextJustification,
    opSetClip,
    opSave,
    opRestore,
    opTextOut,
    opLine,
    opRectangle,
    opFillRect,
    opBitmap,
};

// The edges are written as left, top, right, bottom, and readRect must read them in the same
// order.
void writeRect(nq::ByteWriter& out, const Rect& r)
{
    out.writeI32(r.left);
    out.writeI32(r.top);
    out.writeI32(r.right);
    out.writeI32(r.bottom);
}

Rect readRect(nq::ByteReader& in)
{
    Rect r;
    r.left = in.readI32();
    r.top = in.readI32();
    r.right = in.readI32();
    r.bottom = in.readI32();
    return r;
}

void writeBlob(nq::ByteWriter& out, std::string_view bytes)
{
    // The length is stored as 32 bits, so longer data throws rather than being written with a
    // truncated length.
    if (bytes.size() > std::numeric_limits<uint32_t>::max())
        throw nq::StreamError("Recorded data too long for the stream");
    out.writeU32(uint32_t(bytes.size()));
    out.writeBytes(bytes);
}

std::string readBlob(nq::ByteReader& in)
{
    // The 32-bit length is read first, then exactly that many bytes.
    return in.readBytes(in.readU32());
}

uint8_t readEnum(nq::ByteReader& in, uint8_t last)
{
    // This check accepts only 0 through last. It is used for enum bytes and for the 0/1 presence
    // flags, so readEnum(in, 1) rejects a flag byte of 2.
    uint8_t v = in.readByte();
    if (v > last)
        throw nq::StreamError("Stream read error");
    return v;
}

void writeCall(nq::ByteWriter& out, const RecordedCall& call)
{
    // Each record is its opcode byte followed by its fields, in exactly the order readCall reads
    // them, so both sides must change together.
    std::visit(Overloaded{
                   [&](const recorded::SetFont& c) {
                       out.writeByte(opSetFont);
                       out.writeString(c.font.name);
                       out.writeI32(c.font.height);
                       out.writeI32(c.font.style);
                       out.writeU32(c.font.color);
                       out.writeI32(c.font.escapement);
                   },
                   [&](const recorded::SetPen& c) {
                       out.writeByte(opSetPen);
                       out.writeU32(c.pen.color);
                       out.writeI32(c.pen.width);
                       // The pen style is one byte, which readCall bounds by DashDotDot.
                       out.writeByte(uint8_t(c.pen.style));
                   },
                   [&](const recorded::SetBrush& c) {
                       out.writeByte(opSetBrush);
                       out.writeU32(c.color);
                   },
                   [&](const recorded::SetBackgroundMode& c) {
                       out.writeByte(opSetBackgroundMode);
                       out.writeByte(uint8_t(c.mode));
                   },
                   [&](const recorded::SetCharSpacing& c) {
                       out.writeByte(opSetCharSpacing);
                       out.writeI32(c.pixels);
                   },
                   [&](const recorded::SetTextJustification& c) {
                       out.writeByte(opSetTextJustification);
                       out.writeI32(c.extra);
                       out.writeI32(c.breakCount);
                   },
                   [&](const recorded::SetClip& c) {
                       out.writeByte(opSetClip);
                       // The presence flag comes first. With no region only the 0 is written;
                       // otherwise a rectangle count follows, then the rectangles.
                       out.writeByte(c.region ? 1 : 0);
                       if (c.region) {
                           out.writeU32(uint32_t(c.region->rects().size()));
                           for (const Rect& r : c.region->rects())
                               writeRect(out, r);
                       }
                   },
                   [&](const recorded::Save&) { out.writeByte(opSave); },
                   [&](const recorded::Restore&) { out.writeByte(opRestore); },
                   [&](const recorded::TextOut& c) {
                       out.writeByte(opTextOut);
                       out.writeI32(c.position.x);
                       out.writeI32(c.position.y);
                       // The text is stored as a length-prefixed blob of raw bytes, unlike the
                       // font name.
                       writeBlob(out, c.text);
                       // The clip is optional and preceded by a flag, but the bounds are always
                       // written.
                       out.writeByte(c.clip ? 1 : 0);
                       if (c.clip)
                           writeRect(out, *c.clip);
                       writeRect(out, c.bounds);
                   },
                   [&](const recorded::Line& c) {
                       out.writeByte(opLine);
                       out.writeI32(c.from.x);
                       out.writeI32(c.from.y);
                       out.writeI32(c.to.x);
                       out.writeI32(c.to.y);
                   },
                   [&](const recorded::Rectangle& c) {
                       out.writeByte(opRectangle);
                       writeRect(out, c.rect);
                   },
                   [&](const recorded::FillRect& c) {
                       out.writeByte(opFillRect);
                       writeRect(out, c.rect);
                   },
                   [&](const recorded::Bitmap& c) {
                       out.writeByte(opBitmap);
                       writeRect(out, c.target);
                       // A missing image is written as an empty blob.
                       writeBlob(out, c.image ? std::string_view(*c.image) : std::string_view());
                   },
               },
               call);
}

RecordedCall readCall(nq::ByteReader& in)
{
    // The first byte selects the record layout, and any byte that is not a known opcode throws.
    switch (in.readByte()) {
    case opSetFont: {
        recorded::SetFont c;
        c.font.name = in.readString(stringVersion);
        c.font.height = in.readI32();
        c.font.style = in.readI32();
        c.font.color = in.readU32();
        c.font.escapement = in.readI32();
        return c;
    }
    case opSetPen: {
        recorded::SetPen c;
        c.pen.color = in.readU32();
        c.pen.width = in.readI32();
        c.pen.style = PenStyle(readEnum(in, uint8_t(PenStyle::DashDotDot)));
        return c;
    }
    case opSetBrush:
        return recorded::SetBrush{in.readU32()};
    case opSetBackgroundMode:
        return recorded::SetBackgroundMode{
            BackgroundMode(readEnum(in, uint8_t(BackgroundMode::Opaque)))};
    case opSetCharSpacing:
        return recorded::SetCharSpacing{in.readI32()};
    case opSetTextJustification: {
        recorded::SetTextJustification c;
        c.extra = in.readI32();
        c.breakCount = in.readI32();
        return c;
    }
    case opSetClip: {
        recorded::SetClip c;
        // A flag byte other than 0 or 1 throws. The rectangles are re-united, so overlaps and
        // empty rectangles in the bytes do not break the region's disjoint form.
        if (readEnum(in, 1) == 1) {
            Region region;
            for (uint32_t n = in.readU32(); n > 0; --n)
                region.unite(readRect(in));
            c.region = std::move(region);
        }
        return c;
    }
    case opSave:
        return recorded::Save{};
    case opRestore:
        return recorded::Restore{};
    case opTextOut: {
        recorded::TextOut c;
        c.position.x = in.readI32();
        c.position.y = in.readI32();
        c.text = readBlob(in);
        if (readEnum(in, 1) == 1)
            c.clip = readRect(in);
        c.bounds = readRect(in);
        return c;
    }
    case opLine: {
        recorded::Line c;
        c.from.x = in.readI32();
        c.from.y = in.readI32();
        c.to.x = in.readI32();
        c.to.y = in.readI32();
        return c;
    }
    case opRectangle:
        return recorded::Rectangle{readRect(in)};
    case opFillRect:
        return recorded::FillRect{readRect(in)};
    case opBitmap: {
        recorded::Bitmap c;
        c.target = readRect(in);
        // A shared string is always created here, even when the blob is empty.
        c.image = std::make_shared<const std::string>(readBlob(in));
        return c;
    }
    default:
        throw nq::StreamError("Stream read error");
    }
}

} // namespace

std::string Recording::serialize() const
{
    nq::ByteWriter out;
    // The header is the magic bytes, the version, then dpiX, dpiY, width and height. No call count
    // or terminator follows, so the records simply run to the end of the bytes.
    out.writeBytes(magic);
    out.writeByte(formatVersion);
    out.writeI32(caps_.dpiX);
    out.writeI32(caps_.dpiY);
    out.writeI32(caps_.width);
    out.writeI32(caps_.height);
    for (const RecordedCall& call : calls_)
        writeCall(out, call);
    return out.take();
}

Recording Recording::deserialize(std::string_view bytes)
{
    nq::ByteReader in(bytes);
    // The magic bytes and version are checked before any field is read.
    if (in.readBytes(magic.size()) != magic || in.readByte() != formatVersion)
        throw nq::StreamError("Stream read error");
    DeviceCaps caps;
    caps.dpiX = in.readI32();
    caps.dpiY = in.readI32();
    caps.width = in.readI32();
    caps.height = in.readI32();
    Recording recording(caps);
    // Records are read until the bytes are exhausted; each record's opcode tells readCall how many
    // fields to read.
    while (!in.atEnd())
        recording.append(readCall(in));
    return recording;
}

} // namespace platform
