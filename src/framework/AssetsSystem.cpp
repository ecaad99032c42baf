#include "client/framework/AssetsSystem.h"

#include "client/framework/GameContext.h"
#include "client/framework/SettingsFactory.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/assets/JsonAsset.h"

namespace Velmora::Core {

void AssetsSystem::InitAsync(BootContextPtr ctx, InitCallback callback) {
  _context = ctx->GameContext;
  _context->StartRoutine(StartUp(ctx, std::move(callback)));
}

Engine::Routine AssetsSystem::StartUp(BootContextPtr ctx, InitCallback callback) {
  Engine::AssetCatalogue& catalogue = Engine::AssetCatalogue::Shared();
  auto init = catalogue.InitializeAsync();
  co_await init;
  GameContext* context = _context;
  auto settings = catalogue.LoadAssetsAsync<Engine::JsonAsset>(
      "settings",
      [context](std::shared_ptr<const Engine::JsonAsset> asset) { RegisterSetting(context, asset); });
  co_await settings;
  if (callback) callback(true, ctx);
}

void AssetsSystem::RegisterSetting(GameContext* context,
                                   const std::shared_ptr<const Engine::JsonAsset>& asset) {
  std::string error;
  auto setting = SettingsFactory::Shared().Create(asset->Document, &error);
  if (!setting) {
    GameContext::LogErrorFormat("[Assets] settings asset {0} ({1}) skipped: {2}", asset->Key, asset->File,
                                error);
    return;
  }
  try {
    context->AddSetting(setting);
  } catch (const VelmoraException& e) {
    GameContext::LogErrorFormat("[Assets] settings asset {0} skipped: {1}", asset->Key, e.what());
  }
}

}  // namespace Velmora::Core
