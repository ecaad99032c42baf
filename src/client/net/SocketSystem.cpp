#include "client/net/SocketSystem.h"

#include "client/framework/GameContext.h"

namespace Brisko {

SocketSystem* SocketSystem::Instance() {
  auto* context = Velmora::Core::GameContext::Instance();
  return context ? context->GetSystem<SocketSystem>() : nullptr;
}

}  // namespace Brisko
