#pragma once
// One page drawn as an SVG document: the canvas draws into Qt's SVG generator, texts
// staying texts and lines vectors; the document is taken whole once the page is done.

#include "platform/geometry.h"

#include <memory>
#include <string>

namespace platform {

class Canvas;

class SvgPage {
public:
    // A page of `pixels` at `dpi` dots per inch; `title` is UTF-8.
    SvgPage(Size pixels, int dpi, const std::string& title);
    ~SvgPage();
    SvgPage(const SvgPage&) = delete;
    SvgPage& operator=(const SvgPage&) = delete;

    Canvas& canvas();
    // Ends the drawing and answers the document (UTF-8 XML).
    std::string finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
