#pragma once

#include <array>

#include "engine/core/EngineConfig.h"

namespace Engine {

// The scene's main camera: where it stands, where it looks, and how it projects. Screen points are
// in pixels with the origin at the top-left corner of the screen (the same as pointer input).
class Camera {
 public:
  using Vec3 = std::array<float, 3>;
  struct Ray {
    Vec3 Origin{};
    Vec3 Direction{};  // unit length
    Vec3 PointAt(float distance) const {
      return {Origin[0] + Direction[0] * distance, Origin[1] + Direction[1] * distance,
              Origin[2] + Direction[2] * distance};
    }
  };

  Vec3 Position{0.0f, 1.0f, -10.0f};
  Vec3 Forward{0.0f, 0.0f, 1.0f};  // need not be unit length
  Vec3 Up{0.0f, 1.0f, 0.0f};
  bool Orthographic = false;
  float FieldOfView = 60.0f;      // vertical, in degrees (perspective)
  float OrthographicSize = 5.0f;  // half the visible height, in world units (orthographic)
  // The screen it draws to; made at the size of the configured canvas.
  float PixelWidth = EngineConfig::Current().CanvasWidth;
  float PixelHeight = EngineConfig::Current().CanvasHeight;

  // The ray from the camera through a screen point.
  Ray ScreenPointToRay(float screenX, float screenY) const;

  // The main camera of the scene (one always exists): the current application's
  // (Application::MainCamera()).
  static Camera& Main();
};

}  // namespace Engine
