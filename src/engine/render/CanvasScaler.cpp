/*
 * Fits the canvas into the output at one uniform scale, centred, and converts between window
 * coordinates and canvas units through that same fit.
 */
#include "engine/render/CanvasScaler.h"

#include <algorithm>

#include "engine/scene/Widget.h"

namespace Engine {

Transform2D CanvasScaler::Fit(int pixelWidth, int pixelHeight) {
  const RectF canvas = Widget::CanvasRect();
  // The smaller ratio keeps the whole canvas visible: a 100 x 50 canvas in 400 x 300 pixels gets
  // min(4, 6) = 4, leaving bars of 50 above and below.
  const float s = canvas.W > 0 && canvas.H > 0 ? std::min(static_cast<float>(pixelWidth) / canvas.W,
                                                          static_cast<float>(pixelHeight) / canvas.H)
                                               : 1.0f;
  Transform2D t;
  t.Scale = {s, s};
  t.Offset = {(static_cast<float>(pixelWidth) - canvas.W * s) / 2,
              (static_cast<float>(pixelHeight) - canvas.H * s) / 2};
  return t;
}

Vec2 CanvasScaler::WindowToCanvas(Vec2 p, int windowWidth, int windowHeight, int pixelWidth,
                                  int pixelHeight) {
  // Window units can differ from pixels on high-density displays, so the point becomes pixels
  // before the fit is undone; points over the bars land outside the canvas, unclamped.
  const float dx = windowWidth > 0 ? static_cast<float>(pixelWidth) / static_cast<float>(windowWidth) : 1;
  const float dy = windowHeight > 0 ? static_cast<float>(pixelHeight) / static_cast<float>(windowHeight) : 1;
  return Fit(pixelWidth, pixelHeight).Inverse({p.X * dx, p.Y * dy});
}

RectF CanvasScaler::CanvasToWindow(const RectF& canvas, int windowWidth, int windowHeight, int pixelWidth,
                                   int pixelHeight) {
  const RectF px = Fit(pixelWidth, pixelHeight).Apply(canvas);
  const float dx = pixelWidth > 0 ? static_cast<float>(windowWidth) / static_cast<float>(pixelWidth) : 1;
  const float dy = pixelHeight > 0 ? static_cast<float>(windowHeight) / static_cast<float>(pixelHeight) : 1;
  return {px.X * dx, px.Y * dy, px.W * dx, px.H * dy};
}

}  // namespace Engine
