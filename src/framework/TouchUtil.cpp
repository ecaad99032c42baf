#include "client/framework/TouchUtil.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Camera.h"

namespace Velmora::Core {

namespace {
// A ray that meets the plane very far away must not overflow the cell index.
int32_t Cell(float coordinate) {
  if (!std::isfinite(coordinate)) return 0;
  const double cell = std::floor(static_cast<double>(coordinate));
  return static_cast<int32_t>(std::clamp(cell, -2147483648.0, 2147483647.0));
}
}  // namespace

std::pair<int32_t, int32_t> TouchUtil::ScreenToBlock(float screenX, float screenY) {
  const Engine::Camera::Ray ray = Engine::Camera::Main().ScreenPointToRay(screenX, screenY);
  // Signed distance to the plane y = 0 along the ray; behind the camera it is negative, and a
  // parallel ray stays at its origin.
  const float distance = ray.Direction[1] == 0.0f ? 0.0f : -ray.Origin[1] / ray.Direction[1];
  const Engine::Camera::Vec3 point = ray.PointAt(distance);
  return {Cell(point[0]), Cell(point[2])};
}

}  // namespace Velmora::Core
