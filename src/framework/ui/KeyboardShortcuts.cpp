/*
 * Turns key presses into clicks on named buttons of the current scene. A key handler installed on
 * the input system tries a list of button names, and each name is searched through the widget
 * trees from the top of the drawing order down. When no escape button can be pressed, the topmost
 * screen's model gets the key instead.
 */
#include "client/ui/framework/KeyboardShortcuts.h"

#include "client/ui/framework/UIModel.h"
#include "client/ui/framework/UISystem.h"
#include "engine/scene/Orientation.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

namespace Velmora::Core::UI {

namespace {

// Close before cancel: on a question, closing runs neither of its answers.
const char* const kEscapeButtons[] = {"BtnClose", "CloseBtn", "BtnCancel"};
const char* const kEnterButtons[] = {"LoginButton"};

// Depth first from the top of the drawing order: the last root and the last child first.
Engine::UI::Button* TopmostReachable(Engine::Widget& w, const std::string& name, Engine::InputSystem& input) {
  // An inactive or dying widget hides its whole subtree from the search.
  if (!w.ActiveSelf() || w.PendingDestroy()) return nullptr;
  const auto& children = w.Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (Engine::UI::Button* found = TopmostReachable(**it, name, input)) return found;
  if (w.Name() != name) return nullptr;
  auto* button = w.GetComponent<Engine::UI::Button>();
  if (!button || !button->Enabled || !button->Interactable) return nullptr;
  // A ray at the button's centre must hit the button itself, so one covered there by a mask or
  // another screen is not pressed.
  return input.Raycast(Engine::DrawnCenter(w)).Target == button ? button : nullptr;
}

bool PressFirstReachable(const char* const* names, size_t count) {
  // The order of names outranks the drawing order: a reachable BtnClose wins over a BtnCancel
  // drawn above it.
  for (size_t i = 0; i < count; ++i)
    if (Engine::UI::Button* button = KeyboardShortcuts::ReachableButton(names[i])) {
      button->Click();
      return true;
    }
  return false;
}

}  // namespace

KeyboardShortcuts::KeyboardShortcuts(UISystem& ui) : _ui(ui), _input(Engine::InputSystem::Current()) {
  if (_input) _input->SetKeyHandler([this](Engine::InputSystem::Key key) { OnKey(key); });
}

KeyboardShortcuts::~KeyboardShortcuts() {
  // Another input system may have become current since; then the stored pointer is only compared,
  // never followed.
  if (_input && Engine::InputSystem::Current() == _input) _input->SetKeyHandler(nullptr);
}

Engine::UI::Button* KeyboardShortcuts::ReachableButton(const std::string& name) {
  Engine::Scene* scene = Engine::Scene::Current();
  Engine::InputSystem* input = Engine::InputSystem::Current();
  if (!scene || !input) return nullptr;
  const auto& roots = scene->Roots();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    if (Engine::UI::Button* found = TopmostReachable(**it, name, *input)) return found;
  return nullptr;
}

void KeyboardShortcuts::OnKey(Engine::InputSystem::Key key) {
  if (key == Engine::InputSystem::Key::kEnter) {
    PressFirstReachable(kEnterButtons, std::size(kEnterButtons));
    return;
  }
  if (PressFirstReachable(kEscapeButtons, std::size(kEscapeButtons))) return;
  const auto& models = _ui.Models();
  // A topmost screen that is still loading has no view and ignores the key.
  if (!models.empty() && models.back()->View()) models.back()->OnEscape();
}

}  // namespace Velmora::Core::UI
