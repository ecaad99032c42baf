#pragma once

#include <memory>

#include "client/framework/BaseSystem.h"
#include "engine/core/Routine.h"

namespace Engine {
struct JsonAsset;
}

namespace Velmora::Core {

// Makes the asset catalogue ready and registers every settings asset (label "settings") with the
// context. Never registered itself (UseOnce). Reports success once both waits are over, whatever
// they gave: a missing setting shows up when someone asks for it.
class AssetsSystem : public BaseSystem {
 public:
  AssetsSystem() { _useOnce = true; }

  void InitAsync(BootContextPtr ctx, InitCallback callback) override;

  // Builds the settings object of one loaded asset and registers it; failures are logged.
  static void RegisterSetting(GameContext* context, const std::shared_ptr<const Engine::JsonAsset>& asset);

 private:
  Engine::Routine StartUp(BootContextPtr ctx, InitCallback callback);
};

}  // namespace Velmora::Core
