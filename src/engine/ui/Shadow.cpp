/*
 * Makes a shadow by having the owner's enabled drawables paint again through a canvas that shifts
 * and tints their output. The wrapper lives only for one Draw call, and the shadow takes the
 * components' shape without knowing their kinds.
 */
#include "engine/ui/Shadow.h"

#include "engine/scene/LayoutReader.h"

namespace Engine::UI {

namespace {
uint8_t Mul(uint8_t a, uint8_t b) {
  // Multiplies channels as fractions of 255; the 127 rounds to nearest. For 128 and 128 that is
  // 16511 / 255, giving 64.
  return static_cast<uint8_t>((a * b + 127) / 255);
}

// Passes drawing on moved and darkened.
class ShadowCanvas final : public Canvas {
 public:
  ShadowCanvas(Canvas& inner, Vec2 offset, Color colour) : _inner(inner), _offset(offset), _colour(colour) {}

  void FillRect(const RectF& rect, Color color) override { _inner.FillRect(Moved(rect), Darker(color)); }
  void DrawPicture(const std::shared_ptr<const Image>& picture, const PixelRect& part, const RectF& rect,
                   Color color) override {
    _inner.DrawPicture(picture, part, Moved(rect), Darker(color));
  }
  void DrawText(const TextBlock& text, const RectF& box, Vec2 scale) override {
    TextBlock shadow = text;
    shadow.Colour = Darker(text.Colour);
    _inner.DrawText(shadow, Moved(box), scale);
  }

 private:
  RectF Moved(const RectF& r) const { return {r.X + _offset.X, r.Y + _offset.Y, r.W, r.H}; }
  Color Darker(Color c) const {
    return {Mul(c.R, _colour.R), Mul(c.G, _colour.G), Mul(c.B, _colour.B), Mul(c.A, _colour.A)};
  }

  Canvas& _inner;
  Vec2 _offset;
  Color _colour;
};
}  // namespace

void Shadow::Configure(const nlohmann::json& entry, LayoutReader& reader) {
  Offset = reader.Vector(entry, "offset", Offset);
  Colour = reader.ColorValue(entry, "color", Colour);
}

void Shadow::Draw(Canvas& canvas, const Widget::Geometry& at) const {
  if (!Owner() || Colour.A == 0) return;
  // The offset is in the widget's own units, so it grows with it: 2 at scale 3 moves the shadow by
  // 6.
  ShadowCanvas shadow(canvas, {Offset.X * at.Content.Scale.X, Offset.Y * at.Content.Scale.Y}, Colour);
  for (const auto& c : Owner()->Components()) {
    // Shadows are left out, this one included, or Draw would call itself without end.
    if (!c->Enabled || dynamic_cast<const Shadow*>(c.get())) continue;
    if (const Drawable* d = c->AsDrawable()) d->Draw(shadow, at);
  }
}

}  // namespace Engine::UI
