#pragma once
// A report object placed on a page: text, picture, line, band, sub-report reference,
// rich text or dialog control. Positions and sizes are report units.

#include "engine/core/gbk_text.h"
#include "engine/model/context_menu.h"
#include "engine/model/enums.h"
#include "engine/model/geometry.h"
#include "engine/model/object.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {
class Canvas;
}

namespace nq {

class ByteReader;
class ByteWriter;
class TnqBand;

// The design geometry kept while an object is scaled for drawing.
struct TnqSavedGeometry {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    float FrameWidth = 0;
    int32_t GapX = 0;
    int32_t GapY = 0;
};

inline constexpr uint16_t kWordTrue = 0xFFFF; // a stored 16-bit boolean true

class TnqView : public TnqObject {
public:
    TnqView();

    TnqBand* Parent = nullptr; // the run-time band printing the object
    int32_t ID = 0;
    TnqSavedGeometry SavedGeometry;
    std::string NameStem = "View";
    platform::Canvas* Canvas = nullptr;
    TnqRect DrawRect;
    StringList ExpandedText;
    uint8_t StoreMode = 0; // 0 design record, 1 printing record
    bool PrinterOutput = false;
    std::string Name;
    uint8_t ObjectType = 0;
    std::string ClassName; // an add-in object's class, as its record names it
    uint8_t RecordVersionMajor = 2;
    uint8_t RecordVersionMinor = 0;
    double DrawScaleX = 1.0;
    double DrawScaleY = 1.0;
    int32_t DrawOffsetX = 0;
    int32_t DrawOffsetY = 0;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t Flags = flStretched;
    uint16_t FrameTyp = nqftNone;
    float FrameWidth = 1.0f;
    int32_t FrameColor = clBlack;
    uint16_t FrameStyle = psSolid;
    int32_t FillColor = clNone;
    int32_t FormatCode = 0; // 512 + the decimal separator's code
    std::string FormatString;
    uint16_t Visible = kWordTrue;
    int32_t GapX = 2;
    int32_t GapY = 1;
    uint16_t Restrictions = 0;
    std::string Tag;
    StringList Memo;
    StringList Script;
    uint8_t BandAlign = baNone;

    bool isVisible() const { return Visible != 0; }
    void setVisible(bool visible) { Visible = visible ? kWordTrue : 0; }
    bool hasFlag(uint16_t flag) const { return (Flags & flag) != 0; }
    void setFlag(uint16_t flag, bool on) { Flags = on ? (Flags | flag) : (Flags & ~flag); }

    void SetProperty(std::string_view name, const Variant& value) override;
    Variant GetProperty(std::string_view name) override;
    Variant CallMethod(std::string_view name, const Variant& p1, const Variant& p2,
                       const Variant& p3) override;
    void RegisterProperties() override;

    virtual void DrawBackground();
    virtual void DrawFrame();
    // The content of a binary database field; nothing for a null field.
    virtual void LoadFromBlob(const std::optional<std::string>& fieldContent);
    virtual void ObjectPrinted(TnqView& printed);
    virtual void AfterLoad();
    virtual void ScaleForDrawing();
    virtual void RestoreGeometry();
    virtual void Draw(platform::Canvas& canvas) = 0;
    virtual void WriteBuilt(ByteWriter& stream);
    virtual void PassToExport();
    virtual void LoadFromStream(ByteReader& stream);
    virtual void SaveToStream(ByteWriter& stream);
    virtual void FillContextMenu(TnqContextMenu& menu);
    virtual TnqRect ClipRegion(bool extended);
    virtual void OpenEditor();
    // The minor version of the record SaveToStream writes (major 2): 1 for records that
    // grew a field (bands, combo boxes), 0 for the others.
    virtual uint8_t recordMinorVersion() const { return ObjectType == otBand ? 1 : 0; }

    // Places the object inside its band by BandAlign, on the active page's print bounds
    // (done at the start of every Draw, NeededHeight and WriteBuilt).
    void ApplyBandAlign();

protected:
    // The right and bottom edges of the kept design geometry in device units, unrounded.
    double scaledRight() const;
    double scaledBottom() const;
    // One frame line in the frame's style: dotted styles as thin lines side by side,
    // the double style as three lines.
    void drawFrameLine(int x1, int y1, int x2, int y2);
    // The frame's width in device pixels as it is drawn on Canvas: FrameWidth rounded,
    // held to twice the canvas's width plus height (at least 4096). A line that wide
    // already covers the whole device, so only a damaged width is changed, and drawing
    // it costs no more than a page.
    int32_t drawnFrameWidth() const;
    // While a report is built: baBottom and baTop place the object in the band being
    // printed, baWidth on a cross band takes the band's width.
    void applyBuildBandAlign();
    // The type byte, an add-in's class name and the printing record.
    void writeBuiltRecord(ByteWriter& stream);
    // Expands the brackets of Tag in place (only when it has any).
    void expandTag();

    // The boolean of a Flags bit, as a property reads it.
    Variant flagValue(uint16_t flag) const { return Variant(hasFlag(flag)); }
};

// An object whose height can grow with its content.
class TnqStretcheable : public TnqView {
public:
    int32_t ComputedHeight = 0; // printed so far in slices while split across pages
    uint8_t DrawPart = 0;       // 0 whole, 1 measured and ready, 2 only the part that fits

    virtual int32_t NeededHeight() = 0;
    virtual int32_t FirstPartHeight() = 0;
    virtual int32_t RestHeight() = 0;
};

} // namespace nq
