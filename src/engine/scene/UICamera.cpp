/*
 * Converts points between canvas and screen space for a UI camera, using the CanvasScaler fit for
 * the current screen size. That size is worked out anew on each call, so the conversions follow a
 * resize.
 */
#include "engine/scene/UICamera.h"

#include "engine/render/CanvasScaler.h"
#include "engine/scene/Widget.h"

namespace Engine {

// Keeps the address of base, which must outlive this camera's use of it.
void UICamera::StackOn(const Camera& base) {
  Type = RenderType::kOverlay;
  StackedOn = &base;
}

// The base camera's size wins over a size set here; with neither, the canvas itself serves as the
// screen.
Vec2 UICamera::ScreenSize() const {
  if (StackedOn) return {StackedOn->PixelWidth, StackedOn->PixelHeight};
  if (_screen) return *_screen;
  const RectF canvas = Widget::CanvasRect();
  return {canvas.W, canvas.H};
}

Vec2 UICamera::CanvasToScreenPoint(Vec2 canvas) const {
  const Vec2 size = ScreenSize();
  return CanvasScaler::Fit(static_cast<int>(size.X), static_cast<int>(size.Y)).Apply(canvas);
}

Vec2 UICamera::ScreenToCanvasPoint(Vec2 screen) const {
  const Vec2 size = ScreenSize();
  return CanvasScaler::Fit(static_cast<int>(size.X), static_cast<int>(size.Y)).Inverse(screen);
}

float UICamera::ScaleFactor() const {
  const Vec2 size = ScreenSize();
  return CanvasScaler::Fit(static_cast<int>(size.X), static_cast<int>(size.Y)).Scale.X;
}

// Fills local even when the point lies outside the widget; the return value tells whether it was
// inside.
bool UICamera::ScreenPointToLocalPoint(const Widget& widget, Vec2 screen, Vec2* local) const {
  const Vec2 canvas = ScreenToCanvasPoint(screen);
  if (local) *local = widget.CanvasToLocalPoint(canvas);
  return widget.WorldRect().Contains(canvas);
}

}  // namespace Engine
