#pragma once
// What the designer's editors of dialog controls decide, without a window: the lines a
// memo's "Lines" or a list's "Items" row edits, and replacing them with an undo point.

#include "engine/core/gbk_text.h"

#include <optional>
#include <string>

namespace nq {

class DesignerDocument;
class TnqView;

// The lines the text-list editor opens with: a memo control's lines, a list or combo
// box's items; nothing for another object.
std::optional<StringList> controlLines(const TnqView& object);
// The row the editor was opened from ("Lines" or "Items"), for its caption.
std::string controlLinesName(const TnqView& object);
// OK in the text-list editor: the lines replace the control's with an undo point, unless
// the object may not be modified or nothing changed. A chosen item past the new end is
// no longer chosen. True when the control changed.
bool applyControlLines(DesignerDocument& doc, TnqView& object, const StringList& lines);

} // namespace nq
