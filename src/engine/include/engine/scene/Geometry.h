#pragma once

#include <cstdint>

namespace Engine {

// A point or size in reference-canvas units (origin top-left, y down).
struct Vec2 {
  float X = 0;
  float Y = 0;
  bool operator==(const Vec2&) const = default;
};

// An axis-aligned rectangle: top-left corner and size.
struct RectF {
  float X = 0;
  float Y = 0;
  float W = 0;
  float H = 0;

  // True when the point lies inside (edges on the top-left are inside, bottom-right outside).
  bool Contains(Vec2 p) const { return p.X >= X && p.Y >= Y && p.X < X + W && p.Y < Y + H; }
  Vec2 Center() const { return {X + W / 2, Y + H / 2}; }
  bool operator==(const RectF&) const = default;
};

// Straight-alpha RGBA colour, 8 bits per channel.
struct Color {
  uint8_t R = 255;
  uint8_t G = 255;
  uint8_t B = 255;
  uint8_t A = 255;
  bool operator==(const Color&) const = default;
};

}  // namespace Engine
