/*
 * Round-trips values through ByteWriter and ByteReader and checks the exact bytes written, how
 * both string layouts read back, and that reading or seeking past the data throws StreamError.
 * Each test reads a writer's data() from its start, so the reads must come in the order of the
 * writes.
 */
#include "engine/core/binary_stream.h"
#include "engine/core/errors.h"

#include <gtest/gtest.h>

using namespace nq;

TEST(BinaryStream, IntegersAreLittleEndian)
{
    ByteWriter w;
    w.writeI32(-1);
    w.writeU16(0x1234);
    w.writeF32(0.5f);
    EXPECT_EQ(w.data(), std::string("\xFF\xFF\xFF\xFF\x34\x12\x00\x00\x00\x3F", 10));
    ByteReader r(w.data());
    EXPECT_EQ(r.readI32(), -1);
    EXPECT_EQ(r.readU16(), 0x1234);
    EXPECT_EQ(r.readF32(), 0.5f);
    EXPECT_TRUE(r.atEnd());
    // Once atEnd() is true, one more byte read throws rather than yielding a default value.
    EXPECT_THROW(r.readByte(), StreamError);
}

TEST(BinaryStream, CurrentStringEncodings)
{
    ByteWriter w;
    w.writeString("ab");
    w.writeStringList({});
    w.writeStringList({"x", "", "yz"});
    EXPECT_EQ(w.data(), std::string("\x02\x00"
                                    "ab\x00"
                                    "\x00\x00\x00"
                                    "\x03\x00"
                                    "\x01\x00x\x0D"
                                    "\x00\x00\x0D"
                                    "\x02\x00yz\x00",
                                    22));
    ByteReader r(w.data());
    EXPECT_EQ(r.readString(24), "ab");
    // The empty list reads back empty, and the empty middle item of the next list is kept rather
    // than dropped.
    EXPECT_TRUE(r.readStringList(24).empty());
    EXPECT_EQ(r.readStringList(23), (StringList{"x", "", "yz"}));
    EXPECT_TRUE(r.atEnd());
}

TEST(BinaryStream, OldStringEncodings)
{
    // The explicit length of 21 keeps the embedded zero bytes, which the plain C-string
    // constructor would cut at the first one.
    std::string data("Arial\0line1\rline2\r\0\r\0", 21);
    ByteReader r(data);
    EXPECT_EQ(r.readString(21), "Arial");
    // A last line that is empty when the 0 arrives is not added.
    EXPECT_EQ(r.readStringList(22), (StringList{"line1", "line2"}));
    EXPECT_EQ(r.readStringList(21), (StringList{""}));
    EXPECT_TRUE(r.atEnd());
}

TEST(BinaryStream, TruncatedDataFailsCleanly)
{
    EXPECT_THROW(ByteReader(std::string_view("\x05\x00ab", 4)).readString(24), StreamError);
    EXPECT_THROW(ByteReader(std::string_view("no terminator")).readString(21), StreamError);
    // A list whose last separator never comes.
    EXPECT_THROW(ByteReader(std::string_view("\x02\x00\x01\x00x\x0D", 6)).readStringList(24),
                 StreamError);
    ByteReader r(std::string_view("abc"));
    // Seeking to the size itself is allowed and one past it throws; after seek(3) the reader is at
    // the end, so skip(1) throws too.
    EXPECT_THROW(r.seek(4), StreamError);
    EXPECT_NO_THROW(r.seek(3));
    EXPECT_THROW(r.skip(1), StreamError);
}
