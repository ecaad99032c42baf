#pragma once

#include "engine/scene/ActionList.h"
#include "engine/ui/Selectable.h"

namespace Engine::UI {

// An on/off switch flipped by a click; its child "Checkmark" is shown while on.
//   {"type": "Toggle", "isOn": false, "interactable": true}
class Toggle final : public ClonableComponent<Toggle, Selectable> {
 public:
  std::string TypeName() const override { return "Toggle"; }
  void Configure(const nlohmann::json& entry, LayoutReader& reader) override;
  void OnPointerUp(Vec2 point, bool over) override;
  void Start() override { ShowCheckmark(); }

  bool IsOn() const { return _isOn; }
  // Sets the value; the change actions run when it changed.
  void SetIsOn(bool on);
  ActionList<bool> OnValueChanged;

 private:
  void ShowCheckmark();
  bool _isOn = false;
};

}  // namespace Engine::UI
