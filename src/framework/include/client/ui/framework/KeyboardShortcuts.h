#pragma once

#include <string>

#include "engine/input/InputSystem.h"

namespace Engine::UI {
class Button;
}

namespace Velmora::Core::UI {

class UISystem;

// What Enter and Escape do on the screens, as a desktop player expects. Escape presses the close or
// cancel button of whatever lies on top (a dialog, a screen, the platform's sign-in prompt), exactly
// as a click would; with none, the topmost screen decides (the battle asks before leaving). Enter that
// no input field took presses the login button when it is on top.
class KeyboardShortcuts {
 public:
  // Takes the keys of the live input system for as long as this object lives.
  explicit KeyboardShortcuts(UISystem& ui);
  ~KeyboardShortcuts();
  KeyboardShortcuts(const KeyboardShortcuts&) = delete;
  KeyboardShortcuts& operator=(const KeyboardShortcuts&) = delete;

  void OnKey(Engine::InputSystem::Key key);
  // The topmost shown, interactable button of that name that a tap at its middle would reach (not
  // under the mask or another screen), or nullptr.
  static Engine::UI::Button* ReachableButton(const std::string& name);

 private:
  UISystem& _ui;
  Engine::InputSystem* _input = nullptr;
};

}  // namespace Velmora::Core::UI
