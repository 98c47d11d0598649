#pragma once
// Small pictures the designer shows inside objects, as encoded bitmaps.

#include <string>

namespace nq {

// The mark of a picture object that holds no picture yet (16 x 16).
const std::string& emptyPictureIcon();

} // namespace nq
