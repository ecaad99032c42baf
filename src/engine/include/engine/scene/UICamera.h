#pragma once

#include <optional>

#include "engine/scene/Camera.h"
#include "engine/scene/Geometry.h"

namespace Engine {

class Widget;

// The camera that draws the UI canvas. It renders alone as a base camera, or as an overlay stacked
// on the scene's main camera (drawn after it, sharing its screen). Screen points are pixels of
// that screen, origin top-left; canvas points are reference units (the configured canvas).
class UICamera {
 public:
  enum class RenderType { kBase, kOverlay };

  RenderType Type = RenderType::kBase;
  // The camera this one is stacked on as an overlay, or nullptr.
  const Camera* StackedOn = nullptr;

  // Makes this an overlay on the given camera.
  void StackOn(const Camera& base);
  // The pixel size of the screen this camera draws to (the base camera's when stacked; the canvas
  // size, one pixel per unit, until one is set).
  Vec2 ScreenSize() const;
  void SetScreenSize(Vec2 pixels) { _screen = pixels; }

  Vec2 CanvasToScreenPoint(Vec2 canvas) const;
  Vec2 ScreenToCanvasPoint(Vec2 screen) const;
  // Screen pixels per canvas unit.
  float ScaleFactor() const;
  // A screen point in a widget's own units from its pivot; false when it lies outside the widget.
  bool ScreenPointToLocalPoint(const Widget& widget, Vec2 screen, Vec2* local) const;

 private:
  std::optional<Vec2> _screen;
};

}  // namespace Engine
