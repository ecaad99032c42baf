#pragma once

#include <memory>
#include <string>

#include "engine/assets/Image.h"

namespace Engine {

// The widths of a picture's rim that a sliced drawing keeps unstretched, in picture pixels.
struct SpriteBorder {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Empty() const { return Left <= 0 && Top <= 0 && Right <= 0 && Bottom <= 0; }
  bool operator==(const SpriteBorder&) const = default;
};

// A rectangle of a texture that is drawn as one picture.
struct Sprite {
  std::shared_ptr<const Image> Texture;
  int X = 0, Y = 0, W = 0, H = 0;  // in texture pixels, top-left origin
  float PivotX = 0.5f, PivotY = 0.5f;
  std::string Name;
  // The rim kept at its size when the picture is drawn sliced (rounded panel corners).
  SpriteBorder Border;

  // The whole image, pivot at its centre (an empty sprite for a null image).
  static Sprite FromImage(std::shared_ptr<const Image> image, std::string name = {});
  bool Empty() const { return !Texture || W <= 0 || H <= 0; }
};

}  // namespace Engine
