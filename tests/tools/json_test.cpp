/*
 * Tests nqreport's Json value: objects built through chained set calls, the fixed layout of dump,
 * parse round trips and rejections with their positions, and JsonObjectReader's checks on
 * required, optional and unknown fields.
 */
#include "tools/nqreport/json.h"

#include <gtest/gtest.h>

using namespace nqreport;

TEST(Json, WritesDeterministicallyAndReadsBack)
{
    Json o = Json::object();
    o.set("name", "Memo1").set("rect", Json(Json::Array{10, 20, 30, 40}));
    o.set("width", 0.5).set("visible", true).set("tag", Json());
    o.set("lines", Json(Json::Array{"a\"b", "第一行\r\n"}));
    std::string text = o.dump();
    // Keys keep the order they were set in, and non-ASCII text is written as is. Only the quote,
    // CR and LF are escaped, and here the numbers share one line while each string gets its own.
    EXPECT_EQ(text, "{\n"
                    "  \"name\": \"Memo1\",\n"
                    "  \"rect\": [10, 20, 30, 40],\n"
                    "  \"width\": 0.5,\n"
                    "  \"visible\": true,\n"
                    "  \"tag\": null,\n"
                    "  \"lines\": [\n"
                    "    \"a\\\"b\",\n"
                    "    \"第一行\\r\\n\"\n"
                    "  ]\n"
                    "}\n");
    EXPECT_EQ(Json::parse(text).dump(), text);
    EXPECT_EQ(Json::parse("\"\\u00e9\\ud83d\\ude00\"").asString(""), "é\xF0\x9F\x98\x80");
    // "1.0" dumps as "1.0" and not "1", so a float stays apart from an integer.
    EXPECT_EQ(Json::parse("1.0").dump(), "1.0\n");
    EXPECT_EQ(Json::parse("-12").asInteger(""), -12);
}

TEST(Json, RejectsMalformedTextWithItsPosition)
{
    const char* bad[] = {"",    "{",   "[1,]",      "{\"a\":1,\"a\":2}",    "\"abc",
                         "tru", "1 2", "{\"a\" 1}", "99999999999999999999", "\"\x01\""};
    for (const char* text : bad)
        EXPECT_THROW(Json::parse(text), JsonError) << text;
    try {
        Json::parse("{\n  \"a\": [1, }");
        FAIL();
    } catch (const JsonError& e) {
        // Column 12 is the "}" that follows "[1, ": two spaces, "\"a\":", a space, "[", "1", ","
        // and a space take columns 1 to 11.
        EXPECT_NE(std::string(e.what()).find("line 2, column 12"), std::string::npos) << e.what();
    }
    // A thousand nested "[" are refused with JsonError.
    EXPECT_THROW(Json::parse(std::string(1000, '[')), JsonError);
}

TEST(Json, ObjectReaderRefusesUnknownFields)
{
    Json o = Json::parse("{\"left\": 1, \"lfet\": 2}");
    JsonObjectReader r(o, "object Memo1");
    EXPECT_EQ(r.required("left").asInteger("left"), 1);
    EXPECT_EQ(r.optional("top"), nullptr);
    EXPECT_THROW(r.required("top"), JsonError);
    try {
        // finish throws because "lfet" was never read, and its message starts with the context
        // given to the reader.
        r.finish();
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_STREQ(e.what(), "object Memo1: unknown field \"lfet\"");
    }
    EXPECT_THROW(Json(1).asString("name"), JsonError);
}
