/*
 * Draws a white rounded square whose alpha carries the shape, for use as a stretchable background,
 * and shares one sprite per radius while somebody still holds it.
 */
#include "engine/platform/RoundedPicture.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Engine {

std::shared_ptr<const Sprite> RoundedPicture::Get(int radius) {
  // Weak references let a sprite die with its last user; the next request then draws it again.
  static std::map<int, std::weak_ptr<const Sprite>> cache;
  radius = std::clamp(radius, 1, 256);
  if (auto sprite = cache[radius].lock()) return sprite;
  // Two corners plus a middle of two pixels: radius 32 gives 66.
  const int size = radius * 2 + 2;
  auto image = std::make_shared<Image>();
  image->Width = image->Height = size;
  image->Pixels.assign(static_cast<size_t>(size) * size * 4, 255);
  const float half = static_cast<float>(size) / 2, r = static_cast<float>(radius);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Distance outside the inner square of side 2, measured against the corner radius.
      const float dx = std::max(0.0f, std::abs(static_cast<float>(x) + 0.5f - half) - 1);
      const float dy = std::max(0.0f, std::abs(static_cast<float>(y) + 0.5f - half) - 1);
      // Fades over one pixel at the rim. For radius 32 the corner pixel lies about 44.5 away and
      // gets 0, while the middle of an edge lies 31.5 away and gets 1.
      const float inside = std::clamp(r + 0.5f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      image->Pixels[(static_cast<size_t>(y) * size + x) * 4 + 3] = static_cast<uint8_t>(inside * 255);
    }
  auto sprite = std::make_shared<const Sprite>(Sprite::FromImage(image, "Rounded"));
  cache[radius] = sprite;
  return sprite;
}

}  // namespace Engine
