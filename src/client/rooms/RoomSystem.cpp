#include "client/rooms/RoomSystem.h"

#include "client/framework/GameContext.h"

namespace Brisko {

RoomSystem* RoomSystem::Instance() {
  auto* context = Velmora::Core::GameContext::Instance();
  return context ? context->GetSystem<RoomSystem>() : nullptr;
}

}  // namespace Brisko
