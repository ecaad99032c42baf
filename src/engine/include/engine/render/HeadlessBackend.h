#pragma once

// The backend without a window: the frames run as usual and nothing is shown. The scene is drawn
// into an offscreen software surface when a screenshot is asked for (or every frame when
// RenderEveryFrame is set, for measuring). Needs no display and no video driver.

#include <memory>

#include "engine/render/DisplayBackend.h"

namespace Engine {

class CanvasRenderer;

class HeadlessBackend final : public DisplayBackend {
 public:
  // An output of the configured canvas size, one pixel per unit.
  HeadlessBackend();
  HeadlessBackend(int pixelWidth, int pixelHeight);
  ~HeadlessBackend() override;

  void Render() override;
  bool SaveScreenshot(const std::string& file, std::string* error) override;
  int PixelWidth() const override { return _width; }
  int PixelHeight() const override { return _height; }
  // Draws the current scene into the surface now.
  void DrawNow();
  // The RGBA8 pixel at (x, y) of the last drawing (for tests).
  uint32_t PixelAt(int x, int y) const;
  // The renderer drawing into the surface (its caches, for tests and benchmarks); nullptr when the
  // offscreen renderer could not be made.
  const CanvasRenderer* Renderer() const;
  CanvasRenderer* Renderer();

  bool RenderEveryFrame = false;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  int _width;
  int _height;
};

}  // namespace Engine
