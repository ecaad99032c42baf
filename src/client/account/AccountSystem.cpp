#include "client/account/AccountSystem.h"

#include "client/framework/GameContext.h"

namespace Brisko {

AccountSystem* AccountSystem::Instance() {
  auto* context = Velmora::Core::GameContext::Instance();
  return context ? context->GetSystem<AccountSystem>() : nullptr;
}

void AccountSystem::InitAsync(Velmora::Core::BootContextPtr ctx, Velmora::Core::InitCallback callback) {
  Init(ctx ? ctx->GameContext : nullptr);
  _bootContext = std::move(ctx);
  _bootCallback = std::move(callback);
}

void AccountSystem::DetectConnectStatus() {
  if (loginFlag) return;
  if (heartBeatTime - lastAckTime <= 10) return;
  loginFlag = true;
  Velmora::Core::GameContext::LogWarning("[Account] connection lost");
}

void AccountSystem::PostLogin(std::function<void(bool)> done) {
  ++_postLoginCount;
  _postLoginCallback = std::move(done);
}

}  // namespace Brisko
