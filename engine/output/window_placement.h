#pragma once
// Where a window opens whose placement was kept in the settings. The settings file is
// the user's to edit (or to lose to a damaged disk), so a kept placement is only a wish:
// the window always opens whole inside the screen's work area.

#include "platform/geometry.h"

namespace nq {

// The window kept at (x, y) with the size width × height, fitted to `workArea`: a size
// larger than the work area shrinks to it, a size that is not positive takes the whole
// work area, and a window lying partly or wholly outside moves in just far enough. Any
// kept values give a rectangle inside a non-empty work area; an empty work area is
// returned as it is.
platform::Rect fitToWorkArea(int x, int y, int width, int height, const platform::Rect& workArea);

} // namespace nq
