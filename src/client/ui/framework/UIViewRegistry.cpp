#include "client/ui/framework/UIViewRegistry.h"

#include "engine/ui/BuiltInComponents.h"

namespace Velmora::Core::UI {

void UIViewRegistry::RegisterAll() {
  Engine::UI::RegisterBuiltInComponents();
  // Screens of the game: Add<UIMainView>("UIMainView"); ...
}

}  // namespace Velmora::Core::UI
