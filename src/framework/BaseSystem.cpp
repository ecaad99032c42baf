#include "client/framework/BaseSystem.h"

namespace Velmora::Core {

bool BaseSystem::Init(GameContext* context) {
  _context = context;
  return true;
}

void BaseSystem::InitAsync(BootContextPtr ctx, InitCallback callback) {
  Init(ctx ? ctx->GameContext : nullptr);
  if (callback) callback(true, std::move(ctx));
}

}  // namespace Velmora::Core
