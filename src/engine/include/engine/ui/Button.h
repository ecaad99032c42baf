#pragma once

#include "engine/scene/ActionList.h"
#include "engine/scene/Geometry.h"
#include "engine/ui/Selectable.h"

namespace Engine::UI {

// A press and release over the same interactable button is a click. While it is held down, the
// picture on the button's widget is darkened by "pressed" (a factor on its tint), so a player sees
// the press land.
//   {"type": "Button", "interactable": true, "pressed": 0.8}
class Button final : public ClonableComponent<Button, Selectable> {
 public:
  Button() = default;
  // A copy starts released, whatever the template was doing.
  Button(const Button& other)
      : ClonableComponent<Button, Selectable>(other),
        PressedShade(other.PressedShade),
        OnClick(other.OnClick) {}

  std::string TypeName() const override { return "Button"; }
  void Configure(const nlohmann::json& entry, LayoutReader& reader) override;
  void OnPointerDown(Vec2 point) override;
  void OnPointerUp(Vec2 point, bool over) override;
  void OnDestroy() override { Release(); }

  // Runs the click actions (the input system calls it for a completed click).
  void Click();
  bool Pressed() const { return _pressed; }

  float PressedShade = 0.8f;  // 1 shows no press
  ActionList<> OnClick;

 private:
  void Release();

  bool _pressed = false;
  Color _releasedTint;
  Color _pressedTint;
};

}  // namespace Engine::UI
