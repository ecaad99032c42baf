#pragma once

#include <memory>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

// A picture stretched over its widget's rect, tinted; a plain tinted rectangle without a sprite.
//   {"type": "Image", "sprite": "Assets/GameRes/...", "color": "#FFFFFFFF", "raycast": true}
class Image final : public ClonableComponent<Image, Graphic> {
 public:
  std::string TypeName() const override { return "Image"; }
  void Configure(const nlohmann::json& entry, LayoutReader& reader) override;

  std::shared_ptr<const Sprite> SpriteRef;
  std::string SpriteKey;  // where SpriteRef came from, for tools
};

}  // namespace Engine::UI
