#pragma once
// The font of text objects and dialog controls, as templates store it.

#include "engine/core/variant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nq {

inline constexpr int16_t kDefaultCharset = 1;

struct TnqFont {
    std::string Name = "Arial";
    int32_t Size = 10; // points
    int16_t Style = 0; // fsItalic, fsBold, fsUnderline, fsStrikeOut
    int32_t Color = 0; // black
    int16_t Charset = kDefaultCharset;

    friend bool operator==(const TnqFont&, const TnqFont&) = default;
};

// "FONT.NAME", "FONT.SIZE", "FONT.STYLE", "FONT.COLOR" against a font; `upperName` is
// the upper-cased property name. Setting answers whether the name was a font name;
// reading gives nothing for other names.
bool setFontProperty(TnqFont& font, std::string_view upperName, const Variant& value);
std::optional<Variant> fontProperty(const TnqFont& font, std::string_view upperName);

} // namespace nq
