#pragma once

// Draws widget trees onto an SDL renderer (a window's or an offscreen software one).
//
// Features: every enabled component that is a Drawable draws itself through the Canvas (pictures,
// sliced pictures, text, filled rects, and whatever new drawables a game adds); widget turns and
// mirrors, tints and opacity carried down the tree; pictures as lazily created, cached textures
// (copied, not blended, when opaque); UTF-8 text through SDL_ttf with the configured fonts (emoji
// composed from the emoji font; cached runs); clipping to scroll areas; letter-boxed fit of the
// reference canvas; the immediate-mode GUI pass in screen pixels. On a software renderer, pictures
// that would take SDL's slow paths (tinted, faded, turned, mirrored, or blended while scaled) are
// baked once at their final look and then copied plainly.
// SDL stays out of this header: the renderer handle is passed as an opaque pointer.

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Widget.h"

namespace Engine {

class CanvasRenderer {
 public:
  // sdlRenderer is an SDL_Renderer*; it must outlive this object.
  explicit CanvasRenderer(void* sdlRenderer);
  ~CanvasRenderer();
  CanvasRenderer(const CanvasRenderer&) = delete;
  CanvasRenderer& operator=(const CanvasRenderer&) = delete;

  // False (with the reason logged once) when the configured text font cannot be opened; text is
  // then skipped.
  bool FontAvailable();

  // Clears to the bar colour and draws the roots in order, fitted into pixelWidth x pixelHeight.
  void DrawFrame(const std::vector<const Widget*>& roots, int pixelWidth, int pixelHeight);
  // Textures, text runs and baked pictures currently cached (for tests and benchmarks).
  size_t CachedTextures() const;
  size_t CachedTextRuns() const;
  size_t CachedBakes() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace Engine
