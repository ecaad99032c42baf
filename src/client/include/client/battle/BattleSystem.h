#pragma once

#include "client/framework/BaseSystem.h"

namespace Brisko {

// The room and match state and the battle board. Last in the boot list: it never reports.
class BattleSystem : public Velmora::Core::BaseSystem {
 public:
  static BattleSystem* Instance();
  void InitAsync(Velmora::Core::BootContextPtr ctx, Velmora::Core::InitCallback callback) override;
};

}  // namespace Brisko
