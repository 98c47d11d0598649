/*
 * Reads and writes the designer's settings in one section of the settings store, and converts
 * lengths between report pixels and the units the user picked. Load starts from a default-built
 * DesignerOptions, so every key falls back to its member initialiser, and it replaces any stored
 * value the designer does not offer. Save writes the same keys with the same encodings, so a saved
 * set loads back unchanged. Both converters treat 18 pixels as 5 millimetres, and formatLength
 * prints through unitsFromPixels.
 */
#include "designer/designer_options.h"

#include "platform/settings.h"

#include <cstdio>

namespace nq {

void DesignerOptions::Load(const platform::Settings& settings)
{
    // A fresh object supplies every fallback, so the defaults are kept only in the member
    // initialisers.
    const DesignerOptions defaults;
    const std::string section = kDesignerSection;
    GridShow = settings.readBool(section, "GridShow", defaults.GridShow);
    GridAlign = settings.readBool(section, "GridAlign", defaults.GridAlign);
    GridSize = settings.readInt(section, "GridSize", defaults.GridSize);
    // Only the three offered grid sizes survive; a stored 10 becomes the default 4.
    if (GridSize != 4 && GridSize != 8 && GridSize != 18)
        GridSize = defaults.GridSize;
    const int units = settings.readInt(section, "Units", int(defaults.Units));
    // Values 0 to 2 match the three DesignUnits members; anything else, such as 7, takes the
    // default.
    Units = units >= 0 && units <= 2 ? DesignUnits(units) : defaults.Units;
    GrayButtons = settings.readBool(section, "GrayButtons", defaults.GrayButtons);
    EditAfterInsert = settings.readBool(section, "EditAfterInsert", defaults.EditAfterInsert);
    // Stored as an integer, where any nonzero value means true; the fallback 1 agrees with the
    // member default.
    ShowContentsWhileMoving = settings.readInt(section, "Selection", 1) != 0;
    const int position = settings.readInt(section, "PagePosition", int(defaults.Position));
    // PagePosition numbers run from 3 to 5, so 0 to 2 are rejected here as well.
    Position = position >= 3 && position <= 5 ? PagePosition(position) : defaults.Position;
    BandTitles = settings.readBool(section, "BandTitles", defaults.BandTitles);
    LocalizedPropNames =
        settings.readBool(section, "LocalizedPropNames", defaults.LocalizedPropNames);
    UnlimitedHeight = settings.readBool(section, "UnlimitedHeight", defaults.UnlimitedHeight);
}

void DesignerOptions::Save(platform::Settings& settings) const
{
    const std::string section = kDesignerSection;
    settings.writeBool(section, "GridShow", GridShow);
    settings.writeBool(section, "GridAlign", GridAlign);
    settings.writeInt(section, "GridSize", GridSize);
    settings.writeInt(section, "Units", int(Units));
    settings.writeBool(section, "GrayButtons", GrayButtons);
    settings.writeBool(section, "EditAfterInsert", EditAfterInsert);
    settings.writeInt(section, "Selection", ShowContentsWhileMoving ? 1 : 0);
    settings.writeInt(section, "PagePosition", int(Position));
    settings.writeBool(section, "BandTitles", BandTitles);
    settings.writeBool(section, "LocalizedPropNames", LocalizedPropNames);
    settings.writeBool(section, "UnlimitedHeight", UnlimitedHeight);
}

double unitsFromPixels(double pixels, DesignUnits units)
{
    switch (units) {
    case DesignUnits::Millimetres:
        // 18 pixels give 18 / 18 * 5 = 5 mm, and 36 pixels give 10 mm.
        return pixels / 18 * 5;
    case DesignUnits::Inches:
        // The millimetre value is divided by 25.4, so 36 pixels give about 0.394 inches.
        return pixels / 18 * 5 / 25.4;
    case DesignUnits::Pixels:
        break;
    }
    return pixels;
}

double pixelsFromUnits(double value, DesignUnits units)
{
    switch (units) {
    case DesignUnits::Millimetres:
        // This inverts the first converter: 5 mm give 18 pixels, and 1 inch gives 25.4 / 5 * 18 =
        // 91.44 pixels.
        return value / 5 * 18;
    case DesignUnits::Inches:
        return value * 25.4 / 5 * 18;
    case DesignUnits::Pixels:
        break;
    }
    return value;
}

std::string formatLength(int pixels, DesignUnits units)
{
    char text[64];
    switch (units) {
    case DesignUnits::Millimetres:
        std::snprintf(text, sizeof text, "%.1f", unitsFromPixels(pixels, units));
        break;
    case DesignUnits::Inches:
        // For 36 pixels the text is "10.0" in millimetres and "0.394" in inches.
        std::snprintf(text, sizeof text, "%.3f", unitsFromPixels(pixels, units));
        break;
    case DesignUnits::Pixels:
        std::snprintf(text, sizeof text, "%d", pixels);
        break;
    }
    return text;
}

} // namespace nq
