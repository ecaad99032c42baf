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
// baked once at their final look and then copied plainly, and the part of the frame that held still
// for a while is kept as one picture and copied whole, under what moves (the same pixels as drawing
// it all again).
// SDL stays out of this header: the renderer handle is passed as an opaque pointer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Widget.h"

namespace Engine {

class CanvasRenderer {
 public:
  // sdlRenderer is an SDL_Renderer*; it must outlive this object. outputPixelFormat is the
  // SDL_PixelFormatEnum of the surface a software renderer draws into (0: its window's, or RGBA32).
  explicit CanvasRenderer(void* sdlRenderer, uint32_t outputPixelFormat = 0);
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

  // On a software renderer, frames copy their still part from a picture kept from earlier frames (on
  // unless turned off; off, every frame is drawn call by call). The output is the same either way.
  void SetReuseStillParts(bool reuse);
  // How the last frame was drawn: its drawing calls, how many of them came from the kept picture,
  // and whether the picture was made in that frame.
  struct FrameStats {
    size_t Calls = 0;
    size_t FromKept = 0;
    bool Remade = false;
  };
  FrameStats LastFrame() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace Engine
