#pragma once

#include "render/DrawOp.h"

struct SDL_Renderer;

namespace Engine {

// Makes the SDL calls of recorded drawing calls, setting the clip only when it changes.
class DrawOpRunner {
 public:
  explicit DrawOpRunner(SDL_Renderer* renderer) : _renderer(renderer) {}
  void Run(const DrawOp::Look& look);
  // Clears the whole width x height target to black (the bars beside a letter-boxed canvas), unless
  // first, the first call to be made on it (or nullptr), paints all of it anyway.
  void Clear(const DrawOp::Look* first, int width, int height);
  // Turns the clip off.
  void Unclip();
  // Forgets which clip is set (the render target changed, which brings its own): the next call sets
  // its own.
  void Reset() { _known = false; }

 private:
  void SetClip(bool clipped, const PixelBox& clip);

  SDL_Renderer* _renderer;
  bool _known = false;
  bool _clipped = false;
  PixelBox _clip;
};

}  // namespace Engine
