#pragma once

#include <string>

#include "engine/render/Canvas.h"
#include "engine/scene/Geometry.h"

namespace Engine::UI {

// Immediate-mode drawing for overlays such as a frame-rate counter: components draw from their
// OnGui() while the renderer runs its GUI pass, after the widget trees. Coordinates are screen
// pixels from the top-left corner of the output, not canvas units.
class ImmediateGui {
 public:
  // Draws a text label at the top-left of rect; does nothing outside the GUI pass.
  static void Label(const RectF& screenRect, const std::string& text, int fontSize, Color color);
  // True while a GUI pass is running.
  static bool Drawing();

  // Renderers hand their canvas (in screen pixels) for the GUI pass, and nullptr after it.
  static void SetCanvas(Canvas* canvas);
};

}  // namespace Engine::UI
