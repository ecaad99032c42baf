#pragma once

#include "engine/scene/Component.h"

namespace Engine::UI {

// Lines up the active children of its widget left to right, every frame, the whole row centred in
// the widget: a button that is shown later (or hidden again) moves its neighbours, so the row
// never leaves a hole. A child keeps its vertical anchors, its position on that axis and its size.
//   {"type": "HorizontalLayoutGroup", "spacing": 60}
class HorizontalLayoutGroup final : public ClonableComponent<HorizontalLayoutGroup> {
 public:
  std::string TypeName() const override { return "HorizontalLayoutGroup"; }
  void Configure(const nlohmann::json& entry, LayoutReader& reader) override;
  void Update() override { Arrange(); }

  // Places the children now.
  void Arrange();

  float Spacing = 0;
};

}  // namespace Engine::UI
