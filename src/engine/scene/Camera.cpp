/*
 * Turns a screen point into a ray for the camera's current pose, and finds the main camera through
 * the application. The ray code builds right and up vectors from Forward and Up, maps the pixel to
 * -1..1 on both axes, then shifts either the ray's origin (orthographic) or its direction
 * (perspective).
 */
#include "engine/scene/Camera.h"

#include <cmath>

#include "engine/core/Application.h"

namespace Engine {

namespace {
using Vec3 = Camera::Vec3;
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3 Normalized(const Vec3& v) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector comes back unchanged, which avoids a division by zero.
  if (length == 0.0f) return v;
  return {v[0] / length, v[1] / length, v[2] / length};
}
Vec3 Add(const Vec3& a, const Vec3& b, float scale) {
  return {a[0] + b[0] * scale, a[1] + b[1] * scale, a[2] + b[2] * scale};
}
}  // namespace

Camera::Ray Camera::ScreenPointToRay(float screenX, float screenY) const {
  const Vec3 forward = Normalized(Forward);
  // Left-handed like the scene: x right, y up, z forward.
  const Vec3 right = Normalized(Cross(Up, forward));
  const Vec3 up = Cross(forward, right);
  const float aspect = PixelHeight > 0.0f ? PixelWidth / PixelHeight : 1.0f;
  // -1..1 across the screen, y up.
  const float nx = PixelWidth > 0.0f ? screenX / PixelWidth * 2.0f - 1.0f : 0.0f;
  const float ny = PixelHeight > 0.0f ? 1.0f - screenY / PixelHeight * 2.0f : 0.0f;
  Ray ray;
  if (Orthographic) {
    ray.Origin = Add(Add(Position, right, nx * OrthographicSize * aspect), up, ny * OrthographicSize);
    ray.Direction = forward;
    return ray;
  }
  // FieldOfView is the full vertical angle in degrees, so pi / 360 halves and converts it in one
  // step: 60 gives tan(30 degrees), about 0.577, half the view's height one unit ahead.
  const float halfHeight = std::tan(FieldOfView * 3.14159265358979f / 360.0f);
  ray.Origin = Position;
  ray.Direction = Normalized(Add(Add(forward, right, nx * halfHeight * aspect), up, ny * halfHeight));
  return ray;
}

Camera& Application::MainCamera() {
  return Service<Camera>();
}

Camera& Camera::Main() {
  return Application::CurrentOrDetached().MainCamera();
}

}  // namespace Engine
