#pragma once
// A small JSON value with ordered object keys, a strict parser with line and column in
// its errors, and a deterministic pretty writer: the text forms nqreport reads and writes.
// Strings are UTF-8 here.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace nqreport {

class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Json {
public:
    using Array = std::vector<Json>;
    using Member = std::pair<std::string, Json>;
    using Object = std::vector<Member>; // in the order written

    Json() = default; // null
    Json(std::nullptr_t) {}
    Json(bool v) : value_(v) {}
    Json(int v) : value_(int64_t(v)) {}
    Json(int64_t v) : value_(v) {}
    Json(uint32_t v) : value_(int64_t(v)) {}
    Json(double v) : value_(v) {}
    Json(std::string v) : value_(std::move(v)) {}
    Json(const char* v) : value_(std::string(v)) {}
    Json(Array v) : value_(std::move(v)) {}
    Json(Object v) : value_(std::move(v)) {}

    static Json array() { return Json(Array{}); }
    static Json object() { return Json(Object{}); }

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool isBool() const { return std::holds_alternative<bool>(value_); }
    bool isInteger() const { return std::holds_alternative<int64_t>(value_); }
    bool isNumber() const { return isInteger() || std::holds_alternative<double>(value_); }
    bool isString() const { return std::holds_alternative<std::string>(value_); }
    bool isArray() const { return std::holds_alternative<Array>(value_); }
    bool isObject() const { return std::holds_alternative<Object>(value_); }

    // Typed access; a value of another type throws JsonError naming `what`.
    bool asBool(std::string_view what) const;
    int64_t asInteger(std::string_view what) const;
    double asNumber(std::string_view what) const;
    const std::string& asString(std::string_view what) const;
    const Array& asArray(std::string_view what) const;
    const Object& asObject(std::string_view what) const;

    // Building.
    Json& push(Json v);                 // arrays
    Json& set(std::string key, Json v); // objects: appended in order
    const Json* find(std::string_view key) const;

    std::string dump() const; // pretty, two-space indent, trailing newline
    static Json parse(std::string_view text);

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, Array, Object> value_;
};

// Reads the members of one JSON object, refusing keys it was never asked about, so that
// a misspelt field is an error instead of silently lost data.
class JsonObjectReader {
public:
    JsonObjectReader(const Json& object, std::string context);
    ~JsonObjectReader() = default;

    const Json& required(std::string_view key);
    const Json* optional(std::string_view key);
    // Call when every known key was asked for.
    void finish() const;

    const std::string& context() const { return context_; }

private:
    const Json::Object& members_;
    std::string context_;
    std::vector<bool> used_;
};

} // namespace nqreport
