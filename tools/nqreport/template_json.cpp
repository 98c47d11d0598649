/*
 * Turns a report template into a JSON tree and reads such a tree back into an empty report.
 * templateToJson walks report, pages and objects, writing every stored field. templateFromJson
 * follows the same layout, creating each page and object before filling it, and checks every
 * number against its type's range or the geometry, font-size and column limits. Each error names
 * the JSON path, such as "pages[0].objects[3].rect". Texts are UTF-8 strings when the GBK bytes
 * survive the round trip, and hex otherwise. Picture data is base64, colours are hex strings, and
 * dialog controls go through a visitor pair.
 */
#include "tools/nqreport/template_json.h"

#include "engine/core/string_table.h"
#include "engine/model/band_view.h"
#include "engine/model/controls/std_control.h"
#include "engine/model/memo_view.h"
#include "engine/model/object_factory.h"
#include "engine/model/picture_view.h"
#include "engine/model/report.h"
#include "engine/model/rich_view.h"
#include "engine/model/subreport_view.h"
#include "platform/gbk_codec.h"
#include "platform/rich_text_rtf.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace nqreport {
namespace {

using nq::TnqNameValueList;

// templateFromJson refuses any "format" other than this.
constexpr const char* kFormatName = "nqreport-template";

// --- texts -------------------------------------------------------------------------------

std::string toHex(std::string_view bytes)
{
    // Two lowercase digits per byte, high nibble first, so byte 0x4A becomes "4a".
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The inverse of toHex, taking digits of either case: "4A" gives byte 74. An odd length or any
// other character throws a JsonError that names the field.
std::string fromHex(const std::string& hex, std::string_view what)
{
    auto value = [&](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        throw JsonError(std::string(what) + ": bad hex digit");
    };
    if (hex.size() % 2)
        throw JsonError(std::string(what) + ": odd number of hex digits");
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2)
        out += char(value(hex[i]) * 16 + value(hex[i + 1]));
    return out;
}

// GBK bytes become a plain UTF-8 string only if converting that string back gives the same bytes.
// Otherwise the raw bytes are kept as hex under "gbk", so nothing is lost.
Json text(const std::string& gbk)
{
    std::string utf8 = platform::gbkToUtf8(gbk);
    if (platform::utf8ToGbk(utf8) == gbk)
        return Json(std::move(utf8));
    return Json(Json::Object{{"gbk", Json(toHex(gbk))}});
}

// Takes both shapes that text writes: an object is read as hex bytes under "gbk", and a string is
// converted from UTF-8 to GBK.
std::string readText(const Json& json, std::string_view what)
{
    if (json.isObject()) {
        JsonObjectReader r(json, std::string(what));
        std::string bytes = fromHex(r.required("gbk").asString(what), what);
        r.finish();
        return bytes;
    }
    return platform::utf8ToGbk(json.asString(what));
}

// One JSON text per line, in order; readLines reverses it.
Json lines(const nq::StringList& list)
{
    Json a = Json::array();
    for (const std::string& line : list)
        a.push(text(line));
    return a;
}

nq::StringList readLines(const Json& json, std::string_view what)
{
    nq::StringList list;
    for (const Json& line : json.asArray(what))
        list.push_back(readText(line, what));
    return list;
}

// --- numbers -----------------------------------------------------------------------------

Json color(int32_t value)
{
    // The bits are printed as unsigned, in eight uppercase digits, so -1 becomes "0xFFFFFFFF" and
    // 255 becomes "0x000000FF".
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", uint32_t(value));
    return Json(buf);
}

// Both bounds are inclusive. A value outside them throws, with the value and the field in the
// message.
int64_t readInteger(const Json& json, std::string_view what, int64_t low, int64_t high)
{
    int64_t v = json.asInteger(what);
    if (v < low || v > high)
        throw JsonError(std::string(what) + ": " + std::to_string(v) + " is out of range");
    return v;
}

template <typename T> T readInt(const Json& json, std::string_view what)
{
    // Bounded by T itself, so for uint8_t the value 256 is refused, not wrapped to 0.
    return T(readInteger(json, what, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

int32_t readColor(const Json& json, std::string_view what)
{
    // A plain integer is taken too, within int32 range. A string needs "0x" or "0X" and then one
    // to eight hex digits.
    if (!json.isString())
        return readInt<int32_t>(json, what);
    const std::string& s = json.asString(what);
    if (s.size() < 3 || s.size() > 10 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X'))
        throw JsonError(std::string(what) + ": expected a colour such as \"0x00FF0000\"");
    char* end = nullptr;
    unsigned long v = std::strtoul(s.c_str() + 2, &end, 16);
    if (*end != '\0')
        throw JsonError(std::string(what) + ": expected a colour such as \"0x00FF0000\"");
    // The bits are reinterpreted, so "0xFFFFFFFF" reads back as -1, matching what color wrote.
    // "0x00FF0000" gives 16711680.
    return int32_t(uint32_t(v));
}

// A frame width written the shortest way that reads back as the same float.
Json floatJson(float value)
{
    char buf[32];
    // Tries 1 to 9 significant digits and stops at the first that reads back as the same float.
    // 1.5f fails at "2" and stops at "1.5". Nine digits always round-trip a float, so buf is
    // always set.
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, double(value));
        if (std::strtof(buf, nullptr) == value)
            break;
    }
    // Stored as the double parsed from that short text, so the JSON shows 0.1 rather than the
    // float's longer double form.
    return Json(std::strtod(buf, nullptr));
}

Json intArray(std::initializer_list<int64_t> values)
{
    Json a = Json::array();
    for (int64_t v : values)
        a.push(Json(v));
    return a;
}

// The array must have exactly count elements, each within the bounds, which default to the int32
// range.
std::vector<int64_t> readIntArray(const Json& json, std::string_view what, size_t count,
                                  int64_t low = std::numeric_limits<int32_t>::min(),
                                  int64_t high = std::numeric_limits<int32_t>::max())
{
    const Json::Array& a = json.asArray(what);
    if (a.size() != count)
        throw JsonError(std::string(what) + ": expected " + std::to_string(count) + " numbers");
    std::vector<int64_t> out;
    for (const Json& v : a)
        out.push_back(readInteger(v, what, low, high));
    return out;
}

// Fields that are short arrays of integers: every element is assigned when present.
void readIntsInto(JsonObjectReader& r, const char* key, const std::string& where,
                  std::initializer_list<int32_t*> targets)
{
    const Json* v = r.optional(key);
    if (!v)
        return;
    // The key is appended to the path to name the field, as in "pages[0].columns". Targets are
    // written in order, and only after every element has passed.
    std::vector<int64_t> values = readIntArray(*v, where + "." + key, targets.size());
    size_t i = 0;
    for (int32_t* target : targets)
        *target = int32_t(values[i++]);
}

// Positions, sizes, margins and gaps: a value no sheet holds is refused, naming the field,
// before any layout sum over it could overflow.
void readGeometryInto(JsonObjectReader& r, const char* key, const std::string& where,
                      std::initializer_list<int32_t*> targets)
{
    const Json* v = r.optional(key);
    if (!v)
        return;
    // Each element must lie within plus or minus kGeometryLimit.
    std::vector<int64_t> values = readIntArray(*v, where + "." + key, targets.size(),
                                               -nq::kGeometryLimit, nq::kGeometryLimit);
    size_t i = 0;
    for (int32_t* target : targets)
        *target = int32_t(values[i++]);
}

// Used after readIntsInto, which bounds only by int32. It also checks the default left in place
// when the key is absent.
void checkRange(int64_t value, const std::string& what, int64_t low, int64_t high)
{
    if (value < low || value > high)
        throw JsonError(what + ": " + std::to_string(value) + " is out of range");
}

// --- base64 for picture data ---------------------------------------------------------------

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each full group of three bytes gives four characters. A tail of one or two bytes is padded with
// '=': "ab" gives "YWI=", and a single "a" gives "YQ==".
std::string toBase64(std::string_view bytes)
{
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v =
            (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        for (int k = 18; k >= 0; k -= 6)
            out += kBase64[(v >> k) & 63];
    }
    if (i < bytes.size()) {
        uint32_t v = uint8_t(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= uint8_t(bytes[i + 1]) << 8;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Gathers six bits per character and emits a byte each time eight are held. "YWI=" gives 'a' and
// 'b', and the two leftover bits are dropped.
std::string fromBase64(const std::string& text, std::string_view what)
{
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    size_t padding = 0;
    for (char c : text) {
        if (c == '=') {
            ++padding;
            continue;
        }
        const char* p = std::strchr(kBase64, c);
        // strchr would match the terminator for '\0', hence the explicit test. Any data character
        // after an '=' is refused.
        if (!p || c == '\0' || padding)
            throw JsonError(std::string(what) + ": not base64");
        buffer = (buffer << 6) | uint32_t(p - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((buffer >> bits) & 0xFF);
        }
    }
    // The whole text, padding included, must be a multiple of four long, with at most two '='.
    if (padding > 2 || (text.size() % 4) != 0)
        throw JsonError(std::string(what) + ": not base64");
    return out;
}

// --- objects -----------------------------------------------------------------------------

const char* typeName(uint8_t type)
{
    // These names are what "type" holds. Any other code is written as "unknown", which typeCode
    // does not accept.
    switch (type) {
    case nq::otMemo:
        return "text";
    case nq::otPicture:
        return "picture";
    case nq::otBand:
        return "band";
    case nq::otSubReport:
        return "subreport";
    case nq::otLine:
        return "line";
    case nq::otAddIn:
        return "addin";
    }
    return "unknown";
}

// Searches the six codes through typeName, so reading accepts exactly the names writing produces:
// "band" gives otBand.
uint8_t typeCode(const std::string& name, std::string_view what)
{
    for (uint8_t code :
         {nq::otMemo, nq::otPicture, nq::otBand, nq::otSubReport, nq::otLine, nq::otAddIn})
        if (name == typeName(code))
            return code;
    throw JsonError(std::string(what) + ": unknown object type \"" + name + "\"");
}

// A dialog control's stored values as the members of "control".
class ControlWriter : public nq::TnqControlFieldVisitor {
public:
    // Gathers one member per visited field, keyed by the field name the control passes.
    Json out = Json::object();
    void Bool(const char* name, bool& value) override { out.set(name, Json(value)); }
    void Int(const char* name, int32_t& value) override { out.set(name, Json(int64_t(value))); }
    void Text(const char* name, std::string& value) override { out.set(name, text(value)); }
    void Lines(const char* name, nq::StringList& value) override { out.set(name, lines(value)); }
    void Color(const char* name, int32_t& value) override { out.set(name, color(value)); }
    // The same five font members the memo font uses, so ControlReader reads both the same way.
    void FontValue(const char* name, nq::TnqFont& value) override
    {
        Json font = Json::object();
        font.set("name", text(value.Name));
        font.set("size", Json(int64_t(value.Size)));
        font.set("style", Json(int64_t(value.Style)));
        font.set("color", color(value.Color));
        font.set("charset", Json(int64_t(value.Charset)));
        out.set(name, std::move(font));
    }
};

// Reads back what ControlWriter wrote; a member left out keeps the control's default.
class ControlReader : public nq::TnqControlFieldVisitor {
public:
    // where is the path prefix that every field error is reported under.
    ControlReader(const Json& json, const std::string& where) : r_(json, where), where_(where) {}
    // Called by objectFromJson only after VisitFields has looked up every member.
    void finish() const { r_.finish(); }

    void Bool(const char* name, bool& value) override
    {
        if (const Json* v = r_.optional(name))
            value = v->asBool(at(name));
    }
    void Int(const char* name, int32_t& value) override
    {
        if (const Json* v = r_.optional(name))
            value = readInt<int32_t>(*v, at(name));
    }
    void Text(const char* name, std::string& value) override
    {
        if (const Json* v = r_.optional(name))
            value = readText(*v, at(name));
    }
    void Lines(const char* name, nq::StringList& value) override
    {
        if (const Json* v = r_.optional(name))
            value = readLines(*v, at(name));
    }
    void Color(const char* name, int32_t& value) override
    {
        if (const Json* v = r_.optional(name))
            value = readColor(*v, at(name));
    }
    // Only the font members that are present replace the control's values. The rest keep the
    // default.
    void FontValue(const char* name, nq::TnqFont& value) override
    {
        const Json* v = r_.optional(name);
        if (!v)
            return;
        JsonObjectReader font(*v, at(name));
        if (const Json* f = font.optional("name"))
            value.Name = readText(*f, at(name) + ".name");
        if (const Json* f = font.optional("size"))
            value.Size = int32_t(
                readInteger(*f, at(name) + ".size", -nq::kFontSizeLimit, nq::kFontSizeLimit));
        if (const Json* f = font.optional("style"))
            value.Style = readInt<int16_t>(*f, at(name) + ".style");
        if (const Json* f = font.optional("color"))
            value.Color = readColor(*f, at(name) + ".color");
        if (const Json* f = font.optional("charset"))
            value.Charset = readInt<int16_t>(*f, at(name) + ".charset");
        font.finish();
    }

private:
    std::string at(const char* name) const { return where_ + "." + name; }
    JsonObjectReader r_;
    std::string where_;
};

// Fields every object has come first. Then only the first dynamic_cast that matches adds its
// members. "class" is written only for add-ins, which need it to be created again.
Json objectToJson(const nq::TnqView& view)
{
    Json o = Json::object();
    o.set("type", typeName(view.ObjectType));
    if (view.ObjectType == nq::otAddIn)
        o.set("class", text(view.ClassName));
    o.set("name", text(view.Name));
    // The order left, top, width, height matches the targets readGeometryInto fills on reading.
    o.set("rect", intArray({view.Left, view.Top, view.Width, view.Height}));
    o.set("flags", Json(int64_t(view.Flags)));
    o.set("frameTyp", Json(int64_t(view.FrameTyp)));
    o.set("frameWidth", floatJson(view.FrameWidth));
    o.set("frameColor", color(view.FrameColor));
    o.set("frameStyle", Json(int64_t(view.FrameStyle)));
    o.set("fillColor", color(view.FillColor));
    o.set("formatCode", Json(int64_t(view.FormatCode)));
    o.set("formatString", text(view.FormatString));
    o.set("memo", lines(view.Memo));
    o.set("script", lines(view.Script));
    o.set("visible", Json(int64_t(view.Visible)));
    o.set("restrictions", Json(int64_t(view.Restrictions)));
    o.set("tag", text(view.Tag));
    o.set("gap", intArray({view.GapX, view.GapY}));
    o.set("bandAlign", Json(int64_t(view.BandAlign)));

    if (auto* memo = dynamic_cast<const nq::TnqMemoView*>(&view)) {
        Json font = Json::object();
        font.set("name", text(memo->Font.Name));
        font.set("size", Json(int64_t(memo->Font.Size)));
        font.set("style", Json(int64_t(memo->Font.Style)));
        font.set("color", color(memo->Font.Color));
        font.set("charset", Json(int64_t(memo->Font.Charset)));
        o.set("font", std::move(font));
        o.set("alignment", Json(int64_t(memo->Alignment)));
        Json highlight = Json::object();
        highlight.set("fontStyle", Json(int64_t(memo->Highlight.FontStyle)));
        highlight.set("fontColor", color(memo->Highlight.FontColor));
        highlight.set("fillColor", color(memo->Highlight.FillColor));
        highlight.set("condition", text(memo->HighlightCondition));
        o.set("highlight", std::move(highlight));
        o.set("lineSpacing", Json(int64_t(memo->LineSpacing)));
        o.set("charSpacing", Json(int64_t(memo->CharSpacing)));
    } else if (auto* band = dynamic_cast<const nq::TnqBandView*>(&view)) {
        o.set("childBand", text(band->ChildBand));
        o.set("master", text(band->Master));
        o.set("columns",
              intArray({band->Columns, band->ColumnWidth, band->ColumnGap, band->NewColumnAfter}));
    } else if (auto* rich = dynamic_cast<const nq::TnqRichView*>(&view)) {
        // The plain text for readers; the rich text is what is read back.
        o.set("text", Json(platform::gbkToUtf8(rich->RichEdit.plainText())));
        o.set("rtf", text(platform::writeRtf(rich->RichEdit)));
    } else if (auto* picture = dynamic_cast<const nq::TnqPictureView*>(&view)) {
        o.set("graphic", Json(int64_t(picture->Picture.Kind)));
        o.set("blobType", Json(int64_t(picture->BlobType)));
        // Picture bytes go out as base64 text, read back by fromBase64.
        o.set("data", toBase64(picture->Picture.Data));
    } else if (auto* sub = dynamic_cast<const nq::TnqSubReportView*>(&view)) {
        o.set("subPageIndex", Json(int64_t(sub->SubPageIndex)));
    } else if (auto* control = dynamic_cast<const nq::TnqStdControl*>(&view)) {
        ControlWriter writer;
        // Visiting reads the values and writes back what it read.
        const_cast<nq::TnqStdControl*>(control)->VisitFields(writer);
        o.set("control", std::move(writer.out));
    }
    return o;
}

void objectFromJson(const Json& json, nq::TnqPage& page, const std::string& where)
{
    JsonObjectReader r(json, where);
    // The type is read first because it decides which class CreateObject builds.
    const uint8_t type = typeCode(r.required("type").asString(where + ".type"), where);
    std::string className;
    if (type == nq::otAddIn)
        className = readText(r.required("class"), where + ".class");
    // The rich object is registered before CreateObject, so the factory can build that class.
    if (className == nq::kRichViewClassName)
        nq::registerRichObject();
    std::unique_ptr<nq::TnqView> created = nq::CreateObject(type, className);
    // The object is added to the page before its fields are read, and every field below is written
    // into the copy the page holds.
    nq::TnqView& view = page.AddObject(std::move(created));

    // A member that is left out keeps the value CreateObject gave it.
    if (const Json* v = r.optional("name"))
        view.Name = readText(*v, where + ".name");
    readGeometryInto(r, "rect", where, {&view.Left, &view.Top, &view.Width, &view.Height});
    if (const Json* v = r.optional("flags"))
        view.Flags = readInt<uint16_t>(*v, where + ".flags");
    if (const Json* v = r.optional("frameTyp"))
        view.FrameTyp = readInt<uint16_t>(*v, where + ".frameTyp");
    // Any JSON number is taken and narrowed to float.
    if (const Json* v = r.optional("frameWidth"))
        view.FrameWidth = float(v->asNumber(where + ".frameWidth"));
    if (const Json* v = r.optional("frameColor"))
        view.FrameColor = readColor(*v, where + ".frameColor");
    if (const Json* v = r.optional("frameStyle"))
        view.FrameStyle = readInt<uint16_t>(*v, where + ".frameStyle");
    if (const Json* v = r.optional("fillColor"))
        view.FillColor = readColor(*v, where + ".fillColor");
    if (const Json* v = r.optional("formatCode"))
        view.FormatCode = readInt<int32_t>(*v, where + ".formatCode");
    if (const Json* v = r.optional("formatString"))
        view.FormatString = readText(*v, where + ".formatString");
    if (const Json* v = r.optional("memo"))
        view.Memo = readLines(*v, where + ".memo");
    if (const Json* v = r.optional("script"))
        view.Script = readLines(*v, where + ".script");
    if (const Json* v = r.optional("visible"))
        view.Visible = readInt<uint16_t>(*v, where + ".visible");
    if (const Json* v = r.optional("restrictions"))
        view.Restrictions = readInt<uint16_t>(*v, where + ".restrictions");
    if (const Json* v = r.optional("tag"))
        view.Tag = readText(*v, where + ".tag");
    readGeometryInto(r, "gap", where, {&view.GapX, &view.GapY});
    if (const Json* v = r.optional("bandAlign"))
        view.BandAlign = readInt<uint8_t>(*v, where + ".bandAlign");

    if (auto* memo = dynamic_cast<nq::TnqMemoView*>(&view)) {
        // When "font" or "highlight" is absent, this empty object lets the same reader run: each
        // lookup misses and the defaults stay.
        static const Json kNone = Json::object();
        const Json* fontJson = r.optional("font");
        JsonObjectReader font(fontJson ? *fontJson : kNone, where + ".font");
        if (const Json* v = font.optional("name"))
            memo->Font.Name = readText(*v, where + ".font.name");
        if (const Json* v = font.optional("size"))
            memo->Font.Size = int32_t(
                readInteger(*v, where + ".font.size", -nq::kFontSizeLimit, nq::kFontSizeLimit));
        if (const Json* v = font.optional("style"))
            memo->Font.Style = readInt<int16_t>(*v, where + ".font.style");
        if (const Json* v = font.optional("color"))
            memo->Font.Color = readColor(*v, where + ".font.color");
        if (const Json* v = font.optional("charset"))
            memo->Font.Charset = readInt<int16_t>(*v, where + ".font.charset");
        font.finish();
        if (const Json* v = r.optional("alignment"))
            memo->Alignment = readInt<uint32_t>(*v, where + ".alignment");
        const Json* highlightJson = r.optional("highlight");
        JsonObjectReader highlight(highlightJson ? *highlightJson : kNone, where + ".highlight");
        if (const Json* v = highlight.optional("fontStyle"))
            memo->Highlight.FontStyle = readInt<int16_t>(*v, where + ".highlight.fontStyle");
        if (const Json* v = highlight.optional("fontColor"))
            memo->Highlight.FontColor = readColor(*v, where + ".highlight.fontColor");
        if (const Json* v = highlight.optional("fillColor"))
            memo->Highlight.FillColor = readColor(*v, where + ".highlight.fillColor");
        if (const Json* v = highlight.optional("condition"))
            memo->HighlightCondition = readText(*v, where + ".highlight.condition");
        highlight.finish();
        if (const Json* v = r.optional("lineSpacing"))
            memo->LineSpacing = int32_t(
                readInteger(*v, where + ".lineSpacing", -nq::kGeometryLimit, nq::kGeometryLimit));
        if (const Json* v = r.optional("charSpacing"))
            memo->CharSpacing = int32_t(
                readInteger(*v, where + ".charSpacing", -nq::kGeometryLimit, nq::kGeometryLimit));
    } else if (auto* band = dynamic_cast<nq::TnqBandView*>(&view)) {
        if (const Json* v = r.optional("childBand"))
            band->ChildBand = readText(*v, where + ".childBand");
        if (const Json* v = r.optional("master"))
            band->Master = readText(*v, where + ".master");
        readIntsInto(r, "columns", where,
                     {&band->Columns, &band->ColumnWidth, &band->ColumnGap, &band->NewColumnAfter});
        // Checked after reading, so a value left from creation is checked too. Columns must be 0
        // to kColumnLimit, while NewColumnAfter has only the int32 bound.
        checkRange(band->Columns, where + ".columns", 0, nq::kColumnLimit);
        checkRange(band->ColumnWidth, where + ".columns", -nq::kGeometryLimit, nq::kGeometryLimit);
        checkRange(band->ColumnGap, where + ".columns", -nq::kGeometryLimit, nq::kGeometryLimit);
    } else if (auto* rich = dynamic_cast<nq::TnqRichView*>(&view)) {
        // A hand-written template may give plain text alone.
        const Json* plain = r.optional("text");
        // "rtf" wins when it is present. "text" is used only when there is no rtf. With neither,
        // the object keeps its empty rich text.
        if (const Json* v = r.optional("rtf"))
            rich->RichEdit = platform::loadRichText(readText(*v, where + ".rtf"));
        else if (plain)
            rich->RichEdit =
                platform::RichDocument::fromPlainText(readText(*plain, where + ".text"));
    } else if (auto* picture = dynamic_cast<nq::TnqPictureView*>(&view)) {
        if (const Json* v = r.optional("graphic"))
            picture->Picture.Kind = nq::GraphicKind(readInteger(*v, where + ".graphic", 0, 3));
        if (const Json* v = r.optional("blobType"))
            picture->BlobType = readInt<uint8_t>(*v, where + ".blobType");
        if (const Json* v = r.optional("data"))
            picture->Picture.Data = fromBase64(v->asString(where + ".data"), where + ".data");
    } else if (auto* sub = dynamic_cast<nq::TnqSubReportView*>(&view)) {
        if (const Json* v = r.optional("subPageIndex"))
            sub->SubPageIndex = readInt<int32_t>(*v, where + ".subPageIndex");
    } else if (auto* control = dynamic_cast<nq::TnqStdControl*>(&view)) {
        if (const Json* v = r.optional("control")) {
            // The control's own VisitFields decides which members are looked up and in what order.
            ControlReader reader(*v, where + ".control");
            control->VisitFields(reader);
            reader.finish();
        }
    }
    // Called last, after every member this function knows about has been looked up.
    r.finish();
}

// --- pages -------------------------------------------------------------------------------

Json pageToJson(const nq::TnqPage& page)
{
    // Each page becomes one object, and its objects are written in list order, which is also the
    // order they are drawn, later ones on top.
    Json o = Json::object();
    o.set("paper", intArray({page.PaperCode, page.PaperWidth, page.PaperHeight}));
    o.set("orientation", Json(int64_t(page.Orientation)));
    o.set("paperBin", Json(int64_t(page.PaperBin)));
    o.set("margins",
          intArray({page.Margins.Left, page.Margins.Top, page.Margins.Right, page.Margins.Bottom}));
    o.set("printToPrevPage", Json(int64_t(page.PrintToPrevPage)));
    o.set("marginsUsed", Json(int64_t(page.MarginsUsed)));
    o.set("columns", intArray({page.Columns, page.ColumnGap}));
    o.set("pageKind", Json(int64_t(page.PageKind)));
    o.set("name", text(page.Name));
    o.set("borderStyle", Json(int64_t(page.BorderStyle)));
    o.set("caption", text(page.Caption));
    o.set("color", color(page.Color));
    o.set("bounds", intArray({page.Left, page.Top, page.Width, page.Height}));
    o.set("position", Json(int64_t(page.Position)));
    o.set("script", lines(page.Script));
    Json objects = Json::array();
    for (const auto& object : page.Objects)
        objects.push(objectToJson(*object));
    o.set("objects", std::move(objects));
    return o;
}

void pageFromJson(const Json& json, nq::TnqReport& report, const std::string& where)
{
    JsonObjectReader r(json, where);
    // The page is appended before its fields are read, so objects are added to it in array order.
    nq::TnqPage& page = report.Pages.Add();
    readIntsInto(r, "paper", where, {&page.PaperCode, &page.PaperWidth, &page.PaperHeight});
    // Paper width and height are bounded like geometry. The paper code keeps only the int32 bound.
    checkRange(page.PaperWidth, where + ".paper", -nq::kGeometryLimit, nq::kGeometryLimit);
    checkRange(page.PaperHeight, where + ".paper", -nq::kGeometryLimit, nq::kGeometryLimit);
    if (const Json* v = r.optional("orientation"))
        page.Orientation = readInt<uint8_t>(*v, where + ".orientation");
    if (const Json* v = r.optional("paperBin"))
        page.PaperBin = readInt<int32_t>(*v, where + ".paperBin");
    readGeometryInto(
        r, "margins", where,
        {&page.Margins.Left, &page.Margins.Top, &page.Margins.Right, &page.Margins.Bottom});
    if (const Json* v = r.optional("printToPrevPage"))
        page.PrintToPrevPage = readInt<uint16_t>(*v, where + ".printToPrevPage");
    if (const Json* v = r.optional("marginsUsed"))
        page.MarginsUsed = readInt<uint16_t>(*v, where + ".marginsUsed");
    readIntsInto(r, "columns", where, {&page.Columns, &page.ColumnGap});
    checkRange(page.Columns, where + ".columns", 0, nq::kColumnLimit);
    checkRange(page.ColumnGap, where + ".columns", -nq::kGeometryLimit, nq::kGeometryLimit);
    if (const Json* v = r.optional("pageKind"))
        page.PageKind = readInt<uint8_t>(*v, where + ".pageKind");
    if (const Json* v = r.optional("name"))
        page.Name = readText(*v, where + ".name");
    if (const Json* v = r.optional("borderStyle"))
        page.BorderStyle = readInt<uint8_t>(*v, where + ".borderStyle");
    if (const Json* v = r.optional("caption"))
        page.Caption = readText(*v, where + ".caption");
    if (const Json* v = r.optional("color"))
        page.Color = readColor(*v, where + ".color");
    readGeometryInto(r, "bounds", where, {&page.Left, &page.Top, &page.Width, &page.Height});
    if (const Json* v = r.optional("position"))
        page.Position = readInt<uint8_t>(*v, where + ".position");
    if (const Json* v = r.optional("script"))
        page.Script = readLines(*v, where + ".script");
    // Each object's path carries its index, for example "pages[0].objects[1]", so an error points
    // at one entry.
    if (const Json* objects = r.optional("objects")) {
        const Json::Array& list = objects->asArray(where + ".objects");
        for (size_t i = 0; i < list.size(); ++i)
            objectFromJson(list[i], page, where + ".objects[" + std::to_string(i) + "]");
    }
    r.finish();
}

// --- dictionary --------------------------------------------------------------------------

Json nameValues(const TnqNameValueList& list)
{
    // Each entry becomes a two-element array, [name, value].
    Json a = Json::array();
    for (const nq::TnqNameValue& entry : list)
        a.push(Json(Json::Array{text(entry.Name), text(entry.Value)}));
    return a;
}

// Each element must be exactly two texts, as in [["a", "1"]]. Anything else throws, naming the
// list.
TnqNameValueList readNameValues(const Json& json, const std::string& where)
{
    TnqNameValueList list;
    for (const Json& pair : json.asArray(where)) {
        const Json::Array& a = pair.asArray(where);
        if (a.size() != 2)
            throw JsonError(where + ": expected [name, value] pairs");
        list.push_back({readText(a[0], where), readText(a[1], where)});
    }
    return list;
}

} // namespace

// A format and version header comes first, then the report settings, the pages in order and the
// three dictionary lists.
Json templateToJson(const nq::TnqReport& report)
{
    Json o = Json::object();
    o.set("format", kFormatName);
    o.set("version", 24);
    o.set("useDefaultPrinter", Json(int64_t(report.UseDefaultPrinter)));
    o.set("twoPass", Json(int64_t(report.TwoPass)));
    o.set("printer", text(report.PrinterName));
    Json pages = Json::array();
    for (const auto& page : report.Pages)
        pages.push(pageToJson(*page));
    o.set("pages", std::move(pages));
    Json dictionary = Json::object();
    dictionary.set("variables", nameValues(report.Dictionary.Variables));
    dictionary.set("fieldAliases", nameValues(report.Dictionary.FieldAliases));
    dictionary.set("bandDatasources", nameValues(report.Dictionary.BandDatasources));
    o.set("dictionary", std::move(dictionary));
    return o;
}

void templateFromJson(const Json& json, nq::TnqReport& report)
{
    JsonObjectReader r(json, "template");
    // Format and version are checked before anything is read into the report.
    if (r.required("format").asString("format") != kFormatName)
        throw JsonError(std::string("template: \"format\" must be \"") + kFormatName + "\"");
    // Only 24 is accepted, the one version templateToJson writes.
    if (r.required("version").asInteger("version") != 24)
        throw JsonError("template: only version 24 is written");
    if (const Json* v = r.optional("useDefaultPrinter"))
        report.UseDefaultPrinter = readInt<int16_t>(*v, "useDefaultPrinter");
    if (const Json* v = r.optional("twoPass"))
        report.TwoPass = readInt<int16_t>(*v, "twoPass");
    const Json* printer = r.optional("printer");
    // With no "printer" member, the report gets the virtual printer's name.
    report.PrinterName =
        printer ? readText(*printer, "printer") : nq::text(nq::TextId::VirtualPrinter);
    // "pages" is required, but may be an empty array.
    const Json::Array& pages = r.required("pages").asArray("pages");
    for (size_t i = 0; i < pages.size(); ++i)
        pageFromJson(pages[i], report, "pages[" + std::to_string(i) + "]");
    // The dictionary is optional, and each of its lists replaces the report's list only when it is
    // given.
    if (const Json* d = r.optional("dictionary")) {
        JsonObjectReader dictionary(*d, "dictionary");
        if (const Json* v = dictionary.optional("variables"))
            report.Dictionary.Variables = readNameValues(*v, "dictionary.variables");
        if (const Json* v = dictionary.optional("fieldAliases"))
            report.Dictionary.FieldAliases = readNameValues(*v, "dictionary.fieldAliases");
        if (const Json* v = dictionary.optional("bandDatasources"))
            report.Dictionary.BandDatasources = readNameValues(*v, "dictionary.bandDatasources");
        dictionary.finish();
    }
    r.finish();
}

} // namespace nqreport
