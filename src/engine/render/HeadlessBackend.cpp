/*
 * Draws the current scene without a window: SDL's software renderer paints into a surface in
 * memory, which can be saved as a PNG or read pixel by pixel. The canvas exists only if the SDL
 * renderer could be made, so a null canvas turns drawing into a no-op and makes a screenshot fail.
 * Reading a pixel draws nothing; it sees what the last draw left.
 */
#include "engine/render/HeadlessBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include "log/Log.h"
#include "engine/render/CanvasRenderer.h"
#include "render/SceneRoots.h"

namespace Engine {

struct HeadlessBackend::Impl {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<CanvasRenderer> canvas;

  ~Impl() {
    // Users go before what they use: the canvas was built on the renderer, which paints into the
    // surface.
    canvas.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

HeadlessBackend::HeadlessBackend()
    : HeadlessBackend(static_cast<int>(Widget::CanvasRect().W), static_cast<int>(Widget::CanvasRect().H)) {}

HeadlessBackend::HeadlessBackend(int pixelWidth, int pixelHeight)
    : _impl(std::make_unique<Impl>()), _width(std::max(1, pixelWidth)), _height(std::max(1, pixelHeight)) {
  _impl->surface = SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_RGBA32);
  if (_impl->surface) _impl->renderer = SDL_CreateSoftwareRenderer(_impl->surface);
  if (!_impl->renderer) {
    Log::Error(std::string("[Render] offscreen renderer unavailable: ") + SDL_GetError());
    return;
  }
  _impl->canvas = std::make_unique<CanvasRenderer>(_impl->renderer, SDL_PIXELFORMAT_RGBA32);
}

HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::DrawNow() {
  if (!_impl->canvas) return;
  _impl->canvas->DrawFrame(CurrentSceneRoots(), _width, _height);
  // SDL may still hold queued commands; flushing puts them in the surface's memory, which is read
  // directly.
  SDL_RenderFlush(_impl->renderer);
}

void HeadlessBackend::Render() {
  if (RenderEveryFrame) DrawNow();
}

bool HeadlessBackend::SaveScreenshot(const std::string& file, std::string* error) {
  if (!_impl->canvas) {
    if (error) *error = "no offscreen renderer";
    return false;
  }
  // Draws afresh even when RenderEveryFrame is off.
  DrawNow();
  if (IMG_SavePNG(_impl->surface, file.c_str()) != 0) {
    if (error) *error = std::string("cannot write ") + file + ": " + IMG_GetError();
    return false;
  }
  return true;
}

const CanvasRenderer* HeadlessBackend::Renderer() const {
  return _impl->canvas.get();
}

CanvasRenderer* HeadlessBackend::Renderer() {
  return _impl->canvas.get();
}

// Outside the surface the result is 0, the same as a fully transparent black pixel.
uint32_t HeadlessBackend::PixelAt(int x, int y) const {
  SDL_Surface* s = _impl->surface;
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
  const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
  const uint8_t* p = row + x * 4;
  // RGBA32 keeps bytes in R, G, B, A order on any endianness, so 255, 128, 0, 255 gives
  // 0xFF8000FF.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace Engine
