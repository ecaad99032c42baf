#include "client/battle/BattleSystem.h"

#include "client/framework/GameContext.h"

namespace Brisko {

BattleSystem* BattleSystem::Instance() {
  auto* context = Velmora::Core::GameContext::Instance();
  return context ? context->GetSystem<BattleSystem>() : nullptr;
}

void BattleSystem::InitAsync(Velmora::Core::BootContextPtr ctx, Velmora::Core::InitCallback) {
  Init(ctx ? ctx->GameContext : nullptr);
}

}  // namespace Brisko
