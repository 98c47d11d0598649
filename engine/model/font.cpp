/*
 * Maps the four scriptable font properties onto TnqFont fields in both directions. Callers pass
 * names already upper-cased, and fall back to their own properties when a name is not a font name.
 */
#include "engine/model/font.h"

#include "engine/model/geometry.h"

namespace nq {

bool setFontProperty(TnqFont& font, std::string_view upperName, const Variant& value)
{
    // Size is clamped to ±kFontSizeLimit, so a script setting 50000 stores 10000. Style keeps only
    // its low 16 bits.
    if (upperName == "FONT.NAME")
        font.Name = value.toText();
    else if (upperName == "FONT.SIZE")
        font.Size = clampGeometry(value.toInteger(), kFontSizeLimit);
    else if (upperName == "FONT.STYLE")
        font.Style = int16_t(value.toInteger());
    else if (upperName == "FONT.COLOR")
        font.Color = value.toInteger();
    else
        return false;
    return true;
}

std::optional<Variant> fontProperty(const TnqFont& font, std::string_view upperName)
{
    if (upperName == "FONT.NAME")
        return Variant(font.Name);
    if (upperName == "FONT.SIZE")
        return Variant(int(font.Size));
    if (upperName == "FONT.STYLE")
        return Variant(int(font.Style));
    if (upperName == "FONT.COLOR")
        return Variant(int(font.Color));
    return std::nullopt;
}

} // namespace nq
