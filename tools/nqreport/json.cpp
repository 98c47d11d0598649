/*
 * A small JSON reader and writer. Parser reads by recursive descent over a string_view, keeping
 * only a position, and reports failures with a line and column; Json::parse wraps it. dumpValue
 * writes two spaces per level and keeps short arrays of scalars on one line. The Json accessors
 * throw JsonError naming the field being read. JsonObjectReader marks each member it hands out, so
 * finish can refuse members nobody asked for. Objects keep their members in order, and parsing
 * refuses duplicate names.
 */
#include "tools/nqreport/json.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace nqreport {
namespace {

// Gives messages such as "margins: expected an array", where what names the field being read.
[[noreturn]] void typeError(std::string_view what, const char* expected)
{
    throw JsonError(std::string(what) + ": expected " + expected);
}

void writeString(std::string& out, const std::string& s)
{
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // The whole text must be one value plus trailing blanks, so "1 2" fails at the 2.
    Json parseDocument()
    {
        Json v = parseValue(0);
        skipBlanks();
        if (pos_ != text_.size())
            fail("unexpected text after the value");
        return v;
    }

private:
    // Bounds the recursion: each nested object or array adds one level, so 202 nested arrays fail
    // with "nested too deeply".
    static constexpr int kMaxDepth = 200;

    [[noreturn]] void fail(const std::string& message) const
    {
        size_t line = 1;
        size_t column = 1;
        for (size_t i = 0; i < pos_ && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw JsonError("invalid JSON at line " + std::to_string(line) + ", column " +
                        std::to_string(column) + ": " + message);
    }

    // Only the four whitespace characters JSON allows are skipped.
    void skipBlanks()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                       text_[pos_] == '\r' || text_[pos_] == '\t'))
            ++pos_;
    }

    // Skips blanks first, so callers never skip them before testing a separator or closing
    // bracket.
    bool consume(char c)
    {
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    void expect(char c)
    {
        if (!consume(c))
            fail(std::string("expected '") + c + "'");
    }

    // The following character is not checked, so "trueish" takes "true" and then fails in
    // parseDocument as text after the value.
    bool consumeWord(std::string_view word)
    {
        if (text_.substr(pos_, word.size()) == word) {
            pos_ += word.size();
            return true;
        }
        return false;
    }

    // Dispatch is on the first character, with the three literals tried before numbers. Anything
    // else fails; fail never returns, so no value is returned there.
    Json parseValue(int depth)
    {
        if (depth > kMaxDepth)
            fail("nested too deeply");
        skipBlanks();
        if (pos_ >= text_.size())
            fail("unexpected end of text");
        char c = text_[pos_];
        if (c == '{')
            return parseObject(depth);
        if (c == '[')
            return parseArray(depth);
        if (c == '"')
            return Json(parseString());
        if (consumeWord("true"))
            return Json(true);
        if (consumeWord("false"))
            return Json(false);
        if (consumeWord("null"))
            return Json();
        if (c == '-' || (c >= '0' && c <= '9'))
            return parseNumber();
        fail("unexpected character");
    }

    // Entered with pos_ on '{'. Duplicates are found by a linear scan over the members read so
    // far. A trailing comma, as in {"a":1,}, fails with "expected a member name" because each
    // comma demands another member.
    Json parseObject(int depth)
    {
        ++pos_;
        Json::Object members;
        if (consume('}'))
            return Json(std::move(members));
        do {
            skipBlanks();
            if (pos_ >= text_.size() || text_[pos_] != '"')
                fail("expected a member name");
            std::string key = parseString();
            for (const auto& m : members)
                if (m.first == key)
                    fail("duplicate member \"" + key + "\"");
            expect(':');
            members.emplace_back(std::move(key), parseValue(depth + 1));
        } while (consume(','));
        expect('}');
        return Json(std::move(members));
    }

    // Entered with pos_ on '['. A trailing comma, as in [1,], fails because parseValue then sees
    // ']' as an unexpected character.
    Json parseArray(int depth)
    {
        ++pos_;
        Json::Array items;
        if (consume(']'))
            return Json(std::move(items));
        do {
            items.push_back(parseValue(depth + 1));
        } while (consume(','));
        expect(']');
        return Json(std::move(items));
    }

    // Reads exactly four hex digits of either case, advancing pos_ past each one.
    unsigned hex4()
    {
        if (pos_ + 4 > text_.size())
            fail("short \\u escape");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text_[pos_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= unsigned(c - 'A' + 10);
            else
                fail("bad \\u escape");
        }
        return v;
    }

    // Standard UTF-8 encoding by code point range. For example, U+00E9 gives 0xC0 | 3 = 0xC3 and
    // 0x80 | 0x29 = 0xA9.
    static void appendUtf8(std::string& out, unsigned cp)
    {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // Entered with pos_ on the opening quote. Unescaped bytes are copied unchanged, so UTF-8 in
    // the input stays UTF-8 in the result.
    std::string parseString()
    {
        ++pos_; // opening quote
        std::string out;
        for (;;) {
            if (pos_ >= text_.size())
                fail("unterminated string");
            char c = text_[pos_++];
            if (c == '"')
                return out;
            if (static_cast<unsigned char>(c) < 0x20)
                fail("control character in string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size())
                fail("unterminated string");
            char e = text_[pos_++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned cp = hex4();
                if (cp >= 0xD800 && cp < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
                    pos_ += 2;
                    unsigned low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        fail("bad surrogate pair");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                fail("bad escape");
            }
        }
    }

    // The scan is loose, taking any run of digits, '.', 'e', 'E', '+' and '-'. strtoll or strtod
    // must then consume the whole token, so "1-2" fails as a bad number. A token with only digits
    // and a leading minus becomes int64_t. Beyond its range errno is ERANGE, for example
    // 9223372036854775808 fails as out of range. Values that overflow a double, such as 1e999, are
    // refused as not finite.
    Json parseNumber()
    {
        size_t start = pos_;
        if (text_[pos_] == '-')
            ++pos_;
        bool integer = true;
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c >= '0' && c <= '9') {
                ++pos_;
            } else if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
                integer = false;
                ++pos_;
            } else {
                break;
            }
        }
        std::string token(text_.substr(start, pos_ - start));
        char* end = nullptr;
        if (integer) {
            errno = 0;
            long long v = std::strtoll(token.c_str(), &end, 10);
            if (end == token.c_str() + token.size() && errno == 0)
                return Json(int64_t(v));
            fail("integer out of range");
        }
        double d = std::strtod(token.c_str(), &end);
        if (end != token.c_str() + token.size() || !std::isfinite(d))
            fail("bad number");
        return Json(d);
    }

    // Only a view: the text passed to parse must stay alive while the Parser runs, which it does
    // within that call.
    std::string_view text_;
    size_t pos_ = 0;
};

void dumpValue(const Json& v, std::string& out, int indent);

// Starts a new line indented by two spaces per level.
void newline(std::string& out, int indent)
{
    out += '\n';
    out.append(size_t(indent) * 2, ' ');
}

// Short arrays of scalars stay on one line: geometry, margins, colours read better so.
bool isFlatArray(const Json::Array& a)
{
    // At most 8 elements, each a number, boolean or null. For example, [10, 20, 30, 40] stays on
    // one line, but an array of 9 numbers or one holding a string is spread out.
    if (a.size() > 8)
        return false;
    for (const Json& v : a)
        if (v.isArray() || v.isObject() || v.isString())
            return false;
    return true;
}

// Integers are written by std::to_string before the general number branch is reached, so they
// never gain a decimal part.
void dumpValue(const Json& v, std::string& out, int indent)
{
    if (v.isNull()) {
        out += "null";
    } else if (v.isBool()) {
        out += v.asBool("") ? "true" : "false";
    } else if (v.isInteger()) {
        out += std::to_string(v.asInteger(""));
    } else if (v.isNumber()) {
        // The shortest form that reads back as the same number.
        const double d = v.asNumber("");
        char buf[40];
        // 17 significant digits always round-trip a double, so the loop ends with a form that
        // reads back equal. For example, 0.1 stops at 15 digits as "0.1".
        for (int precision = 15; precision <= 17; ++precision) {
            std::snprintf(buf, sizeof buf, "%.*g", precision, d);
            if (std::strtod(buf, nullptr) == d)
                break;
        }
        std::string s = buf;
        // Without a '.', an exponent or the letter n, the text would read back as an integer, so
        // 3.0 prints as "3.0" while 1e+20 is left as it is.
        if (s.find_first_of(".eEn") == std::string::npos)
            s += ".0";
        out += s;
    } else if (v.isString()) {
        writeString(out, v.asString(""));
    } else if (v.isArray()) {
        const Json::Array& a = v.asArray("");
        if (a.empty()) {
            out += "[]";
            return;
        }
        if (isFlatArray(a)) {
            out += '[';
            for (size_t i = 0; i < a.size(); ++i) {
                if (i)
                    out += ", ";
                dumpValue(a[i], out, indent);
            }
            out += ']';
            return;
        }
        // Spread form: each element goes on its own line one level deeper, with a comma after all
        // but the last, and the closing bracket goes back at the current level.
        out += '[';
        for (size_t i = 0; i < a.size(); ++i) {
            newline(out, indent + 1);
            dumpValue(a[i], out, indent + 1);
            if (i + 1 < a.size())
                out += ',';
        }
        newline(out, indent);
        out += ']';
    } else {
        // Every other kind has been tested above, so what remains is an object.
        const Json::Object& o = v.asObject("");
        if (o.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        for (size_t i = 0; i < o.size(); ++i) {
            newline(out, indent + 1);
            writeString(out, o[i].first);
            out += ": ";
            dumpValue(o[i].second, out, indent + 1);
            if (i + 1 < o.size())
                out += ',';
        }
        newline(out, indent);
        out += '}';
    }
}

} // namespace

bool Json::asBool(std::string_view what) const
{
    if (auto p = std::get_if<bool>(&value_))
        return *p;
    typeError(what, "true or false");
}

int64_t Json::asInteger(std::string_view what) const
{
    if (auto p = std::get_if<int64_t>(&value_))
        return *p;
    typeError(what, "an integer");
}

// Integers are widened to double, so a field read as a number accepts both 2 and 2.0.
double Json::asNumber(std::string_view what) const
{
    if (auto p = std::get_if<double>(&value_))
        return *p;
    if (auto p = std::get_if<int64_t>(&value_))
        return double(*p);
    typeError(what, "a number");
}

const std::string& Json::asString(std::string_view what) const
{
    if (auto p = std::get_if<std::string>(&value_))
        return *p;
    typeError(what, "a string");
}

const Json::Array& Json::asArray(std::string_view what) const
{
    if (auto p = std::get_if<Array>(&value_))
        return *p;
    typeError(what, "an array");
}

const Json::Object& Json::asObject(std::string_view what) const
{
    if (auto p = std::get_if<Object>(&value_))
        return *p;
    typeError(what, "an object");
}

// std::get throws std::bad_variant_access when this value is not an array.
Json& Json::push(Json v)
{
    std::get<Array>(value_).push_back(std::move(v));
    return *this;
}

// Appends without looking for an existing key, and std::get throws when this value is not an
// object.
Json& Json::set(std::string key, Json v)
{
    std::get<Object>(value_).emplace_back(std::move(key), std::move(v));
    return *this;
}

// Returns null both for a missing key and for a value that is not an object; when keys repeat, the
// first match wins.
const Json* Json::find(std::string_view key) const
{
    if (auto p = std::get_if<Object>(&value_))
        for (const auto& m : *p)
            if (m.first == key)
                return &m.second;
    return nullptr;
}

// The text ends with a newline, ready to be written as a file.
std::string Json::dump() const
{
    std::string out;
    dumpValue(*this, out, 0);
    out += '\n';
    return out;
}

Json Json::parse(std::string_view text)
{
    return Parser(text).parseDocument();
}

// asObject throws, naming context, when the value is not an object. used_ holds one flag per
// member, all false at first.
JsonObjectReader::JsonObjectReader(const Json& object, std::string context)
    : members_(object.asObject(context)), context_(std::move(context)),
      used_(members_.size(), false)
{
}

// Reading through optional marks the member as used, so finish will accept it.
const Json& JsonObjectReader::required(std::string_view key)
{
    if (const Json* v = optional(key))
        return *v;
    throw JsonError(context_ + ": missing field \"" + std::string(key) + "\"");
}

// Linear search; the member found is marked used.
const Json* JsonObjectReader::optional(std::string_view key)
{
    for (size_t i = 0; i < members_.size(); ++i) {
        if (members_[i].first == key) {
            used_[i] = true;
            return &members_[i].second;
        }
    }
    return nullptr;
}

// Call after all reads of the object. Only the first unused member, in document order, is
// reported.
void JsonObjectReader::finish() const
{
    for (size_t i = 0; i < members_.size(); ++i)
        if (!used_[i])
            throw JsonError(context_ + ": unknown field \"" + members_[i].first + "\"");
}

} // namespace nqreport
