#pragma once
// The text object: its Memo holds text with [expressions], printed wrapped to its width.

#include "engine/model/font.h"
#include "engine/model/view.h"

namespace platform {
struct Font;
struct Rect;
} // namespace platform

namespace nq {

// The look a text object takes while its highlight condition holds.
struct TnqHighlight {
    int16_t FontStyle = fsBold;
    int32_t FontColor = clBlack;
    int32_t FillColor = clWhite;

    friend bool operator==(const TnqHighlight&, const TnqHighlight&) = default;
};

class TnqMemoView : public TnqStretcheable {
public:
    TnqMemoView();

    TnqFont Font;
    uint32_t Alignment = nqtaLeft;
    TnqHighlight Highlight;
    std::string HighlightCondition;
    int32_t LineSpacing = 2; // extra pixels between lines
    int32_t CharSpacing = 0; // extra pixels between characters

    // Run-time state of layout and drawing.
    int32_t LineHeight = 0;
    int32_t PrintedLines = 0;
    bool Prewrapped = false;
    bool ClipLines = false;
    bool Exporting = false;
    std::string LastValue;

    void SetProperty(std::string_view name, const Variant& value) override;
    Variant GetProperty(std::string_view name) override;
    Variant CallMethod(std::string_view name, const Variant& p1, const Variant& p2,
                       const Variant& p3) override;
    void RegisterProperties() override;

    void Draw(platform::Canvas& canvas) override;
    void WriteBuilt(ByteWriter& stream) override;
    void PassToExport() override;
    void LoadFromStream(ByteReader& stream) override;
    void SaveToStream(ByteWriter& stream) override;
    int32_t NeededHeight() override;
    int32_t FirstPartHeight() override;
    int32_t RestHeight() override;

    // ExpandedText from Memo: every line with its brackets replaced (unless TextOnly);
    // a value with line breaks becomes several lines.
    void ExpandText();
    // Wraps ExpandedText to the object's current geometry on the measuring canvas into
    // `lines`, sets LineHeight and answers the height the lines need.
    int32_t WrapText(StringList& lines);
    // The width AutoWidth gives the object: its text's width plus gaps and frame.
    int32_t CalcWidth();
    // CALCWIDTH: the width the object needs to print its text, expanded now, with no
    // line wrapped: the widest line measured as wrapping measures it, plus the gaps
    // (with half the frame) at both sides. ExpandedText is left as it was.
    int32_t NeededWidth();

    // The font as drawn on Canvas: in pixels scaled by DrawScaleY, or at its point size
    // on a printer; turned by 90 degrees for rotated text.
    platform::Font drawingFont() const;
    // The font text is measured and wrapped with (13 pixels for 10 points).
    platform::Font measuringFont() const;

private:
    bool rotated() const { return (Alignment & nqtaVertical) != 0; }
    void drawLines();
    void drawHorizontalLines(platform::Canvas& canvas, const platform::Rect& clip, int fontHeight);
    void drawRotatedLines(platform::Canvas& canvas, const platform::Rect& clip, int fontHeight);
    void drawUnderlines();
    // Lets the report's before-print event see the text; expands it unless the event
    // changed it.
    void expandUnlessChanged();
    // Applies the highlight look when the condition holds.
    void applyHighlight();
};

} // namespace nq
