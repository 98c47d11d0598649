#pragma once
// Playing Windows metafiles on a painter. Enhanced and plain Windows metafiles are both
// converted to SVG and rendered as vectors.

#include <string_view>

class QPainter;
class QRect;

namespace platform {

// Plays an enhanced metafile or a plain Windows metafile (with or without the placeable
// header) stretched into the target. False for bytes that are no metafile, that fail the
// checks of pictureRefusal or that the converter rejects.
bool playMetafile(QPainter& painter, const QRect& target, std::string_view metafile);

} // namespace platform
