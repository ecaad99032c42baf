#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

// A picture stretched over its widget's rect, tinted; a plain tinted rectangle without a sprite.
//   {"type": "Image", "sprite": "Assets/GameRes/...", "color": "#FFFFFFFF", "raycast": true,
//    "slice": [left, top, right, bottom]}
// With "slice" (borders in sprite pixels, or one number for all four) the picture is drawn in nine
// pieces: corners keep their size, edges stretch along one axis, the centre fills the rest, so one
// small rounded panel serves every size.
class Image final : public ClonableComponent<Image, Graphic> {
 public:
  std::string TypeName() const override { return "Image"; }
  void Configure(const nlohmann::json& entry, LayoutReader& reader) override;

  std::shared_ptr<const Sprite> SpriteRef;
  std::string SpriteKey;  // where SpriteRef came from, for tools
  // Borders of the nine-slice in sprite pixels: left, top, right, bottom; all 0 draws unsliced.
  std::array<float, 4> Slice{0, 0, 0, 0};

  bool Sliced() const { return Slice[0] > 0 || Slice[1] > 0 || Slice[2] > 0 || Slice[3] > 0; }
};

}  // namespace Engine::UI
