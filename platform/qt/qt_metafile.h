#pragma once
// Playing Windows metafiles on a painter. Enhanced metafiles are converted to SVG and
// rendered as vectors; plain Windows metafiles have no converter here.

#include <string_view>

class QPainter;
class QRect;

namespace platform {

// Plays an enhanced metafile stretched into the target. False for bytes that are no
// enhanced metafile or that the converter rejects.
bool playEnhancedMetafile(QPainter& painter, const QRect& target, std::string_view metafile);

} // namespace platform
