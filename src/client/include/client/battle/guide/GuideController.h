#pragma once

#include <memory>

#include "client/battle/guide/GuideMaterial.h"
#include "client/battle/guide/GuideType.h"
#include "engine/scene/WidgetHandle.h"
#include "engine/ui/TouchFilter.h"

namespace Brisko {

class GuideMask;
class RectGuide;

// Drives a highlight mask: gives the mask the material of the shape asked for, lets the rectangle
// highlight place the hole, and as the mask's touch filter catches every touch but those inside the
// target, which reach the widget beneath.
//   {"type": "GuideController", "rectMat": {"name": "RectMask", "shape": "rect"},
//    "circleMat": {"name": "CircleMask", "shape": "circle"}}
class GuideController final : public Engine::ClonableComponent<GuideController, Engine::UI::TouchFilter> {
 public:
  std::string TypeName() const override { return "GuideController"; }
  void Configure(const nlohmann::json& entry, Engine::LayoutReader& reader) override;
  // Takes its own mask picture and rectangle highlight; both materials must be set by then.
  void Awake() override;

  void Guide(Engine::Widget* root, Engine::Widget* target, GuideType type);
  void Guide(Engine::Widget* root, Engine::Widget* target, GuideType type, float scale, float time);
  // True (the mask catches the touch) without a target or outside it; false inside it.
  bool IsRaycastLocationValid(Engine::Vec2 point) const override;

  RectGuide* rectGuide = nullptr;
  std::shared_ptr<GuideMaterial> rectMat;
  std::shared_ptr<GuideMaterial> circleMat;
  GuideMask* mask = nullptr;
  Engine::WeakWidget target;

 private:
  // Keeps the target and gives the mask the shape's material; true for the rectangle.
  bool Prepare(Engine::Widget* target, GuideType type);
};

}  // namespace Brisko
