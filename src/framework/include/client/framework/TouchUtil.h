#pragma once

#include <cstdint>
#include <utility>

namespace Velmora::Core {

// Screen-to-world helpers.
class TouchUtil {
 public:
  // The grid cell (floor x, floor z) where the main camera's ray through the screen point meets the
  // ground plane y = 0 (the ray's origin when the ray runs parallel to it).
  static std::pair<int32_t, int32_t> ScreenToBlock(float screenX, float screenY);
};

}  // namespace Velmora::Core
