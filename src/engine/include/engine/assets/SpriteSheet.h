#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/assets/Sprite.h"

namespace Engine {

// One atlas picture cut into named rectangles.
struct SpriteSheet {
  std::shared_ptr<const Image> Texture;
  std::vector<Sprite> Sprites;

  // The sprite with this name, or nullptr.
  const Sprite* Find(std::string_view name) const;
};

}  // namespace Engine
