#pragma once

#include "engine/scene/ActionList.h"
#include "engine/ui/Selectable.h"

namespace Engine::UI {

// A press and release over the same interactable button is a click.
//   {"type": "Button", "interactable": true}
class Button final : public ClonableComponent<Button, Selectable> {
 public:
  std::string TypeName() const override { return "Button"; }
  void Configure(const nlohmann::json& entry, LayoutReader& reader) override;
  void OnPointerUp(Vec2 point, bool over) override;

  // Runs the click actions (the input system calls it for a completed click).
  void Click();
  ActionList<> OnClick;
};

}  // namespace Engine::UI
