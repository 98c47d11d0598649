#pragma once
// A canvas for layout tests: every single-byte character is N pixels wide and every
// double-byte GBK character 2N, whatever the font, so wrapping and alignment come out
// exactly. It draws nothing; record on top of it to see what was drawn.

#include "platform/canvas.h"

namespace platform {

class FixedWidthCanvas : public Canvas {
public:
    explicit FixedWidthCanvas(int charWidth = 10, Size size = {2000, 2000}, int dpi = 96);

    int charWidth() const { return charWidth_; }

    DeviceCaps deviceCaps() const override { return caps_; }

    // Advance: N per single-byte and 2N per double-byte character, plus the character
    // spacing after each; height: the font's character height (13 for height 0).
    Size textExtent(std::string_view text) override;
    // A cell as high as the character: ascent four fifths of it, no internal leading.
    TextMetrics textMetrics() override;
    std::string fontFamilyInUse() override { return font().name; }

    void textOut(int, int, std::string_view, const std::optional<Rect>& = std::nullopt) override {}
    void line(Point, Point) override {}
    void rectangle(const Rect&) override {}
    void fillRect(const Rect&) override {}
    bool drawBitmap(const Rect&, std::string_view) override { return true; }

private:
    int cellHeight() const;

    int charWidth_;
    DeviceCaps caps_;
};

} // namespace platform
