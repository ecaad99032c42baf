#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/UICamera.h"
#include "engine/scene/Widget.h"

namespace Velmora::Core::UI {

// The component on the root of the UI tree, naming its parts. The tree is built in, not loaded:
//   UIRoot
//     Canvas        full-screen reference frame for point conversions
//     BaseLayer     screens of the base layer
//     CommonLayer   dialogs and the battle screen; holds the Mask
//       Mask        full-screen touch blocker, moved to the end to sit above the screens below
//     TopLayer
class UIRoot final : public Engine::ClonableComponent<UIRoot> {
 public:
  std::string TypeName() const override { return "UIRoot"; }

  // Builds the built-in UI root tree; the returned widget carries the UIRoot component.
  static std::unique_ptr<Engine::Widget> CreateBuiltIn();

  Engine::Widget* BaseLayer = nullptr;
  Engine::Widget* CommonLayer = nullptr;
  Engine::Widget* TopLayer = nullptr;
  Engine::Widget* Mask = nullptr;
  Engine::Widget* Canvas = nullptr;
  Engine::UICamera UICamera;
};

}  // namespace Velmora::Core::UI
