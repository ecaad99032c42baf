/*
 * Puts a full-screen message over the game when configuration loading fails. Show waits until the
 * UI has its top layer, since a failure can come before the UI exists, and Build then adds the
 * panel once.
 */
#include "client/config/ConfigFailureNotice.h"

#include "client/ui/framework/UISystem.h"
#include "engine/scene/Widget.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Brisko {

namespace {

using Velmora::Core::UI::UISystem;

Engine::Widget* TopLayer() {
  UISystem* ui = UISystem::Instance();
  return ui ? ui->GetLayer(Velmora::Core::UI::UILayerType::kTopLayer) : nullptr;
}

void Build(Engine::Widget& layer, const std::string& message) {
  // The widget's name marks a notice already up, so a second call keeps the first message.
  if (layer.Find(ConfigFailureNotice::kWidgetName)) return;
  Engine::Widget* panel = layer.CreateChild(ConfigFailureNotice::kWidgetName);
  panel->Rect = Engine::RectTransform::Stretch();
  auto* shade = panel->AddComponent<Engine::UI::Image>();
  shade->Tint = Engine::Color{20, 24, 32, 230};
  shade->RaycastTarget = true;

  Engine::Widget* label = panel->CreateChild("Text");
  label->Rect = Engine::RectTransform::Stretch();
  label->Rect.SizeDelta = {-160, -400};
  auto* text = label->AddComponent<Engine::UI::Text>();
  text->Value = message;
  text->FontSize = 54;
  text->Wrap = true;
  text->Tint = Engine::Color{255, 255, 255, 255};
}

}  // namespace

// The message is taken by value because the routine outlives the call while it waits; a reference
// could dangle.
Engine::Routine ConfigFailureNotice::Show(std::string message) {
  co_await Engine::WaitUntil{[] { return TopLayer() != nullptr; }};
  if (Engine::Widget* layer = TopLayer()) Build(*layer, message);
}

}  // namespace Brisko
