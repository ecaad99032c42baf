/*
 * Connects the shared asset catalogue to the UI layer through two functions: one starts an
 * asynchronous layout load per key, the other loads sprites synchronously. Each layout request
 * wraps one catalogue handle and forwards every call to it, so releasing the request gives that
 * handle back to the catalogue.
 */
#include "client/ui/framework/CatalogueLayouts.h"

#include <map>

#include "engine/assets/AssetCatalogue.h"

namespace Velmora::Core::UI {

namespace {
class CatalogueLayoutRequest final : public LayoutRequest {
 public:
  explicit CatalogueLayoutRequest(std::shared_ptr<Engine::AssetHandle<Engine::LayoutAsset>> handle)
      : _handle(std::move(handle)) {}
  bool IsDone() const override { return _handle->IsDone(); }
  bool Succeeded() const override { return _handle->Succeeded(); }
  std::string Error() const override { return _handle->Error(); }
  std::shared_ptr<const Engine::LayoutAsset> Result() const override { return _handle->Result(); }
  void Release() override { Engine::AssetCatalogue::Shared().Release(_handle); }

 private:
  std::shared_ptr<Engine::AssetHandle<Engine::LayoutAsset>> _handle;
};
}  // namespace

LayoutLoader CatalogueLayouts::Loader() {
  return [](const std::string& key) -> std::shared_ptr<LayoutRequest> {
    return std::make_shared<CatalogueLayoutRequest>(
        Engine::AssetCatalogue::Shared().LoadAssetAsync<Engine::LayoutAsset>(key));
  };
}

Engine::SpriteSource CatalogueLayouts::Sprites() {
  // Shared by all copies of the returned function. The weak entries do not keep a sprite alive by
  // themselves.
  auto cache = std::make_shared<std::map<std::string, std::weak_ptr<const Engine::Sprite>>>();
  return [cache](const std::string& key, std::string* error) -> std::shared_ptr<const Engine::Sprite> {
    if (auto it = cache->find(key); it != cache->end())
      if (auto sprite = it->second.lock()) return sprite;
    auto sprite = Engine::AssetCatalogue::Shared().LoadSync<Engine::Sprite>(key, error);
    // Replaces an expired entry; a failed load is not stored, so the next call tries again.
    if (sprite) (*cache)[key] = sprite;
    return sprite;
  };
}

}  // namespace Velmora::Core::UI
