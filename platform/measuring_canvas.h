#pragma once
// The engine's one canvas for measuring text (and for drawing what is only measured).
// The application installs an off-screen canvas over its fonts at start-up; until then,
// and in tests that install nothing, a fixed-width canvas (10 pixels a byte) answers.

namespace platform {

class Canvas;

Canvas& measuringCanvas();
// Installs a canvas the caller keeps alive; nullptr returns to the fixed-width one.
// Returns the previously installed canvas (nullptr for the fixed-width one).
Canvas* installMeasuringCanvas(Canvas* canvas);

} // namespace platform
