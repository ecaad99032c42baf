#pragma once

#include <optional>

#include "engine/scene/Geometry.h"

namespace Engine::UI {

// A short tween of a widget: scale, position (relative to where it stood when the clip began),
// opacity, turn (degrees, clockwise) and tint, each optional, eased smoothly over the duration. With
// Yoyo a track goes there and back.
struct AnimationClip {
  float Duration = 0.2f;
  bool Yoyo = false;
  std::optional<Vec2> ScaleFrom, ScaleTo;
  std::optional<Vec2> MoveBy;
  std::optional<float> AlphaFrom, AlphaTo;
  std::optional<float> RotationFrom, RotationTo;
  std::optional<Color> TintFrom, TintTo;
};

}  // namespace Engine::UI
