#pragma once

#include "engine/scene/Geometry.h"
#include "engine/scene/RectTransform.h"

namespace Engine {

// Fits the reference canvas (EngineConfig) into a pixel area without distortion, centred, with bars
// on the sides or at the top and bottom (letter-boxing).
struct CanvasScaler {
  // The transform from canvas units to pixels of an output of this size.
  static Transform2D Fit(int pixelWidth, int pixelHeight);
  // A window point (in the window's own units) to canvas units, for a window whose drawable is
  // pixelWidth x pixelHeight while the window measures windowWidth x windowHeight (HiDPI).
  static Vec2 WindowToCanvas(Vec2 windowPoint, int windowWidth, int windowHeight, int pixelWidth,
                             int pixelHeight);
  // A canvas rect to window units (for placing the IME candidate window).
  static RectF CanvasToWindow(const RectF& canvas, int windowWidth, int windowHeight, int pixelWidth,
                              int pixelHeight);
};

}  // namespace Engine
