#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

enum class ImageType {
  kSimple,  // the picture stretched over the rect
  kSliced,  // nine pieces: corners at their size, edges stretched along, the centre both ways
};

// A picture over its widget's rect, tinted; a plain tinted rectangle without a sprite. A sliced
// image keeps the picture's border (the sprite's own, or the layout's) at its size whatever the rect,
// so a panel with rounded corners can take any size.
//   {"type": "Image", "sprite": "Assets/GameRes/...", "color": "#FFFFFFFF", "raycast": true,
//    "slice": 72 or [left, top, right, bottom], "imageType": "simple|sliced", "sliceScale": 1,
//    "fillCenter": true}
// "slice" (one width for all sides, or four) gives the border and makes the image sliced;
// "imageType": "sliced" alone uses the border the sprite's sheet gives it.
class Image final : public ClonableComponent<Image, Graphic> {
 public:
  std::string TypeName() const override { return "Image"; }
  void Configure(const nlohmann::json& entry, LayoutReader& reader) override;
  void Draw(Canvas& canvas, const Widget::Geometry& at) const override;
  // A plain rectangle without a picture and with a solid tint hides what lies beneath it.
  bool CoversOpaquely(const Widget::Geometry& at) const override;

  std::shared_ptr<const Sprite> SpriteRef;
  std::string SpriteKey;  // where SpriteRef came from, for tools

  ImageType Type = ImageType::kSimple;
  // The layout's own border in picture pixels (left, top, right, bottom), for a plain picture file,
  // which carries none. Any width above 0 makes the image sliced with this border.
  std::array<float, 4> Slice{0, 0, 0, 0};
  // Canvas units per picture pixel of the border: 0.5 draws the corners at half their size.
  float SliceScale = 1;
  bool FillCenter = true;

  // The border a sliced drawing keeps: the layout's Slice, else the sprite's.
  SpriteBorder SliceBorder() const;
  // True when it is drawn in nine pieces.
  bool Sliced() const;

 private:
  void DrawSliced(Canvas& canvas, const Widget::Geometry& at, const PixelRect& part) const;
};

}  // namespace Engine::UI
