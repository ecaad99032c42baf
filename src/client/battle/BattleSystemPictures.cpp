// Head pictures from the addresses in other players' profiles, and pictures from the catalogue.
//
// An address another player sends is outside input: only http and https are fetched, with short
// time-outs, a cap on the body and on the size its header declares; the picture is decoded on the
// engine's worker, and the default head stays on any failure. A downloaded head is kept by address
// for the rest of the room, and an address that failed is not asked again.
#include "battle/BattleWidgets.h"
#include "client/battle/BattleSystem.h"
#include "client/common/Constant.h"
#include "client/config/LoadConfigSystem.h"
#include "client/framework/GameContext.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Image.h"

namespace Brisko {

using Velmora::Core::GameContext;
namespace W = BattleWidgets;

namespace {

bool IsWebAddress(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

std::shared_ptr<const Engine::Sprite> BattleSystem::DefaultHead(uint32_t uid) const {
  return configSystem ? configSystem->DefaultHead(uid) : nullptr;
}

void BattleSystem::ShowHead(Engine::Widget* slot, std::shared_ptr<const Engine::Sprite> sprite) {
  Engine::Widget* head = slot ? slot->Find("HeadIcon") : nullptr;
  if (!head) return;
  _headWanted.erase(head->Handle());
  W::SetSprite(head, "", std::move(sprite));
}

void BattleSystem::DownLoadImgUserHead(const std::string& url, ImageRef image) {
  Engine::UI::Image* target = image.Get();
  if (!target) return;
  if (auto cached = _heads.find(url); cached != _heads.end()) {
    target->SpriteRef = cached->second;
    target->Enabled = true;
    return;
  }
  if (!IsWebAddress(url)) {
    GameContext::LogWarning("[Battle] head picture address is not http or https; keeping the default head");
    return;
  }
  if (_failedHeads.contains(url)) return;
  _headWanted[target->Owner()->Handle()] = url;
  // One download per address: images waiting for the same one take it when it lands.
  if (!_headsLoading.contains(url) && _context) {
    _headsLoading.insert(url);
    _context->StartRoutine(DownloadHead(url));
  }
}

Engine::Routine BattleSystem::DownloadHead(std::string url) {
  auto request = Engine::HttpClient::Shared().Send(url, LoadConfigSystem::HeadPictureOptions());
  co_await request;
  _headsLoading.erase(url);
  if (!request->Succeeded() || !request->Picture()) {
    GameContext::LogWarningFormat("[Battle] head picture download failed ({0}); keeping the default head",
                                  request->Error());
    _failedHeads.insert(url);
    for (auto it = _headWanted.begin(); it != _headWanted.end();)
      it = it->second == url ? _headWanted.erase(it) : std::next(it);
    co_return;
  }
  auto sprite = std::make_shared<const Engine::Sprite>(Engine::Sprite::FromImage(request->Picture()));
  _heads[url] = sprite;
  for (auto it = _headWanted.begin(); it != _headWanted.end();) {
    if (it->second != url) {
      ++it;
      continue;
    }
    if (Engine::Widget* w = Engine::WidgetRegistry::Resolve(it->first)) W::SetSprite(w, "", sprite);
    it = _headWanted.erase(it);
  }
}

void BattleSystem::LoadTexture(const std::string& path, ImageRef image, std::function<void()> onFinish) {
  if (_context) _context->StartRoutine(LoadTextureRoutine(path, image, std::move(onFinish)));
}

Engine::Routine BattleSystem::LoadTextureRoutine(std::string path, ImageRef image,
                                                 std::function<void()> onFinish) {
  auto handle = Engine::AssetCatalogue::Shared().LoadAssetAsync<Engine::Sprite>(path);
  co_await handle;
  if (handle && handle->Succeeded())
    if (Engine::UI::Image* target = image.Get()) {
      target->SpriteRef = handle->Result();
      target->Enabled = target->SpriteRef != nullptr;
    }
  if (onFinish) onFinish();
}

}  // namespace Brisko
