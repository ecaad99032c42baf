#pragma once

#include <memory>
#include <string>

#include "engine/assets/Image.h"

namespace Engine {

// A rectangle of a texture that is drawn as one picture.
struct Sprite {
  std::shared_ptr<const Image> Texture;
  int X = 0, Y = 0, W = 0, H = 0;  // in texture pixels, top-left origin
  float PivotX = 0.5f, PivotY = 0.5f;
  std::string Name;

  // The whole image, pivot at its centre (an empty sprite for a null image).
  static Sprite FromImage(std::shared_ptr<const Image> image, std::string name = {});
  bool Empty() const { return !Texture || W <= 0 || H <= 0; }
};

}  // namespace Engine
