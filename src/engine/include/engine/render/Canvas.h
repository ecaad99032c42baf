#pragma once

#include <memory>
#include <string_view>

#include "engine/assets/Image.h"
#include "engine/scene/Geometry.h"

namespace Engine {

enum class HorizontalAlign { kLeft, kCenter, kRight };
enum class VerticalAlign { kTop, kMiddle, kBottom };

// A rectangle of a picture, in its pixels (top-left origin).
struct PixelRect {
  int X = 0, Y = 0, W = 0, H = 0;
  bool Empty() const { return W <= 0 || H <= 0; }
  bool operator==(const PixelRect&) const = default;
};

// Text as a drawable hands it to the canvas.
struct TextBlock {
  std::string_view Utf8;
  int FontSize = 36;  // in canvas units
  HorizontalAlign Align = HorizontalAlign::kCenter;
  VerticalAlign VAlign = VerticalAlign::kMiddle;
  bool Wrap = false;
  Color Colour{0, 0, 0, 255};
  // Shrinks the font, down to MinFontSize, until the text fits its box (TextMetrics::FittedSize).
  bool BestFit = false;
  int MinFontSize = 1;
};

// What drawables draw on. Rects are canvas units of the widget tree as laid out; the canvas applies
// what the widgets above ask for (turn and mirror, tint, opacity) and the fit to the output, so a
// drawable only says what goes where.
class Canvas {
 public:
  virtual ~Canvas() = default;

  // A rectangle of one colour.
  virtual void FillRect(const RectF& rect, Color color) = 0;
  // A part of a picture stretched over rect, its colours multiplied by color.
  virtual void DrawPicture(const std::shared_ptr<const Image>& picture, const PixelRect& part,
                           const RectF& rect, Color color) = 0;
  // Text inside box. scale is the widget's scale on the canvas (Geometry::Content.Scale): glyphs are
  // made at the unscaled size and stretched by it, so an animated scale makes no new glyphs.
  virtual void DrawText(const TextBlock& text, const RectF& box, Vec2 scale) = 0;
};

}  // namespace Engine
