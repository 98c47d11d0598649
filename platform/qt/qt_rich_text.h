#pragma once
// Rich text laid out with Qt's text layout: line breaking, tabs, alignment and the
// fallback fonts of the fonts Qt gives for the report's font names. Fonts are sized in
// twips, so the layout is that of a device of 1440 pixels an inch, and the same on
// every device it is drawn on.

#include "platform/rich_text_layout.h"

namespace platform {

class QtRichTextEngine : public RichTextEngine {
public:
    RichLayout layOut(const RichDocument& doc, int start, int width, int height) override;
};

} // namespace platform
