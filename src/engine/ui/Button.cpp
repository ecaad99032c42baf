#include "engine/ui/Button.h"

namespace Engine::UI {

void Button::Configure(const nlohmann::json& entry, LayoutReader& reader) {
  ConfigureSelectable(entry, reader);
}

void Button::OnPointerUp(Vec2, bool over) {
  if (over && Interactable) Click();
}

void Button::Click() {
  OnClick.Raise();
}

}  // namespace Engine::UI
