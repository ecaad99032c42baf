/*
 * Finds the UI system through the current game context; null when there is no context.
 */
#include "client/ui/framework/UISystem.h"

#include "client/framework/GameContext.h"

namespace Velmora::Core::UI {

UISystem* UISystem::Instance() {
  GameContext* context = GameContext::Instance();
  return context ? context->GetSystem<UISystem>() : nullptr;
}

}  // namespace Velmora::Core::UI
