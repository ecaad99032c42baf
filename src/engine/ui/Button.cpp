#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/scene/LayoutReader.h"
#include "engine/scene/Widget.h"
#include "engine/ui/Image.h"

namespace Engine::UI {

namespace {
uint8_t Shade(uint8_t channel, float factor) {
  return static_cast<uint8_t>(std::clamp(static_cast<float>(channel) * factor, 0.0f, 255.0f));
}
}  // namespace

void Button::Configure(const nlohmann::json& entry, LayoutReader& reader) {
  ConfigureSelectable(entry, reader);
  PressedShade = std::clamp(reader.Float(entry, "pressed", PressedShade), 0.0f, 1.0f);
}

void Button::OnPointerDown(Vec2) {
  Image* image = Owner() ? Owner()->GetComponent<Image>() : nullptr;
  if (!image || _pressed) return;
  _pressed = true;
  _releasedTint = image->Tint;
  _pressedTint = {Shade(image->Tint.R, PressedShade), Shade(image->Tint.G, PressedShade),
                  Shade(image->Tint.B, PressedShade), image->Tint.A};
  image->Tint = _pressedTint;
}

void Button::OnPointerUp(Vec2, bool over) {
  // The picture is back before the click runs, so a click action that tints it keeps its tint.
  Release();
  if (over && Interactable) Click();
}

void Button::Release() {
  if (!_pressed) return;
  _pressed = false;
  Image* image = Owner() ? Owner()->GetComponent<Image>() : nullptr;
  // Someone else tinted it while it was held: theirs wins.
  if (image && image->Tint == _pressedTint) image->Tint = _releasedTint;
}

void Button::Click() {
  OnClick.Raise();
}

}  // namespace Engine::UI
