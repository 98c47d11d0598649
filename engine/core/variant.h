#pragma once
// The value passed between the parser, variables, functions, datasets and scripts.

#include <cstdint>
#include <string>
#include <string_view>

namespace nq {

enum class VariantKind : uint8_t {
    Empty,
    Null,
    Integer,
    Float,
    Currency,
    String,
    Boolean,
    DateTime
};

// Signed 64-bit fixed point with four decimal places.
struct Currency {
    int64_t scaled = 0; // value * 10000
    static Currency fromDouble(double v);
    double toDouble() const { return double(scaled) / 10000.0; }
    friend bool operator==(Currency a, Currency b) = default;
    friend auto operator<=>(Currency a, Currency b) = default;
};

class Variant {
public:
    Variant() noexcept : kind_(VariantKind::Empty) { u_.i = 0; }
    Variant(int v) noexcept : kind_(VariantKind::Integer) { u_.i = v; }
    Variant(double v) noexcept : kind_(VariantKind::Float) { u_.d = v; }
    Variant(bool v) noexcept : kind_(VariantKind::Boolean) { u_.b = v; }
    Variant(Currency v) noexcept : kind_(VariantKind::Currency) { u_.c = v.scaled; }
    Variant(std::string v) noexcept : kind_(VariantKind::String), s_(std::move(v)) { u_.i = 0; }
    Variant(std::string_view v) : Variant(std::string(v)) {}
    Variant(const char* v) : Variant(std::string(v)) {}

    static Variant null()
    {
        Variant v;
        v.kind_ = VariantKind::Null;
        return v;
    }
    // Days since 1899-12-30; the fraction is the time of day.
    static Variant dateTime(double days)
    {
        Variant v(days);
        v.kind_ = VariantKind::DateTime;
        return v;
    }

    VariantKind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == VariantKind::Empty; }
    bool isNull() const { return kind_ == VariantKind::Null; }
    bool isString() const { return kind_ == VariantKind::String; }
    bool isNumeric() const
    {
        return kind_ == VariantKind::Integer || kind_ == VariantKind::Float ||
               kind_ == VariantKind::Currency;
    }

    // Raw access; valid only for the matching kind.
    int32_t integer() const { return u_.i; }
    double floating() const { return u_.d; } // Float and DateTime
    Currency currency() const { return Currency{u_.c}; }
    bool boolean() const { return u_.b; }
    const std::string& string() const { return s_; }

    // Conversions in the user's locale; they throw VariantError
    // ("Invalid variant type conversion") when the value cannot be converted.
    int32_t toInteger() const; // floating values round half to even
    double toFloat() const;
    Currency toCurrency() const;
    bool toBoolean() const;
    std::string toText() const; // empty gives "", booleans "-1" / "0"
    double toDateTime() const;

    // Same kind and same value (strings byte for byte).
    bool identical(const Variant& other) const;

private:
    VariantKind kind_;
    union {
        int32_t i;
        double d;
        int64_t c;
        bool b;
    } u_;
    std::string s_;
};

const char* variantKindName(VariantKind kind); // "empty", "null", "integer", ...

} // namespace nq
