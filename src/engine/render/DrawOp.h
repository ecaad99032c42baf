#pragma once

// One drawing call of a frame as it goes to SDL, written down before it is made. A software renderer
// that keeps the still part of frames records the calls of its walk and makes them once the walk is
// over, some of them from a picture kept from earlier frames (StillBackdrop); other renderers make
// each call as it comes.

#include <array>
#include <cstdint>

#include "engine/scene/Geometry.h"

struct SDL_Texture;

namespace Engine {

// A rectangle of output pixels.
struct PixelBox {
  int X = 0, Y = 0, W = 0, H = 0;
  bool Empty() const { return W <= 0 || H <= 0; }
  bool Overlaps(const PixelBox& o) const {
    return !Empty() && !o.Empty() && X < o.X + o.W && o.X < X + W && Y < o.Y + o.H && o.Y < Y + H;
  }
  // The smallest box holding both.
  PixelBox Joined(const PixelBox& o) const;
  PixelBox Intersected(const PixelBox& o) const;
  int64_t Area() const { return Empty() ? 0 : static_cast<int64_t>(W) * H; }
  bool operator==(const PixelBox&) const = default;
};

struct DrawOp {
  enum class Kind : uint8_t {
    kCopy,        // a rectangle of a texture onto whole pixels (SDL_RenderCopy)
    kCopyTurned,  // the same turned and perhaps mirrored about its centre (SDL_RenderCopyExF)
    kFill,        // a rectangle of one colour (SDL_RenderFillRectF)
    kFillTurned,  // a turned rectangle of one colour, as two triangles (SDL_RenderGeometry)
  };
  // Everything that decides the pixels the call lays down, given its texture's pixels (which never
  // change while the texture lives).
  struct Look {
    Kind What = Kind::kCopy;
    bool Blended = false;      // blended over what is there, else written over it
    bool WholeSource = false;  // the whole texture, not Source
    bool Mirrored = false;
    bool Clipped = false;
    Color Colour;  // a copy's colour and opacity modulation, a fill's colour
    SDL_Texture* Texture = nullptr;
    PixelBox Source;
    PixelBox Dest;  // kCopy
    RectF DestF;    // kCopyTurned and kFill
    float Degrees = 0;
    std::array<Vec2, 4> Corners{};  // kFillTurned, in pixels
    PixelBox Clip;
    bool operator==(const Look&) const = default;
  };

  Look Is;
  // The output pixels the call may touch (a little more for turned ones), inside its clip.
  PixelBox Bounds;
  // Who made the call and how many it had made before in this frame: together they name the call
  // from one frame to the next.
  const void* Owner = nullptr;
  int Index = 0;
  // The frame in which its look last changed.
  uint64_t ChangedAt = 0;
};

// The output pixels a call may touch.
PixelBox BoundsOf(const DrawOp::Look& look);
// True when the call lays opaque colour on every pixel of a width x height output (a screen's solid
// background): nothing made before it shows.
bool PaintsWhole(const DrawOp::Look& look, int width, int height);

}  // namespace Engine
