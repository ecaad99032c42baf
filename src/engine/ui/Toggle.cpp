/*
 * Keeps an on/off state that flips when the pointer is released over the widget, and shows it
 * through the child named "Checkmark".
 */
#include "engine/ui/Toggle.h"

#include "engine/scene/LayoutReader.h"
#include "engine/scene/Widget.h"

namespace Engine::UI {

void Toggle::Configure(const nlohmann::json& entry, LayoutReader& reader) {
  ConfigureSelectable(entry, reader);
  _isOn = reader.Bool(entry, "isOn", false);
}

void Toggle::OnPointerUp(Vec2, bool over) {
  if (over && Interactable) SetIsOn(!_isOn);
}

void Toggle::SetIsOn(bool on) {
  // Listeners hear only real changes, and the checkmark is already updated when they are called.
  if (on == _isOn) return;
  _isOn = on;
  ShowCheckmark();
  OnValueChanged.Raise(on);
}

void Toggle::ShowCheckmark() {
  if (Owner())
    if (Widget* mark = Owner()->Find("Checkmark")) mark->SetActive(_isOn);
}

}  // namespace Engine::UI
