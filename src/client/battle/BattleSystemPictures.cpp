// Head pictures from the addresses in other players' profiles, and pictures from the catalogue.
//
// An address another player sends is outside input: only http and https are fetched, with short
// time-outs, a cap on the body and on the size its header declares; the picture is decoded on the
// engine's worker, and the default head stays on any failure. A downloaded head is kept by address
// for the rest of the room, and an address that failed is not asked again.
//
// What a server's room notices can start is bounded: at most one download per player slot runs at a
// time (a head wanted meanwhile waits for a free one), and only so many addresses are remembered.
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

constexpr size_t kMostHeadDownloads = 10;
constexpr size_t kMostKnownHeads = 64;

// Keeps a memory of addresses from growing with every notice: past the bound it starts afresh (the
// heads on screen keep their pictures).
template <typename Container>
void MakeRoom(Container& known) {
  if (known.size() >= kMostKnownHeads) known.clear();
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
  StartHeadDownloads();
}

void BattleSystem::StartHeadDownloads() {
  if (!_context) return;
  for (const auto& [image, url] : _headWanted) {
    if (_headsLoading.size() >= kMostHeadDownloads) return;
    // One download per address: images waiting for the same one take it when it lands.
    if (_headsLoading.contains(url) || _heads.contains(url) || _failedHeads.contains(url)) continue;
    if (!Engine::WidgetRegistry::Resolve(image)) continue;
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
    MakeRoom(_failedHeads);
    _failedHeads.insert(url);
    for (auto it = _headWanted.begin(); it != _headWanted.end();)
      it = it->second == url ? _headWanted.erase(it) : std::next(it);
    StartHeadDownloads();
    co_return;
  }
  auto sprite = std::make_shared<const Engine::Sprite>(Engine::Sprite::FromImage(request->Picture()));
  MakeRoom(_heads);
  _heads[url] = sprite;
  for (auto it = _headWanted.begin(); it != _headWanted.end();) {
    if (it->second != url) {
      ++it;
      continue;
    }
    if (Engine::Widget* w = Engine::WidgetRegistry::Resolve(it->first)) W::SetSprite(w, "", sprite);
    it = _headWanted.erase(it);
  }
  StartHeadDownloads();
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
