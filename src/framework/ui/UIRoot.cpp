#include "client/ui/framework/UIRoot.h"

#include "client/ui/framework/UISystem.h"
#include "engine/ui/Image.h"

namespace Velmora::Core::UI {

std::unique_ptr<Engine::Widget> UIRoot::CreateBuiltIn() {
  auto root = std::make_unique<Engine::Widget>("UIRoot");
  root->Rect = Engine::RectTransform::Stretch();
  auto* component = root->AddComponent<UIRoot>();
  auto layer = [&](const char* name) {
    Engine::Widget* w = root->CreateChild(name);
    w->Rect = Engine::RectTransform::Stretch();
    return w;
  };
  component->Canvas = layer("Canvas");
  component->BaseLayer = layer("BaseLayer");
  component->CommonLayer = layer("CommonLayer");
  component->TopLayer = layer("TopLayer");
  // The mask lives among the common screens: moved to the end it covers every screen shown before
  // and stays under the one created next.
  Engine::Widget* mask = component->CommonLayer->CreateChild("Mask");
  mask->Rect = Engine::RectTransform::Stretch();
  mask->Tag = UISystem::kMaskNoPassTag;
  auto* image = mask->AddComponent<Engine::UI::Image>();
  image->Tint = {45, 25, 8, 160};  // the palette's Mask: a warm dark, see docs/UI_LOOK.md
  image->RaycastTarget = true;
  mask->SetActive(false);
  component->Mask = mask;
  return root;
}

}  // namespace Velmora::Core::UI
