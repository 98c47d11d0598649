#pragma once
// The designer's own settings, kept in the settings store's section
// "Form\TnqDesignerForm", and the units positions and sizes are shown in.

#include <string>

namespace platform {
class Settings;
}

namespace nq {

inline constexpr const char* kDesignerSection = "Form\\TnqDesignerForm";

enum class DesignUnits : int { Pixels = 0, Millimetres = 1, Inches = 2 };

enum class PagePosition : int { Left = 3, Right = 4, Centre = 5 };

struct DesignerOptions {
    bool GridShow = true;
    bool GridAlign = true;
    int GridSize = 4; // 4, 8 or 18 (18 units are 5 mm)
    DesignUnits Units = DesignUnits::Pixels;
    bool GrayButtons = false;
    bool EditAfterInsert = true;
    bool ShowContentsWhileMoving = true; // "Selection": 1 yes, 0 no
    PagePosition Position = PagePosition::Centre;
    bool BandTitles = true;
    bool LocalizedPropNames = false;
    bool UnlimitedHeight = false;

    // A stored value outside what the designer offers takes the default.
    void Load(const platform::Settings& settings);
    void Save(platform::Settings& settings) const;
};

// Report units (one a screen pixel) in the chosen units, and back.
double unitsFromPixels(double pixels, DesignUnits units);
double pixelsFromUnits(double value, DesignUnits units);
// A length as the status bar and the viewer show it: whole pixels, millimetres with
// one decimal, inches with three.
std::string formatLength(int pixels, DesignUnits units);

} // namespace nq
