#pragma once

// Drawing passed on moved and with its colours multiplied by one colour: the copies under a widget
// that Shadow and Outline draw.

#include "engine/render/Canvas.h"
#include "engine/render/Drawable.h"

namespace Engine::UI {

class DarkCopyCanvas final : public Canvas {
 public:
  DarkCopyCanvas(Canvas& inner, Vec2 offset, Color colour)
      : _inner(inner), _offset(offset), _colour(colour) {}

  void FillRect(const RectF& rect, Color color) override { _inner.FillRect(Moved(rect), Darker(color)); }
  void DrawPicture(const std::shared_ptr<const Image>& picture, const PixelRect& part, const RectF& rect,
                   Color color) override {
    _inner.DrawPicture(picture, part, Moved(rect), Darker(color));
  }
  void DrawText(const TextBlock& text, const RectF& box, Vec2 scale) override {
    TextBlock copy = text;
    copy.Colour = Darker(text.Colour);
    _inner.DrawText(copy, Moved(box), scale);
  }

  // Draws every enabled drawable of owner except those of the Skip types onto this canvas.
  template <typename... Skip>
  void DrawOthers(const Widget& owner, const Widget::Geometry& at) {
    for (const auto& c : owner.Components()) {
      if (!c->Enabled || (dynamic_cast<const Skip*>(c.get()) || ...)) continue;
      if (const Drawable* d = c->AsDrawable()) d->Draw(*this, at);
    }
  }

 private:
  static uint8_t Mul(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); }
  RectF Moved(const RectF& r) const { return {r.X + _offset.X, r.Y + _offset.Y, r.W, r.H}; }
  Color Darker(Color c) const {
    return {Mul(c.R, _colour.R), Mul(c.G, _colour.G), Mul(c.B, _colour.B), Mul(c.A, _colour.A)};
  }

  Canvas& _inner;
  Vec2 _offset;
  Color _colour;
};

}  // namespace Engine::UI
