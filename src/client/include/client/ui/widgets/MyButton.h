#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"

namespace Brisko {

// Holds a button off for two seconds after each click, so a double tap acts once. Placed by a
// layout on a widget that carries a Button: {"type": "MyButton"}. While held off the button is
// shown faded.
class MyButton final : public Engine::ClonableComponent<MyButton> {
 public:
  static constexpr float kHoldSeconds = 2.0f;
  static constexpr float kHeldAlpha = 0.6f;

  MyButton() = default;
  // A copy starts released and finds its own button.
  MyButton(const MyButton& other) : Engine::ClonableComponent<MyButton>(other) {}

  std::string TypeName() const override { return "MyButton"; }
  void Start() override;
  void Update() override;

  bool isClick = false;
  float tempTime = 0;
  Engine::UI::Button* Btn = nullptr;

 private:
  void OnClick();
  float _alpha = 1;
};

}  // namespace Brisko
