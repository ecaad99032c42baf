#pragma once

#include "engine/scene/Component.h"

namespace Engine::UI {

// Stacks the active children of its widget top to bottom, each below the one before, every frame:
// a child keeps its horizontal anchors and size, and is placed by its top edge. With "fit" the
// widget's own height follows its content, so a scroll area around it knows how far to go.
//   {"type": "VerticalLayoutGroup", "spacing": 16, "padding": 24, "fit": true}
class VerticalLayoutGroup final : public ClonableComponent<VerticalLayoutGroup> {
 public:
  std::string TypeName() const override { return "VerticalLayoutGroup"; }
  void Configure(const nlohmann::json& entry, LayoutReader& reader) override;
  void Update() override { Arrange(); }

  // Places the children now.
  void Arrange();

  float Spacing = 0;
  float Padding = 0;  // above the first child and below the last
  bool Fit = false;
};

}  // namespace Engine::UI
