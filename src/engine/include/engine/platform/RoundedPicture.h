#pragma once

#include <memory>

#include "engine/assets/Sprite.h"

namespace Engine {

// A white rounded square made in code (2 * radius + 2 pixels wide), for platform overlays that
// cannot rely on the game's pictures: draw it sliced by radius and tint it.
class RoundedPicture {
 public:
  static std::shared_ptr<const Sprite> Get(int radius);
};

}  // namespace Engine
