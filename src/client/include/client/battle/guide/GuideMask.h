#pragma once

#include <memory>

#include "client/battle/guide/GuideMaterial.h"
#include "engine/ui/Graphic.h"

namespace Brisko {

// The picture of a highlight mask: a dim colour over its whole rect with a hole where its material
// says. It lies over the UI root it highlights in (stretched over it), so the material's root units
// are its own.
//   {"type": "GuideMask", "color": "#2D1908A0", "material": {"name": "RectMask", "shape": "rect"}}
class GuideMask final : public Engine::ClonableComponent<GuideMask, Engine::UI::Graphic> {
 public:
  std::string TypeName() const override { return "GuideMask"; }
  void Configure(const nlohmann::json& entry, Engine::LayoutReader& reader) override;
  void Draw(Engine::Canvas& canvas, const Engine::Widget::Geometry& at) const override;

  // Shared with whoever assigned it: the highlight writes into it, the mask reads it when drawing.
  std::shared_ptr<GuideMaterial> material;

  // A material from a layout entry {"name": ..., "shape": "rect" | "circle"}; nullptr for none.
  static std::shared_ptr<GuideMaterial> ReadMaterial(const nlohmann::json& entry, const char* field,
                                                     Engine::LayoutReader& reader);

 private:
  void DrawRectHole(Engine::Canvas& canvas, const Engine::RectF& all, const Engine::RectF& hole) const;
  void DrawCircleHole(Engine::Canvas& canvas, const Engine::RectF& all, Engine::Vec2 centre,
                      float radius) const;
};

}  // namespace Brisko
