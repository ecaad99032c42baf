#pragma once

#include <functional>
#include <string>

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

  using LabelSink = std::function<void(const RectF&, const std::string&, int, Color)>;
  // Used by renderers around their GUI pass.
  static void SetSink(LabelSink sink);
};

}  // namespace Engine::UI
