#pragma once

// Draws widget trees onto an SDL renderer (a window's or an offscreen software one).
//
// Features: sprites from Engine::Image (RGBA8) as lazily created, cached textures; tinted
// rectangles; UTF-8 text through SDL_ttf with Noto Sans CJK (alignment, wrapping, cached runs);
// group opacity; clipping to scroll areas; letter-boxed fit of the reference canvas.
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

  // The font file and face used for text (defaults to Noto Sans CJK SC).
  static std::string DefaultFontPath();
  static constexpr int kDefaultFontFace = 2;
  // False (with the reason logged once) when the font cannot be opened; text is then skipped.
  bool FontAvailable();

  // Clears to the bar colour and draws the roots in order, fitted into pixelWidth x pixelHeight.
  void DrawFrame(const std::vector<const Widget*>& roots, int pixelWidth, int pixelHeight);
  // Textures and text runs currently cached (for tests and benchmarks).
  size_t CachedTextures() const;
  size_t CachedTextRuns() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace Engine
