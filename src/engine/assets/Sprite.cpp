/*
 * Builds sprites that take their size from an image, and looks them up by name in a sheet.
 */
#include "engine/assets/Sprite.h"

#include "engine/assets/SpriteSheet.h"

namespace Engine {

Sprite Sprite::FromImage(std::shared_ptr<const Image> image, std::string name) {
  Sprite sprite;
  sprite.Name = std::move(name);
  if (image) {
    sprite.W = image->Width;
    sprite.H = image->Height;
  }
  sprite.Texture = std::move(image);
  return sprite;
}

// The first match wins; the pointer leads into Sprites.
const Sprite* SpriteSheet::Find(std::string_view name) const {
  for (const Sprite& sprite : Sprites)
    if (sprite.Name == name) return &sprite;
  return nullptr;
}

}  // namespace Engine
