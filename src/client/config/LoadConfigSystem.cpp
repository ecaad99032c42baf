#include "client/config/LoadConfigSystem.h"

#include "client/common/Constant.h"
#include "client/config/ConfigFailureNotice.h"
#include "client/config/SheetException.h"
#include "client/framework/GameContext.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Paths.h"

namespace Brisko {

using Velmora::Core::GameContext;

void LoadConfigSystem::InitAsync(Velmora::Core::BootContextPtr ctx, Velmora::Core::InitCallback callback) {
  // Set before any routine starts, because later methods start their own routines through this
  // pointer.
  _context = ctx->GameContext;
  _context->StartRoutine(StartLoadGameConfig(ctx, std::move(callback)));
}

bool LoadConfigSystem::ReadTables(const std::vector<uint8_t>& bytes, std::string* reason) {
  table.Clear();
  sheet::SheetReader reader(bytes);
  // The body's checksum is taken while the body is read, in the same pass over its bytes; a body that
  // fails part-way still has the rest hashed, so a damaged file is named as such either way.
  auto checkChecksum = [&reader] {
    if (reader.FinishChecksum() != 0) GameContext::LogError("combine file crack!");
  };
  try {
    const int header = reader.ReadHeader(sheet::Table::GetBuildID(), sheet::SheetReader::Checksum::AsRead);
    // Any mismatch before the checksum means the bytes are not a table file of this build, and reading
    // on from the middle of the header yields garbage. A checksum mismatch still loads the body.
    if (header != 0) {
      GameContext::LogError("combine file crack!");
      *reason = "the header check gave " + std::to_string(header) + " (not a table file of this build)";
      return false;
    }
    sheet::Table::Deserialize(table, reader);
    checkChecksum();
    return true;
  } catch (const sheet::SheetException& e) {
    checkChecksum();
    table.Clear();
    *reason = e.what();
    return false;
  }
}

void LoadConfigSystem::Fail(const std::string& playerText, const std::string& reason) {
  GameContext::LogErrorFormat("[Config] {0}", reason);
  // Only the first failure is kept and shown. Later ones are still logged with their own reason,
  // but the event then carries the first message again.
  if (_failureMessage.empty()) {
    _failureMessage = playerText;
    _failureReason = reason;
    if (_context) _context->StartRoutine(ConfigFailureNotice::Show(_failureMessage));
  }
  ConfigFailed.Raise(_failureMessage);
}

Engine::Routine LoadConfigSystem::StartLoadGameConfig(Velmora::Core::BootContextPtr ctx,
                                                      Velmora::Core::InitCallback callback) {
  const std::string url =
      Engine::HttpClient::FileUrl(Engine::Paths::StreamingAssetsPath()) + "/" + kSheetFileName;
  Engine::HttpOptions options;
  // Restricts the request to local files, since the tables ship with the game.
  options.Protocols = "file";
  auto request = Engine::HttpClient::Shared().Send(url, options);
  co_await request;
  std::string reason;
  if (!request->Succeeded()) {
    Fail(kTablesFailedText, "cannot read the table file: " + request->Error());
  } else if (!ReadTables(request->Body(), &reason)) {
    Fail(kTablesFailedText, "cannot parse the table file " + url + ": " + reason);
  } else {
    // Hands out the address of a member and not a copy, so this system must outlive whoever uses
    // the table.
    ctx->PushData<sheet::Table>(&table);
    // Not awaited: the boot sequence goes on while the pictures load, and PictureProgress tells
    // how far they are.
    _context->StartRoutine(LoadItemImageSprite());
  }
  // Reports true after a failure as well, so boot goes on; listeners learn of the failure through
  // ConfigFailed.
  if (callback) callback(true, ctx);
}

Engine::Routine LoadConfigSystem::LoadItemImageSprite() {
  Engine::AssetCatalogue& catalogue = Engine::AssetCatalogue::Shared();
  for (const sheet::ItemDefine& item : table.Item) {
    const int32_t id = item.ID;
    auto handle = catalogue.LoadAssetAsync<Engine::Sprite>(item.ResPath);
    co_await handle;
    // A missing picture still takes its place, so the progress count reaches its end.
    itemImageSprites[id] = handle->Succeeded() ? handle->Result() : std::make_shared<const Engine::Sprite>();
  }
  auto atlas = catalogue.LoadAssetAsync<Engine::SpriteSheet>(kCardAtlasKey);
  co_await atlas;
  if (!atlas->Succeeded()) {
    Fail(kPicturesFailedText, "cannot load the card pictures: " + atlas->Error());
    co_return;
  }
  for (const sheet::CardDefine& card : table.Card) {
    if (petsImageSprites.count(card.ID)) continue;
    const Engine::Sprite* sprite = atlas->Result()->Find(card.ResPath);
    if (!sprite)
      GameContext::LogWarningFormat("[Config] card {0}: the card atlas has no picture {1}", card.ID,
                                    card.ResPath);
    petsImageSprites[card.ID] =
        sprite ? std::make_shared<const Engine::Sprite>(*sprite) : std::make_shared<const Engine::Sprite>();
  }
  // Without its default heads the game still plays: heads fall back to the card picture.
  auto heads = catalogue.LoadAssetAsync<Engine::SpriteSheet>(kHeadSheetKey);
  co_await heads;
  if (heads->Succeeded()) {
    headImageSprites.clear();
    for (const Engine::Sprite& head : heads->Result()->Sprites)
      headImageSprites.push_back(std::make_shared<const Engine::Sprite>(head));
  } else {
    GameContext::LogWarningFormat("[Config] no default heads ({0}); players without a picture share one",
                                  heads->Error());
  }
  VELMORA_LOG("------------>resourceImage load success");
  ResourceLoadSuccess = true;
}

LoadConfigSystem::SpritePtr LoadConfigSystem::DefaultHead(uint32_t uid) const {
  if (!headImageSprites.empty()) return headImageSprites[uid % headImageSprites.size()];
  auto it = petsImageSprites.find(Constant::DefaultIconId);
  return it == petsImageSprites.end() ? nullptr : it->second;
}

void LoadConfigSystem::GetImageSprite(const std::string& path, ImageRef image) {
  if (auto it = imageSprites.find(path); it != imageSprites.end()) {
    // A picture known to be missing leaves the image with what it had.
    if (image && it->second) image->SpriteRef = it->second;
    return;
  }
  // Requests for the same path made before the first has finished each start a load. The first
  // result stored is kept, and each callback reads it from the cache.
  _context->StartRoutine(LoadImageSprite(path, [this, path, image] {
    if (auto it = imageSprites.find(path); it != imageSprites.end() && it->second && image)
      image->SpriteRef = it->second;
  }));
}

Engine::Routine LoadConfigSystem::LoadImageSprite(std::string path, std::function<void()> OnFinish) {
  auto handle = Engine::AssetCatalogue::Shared().LoadAssetAsync<Engine::Sprite>(path);
  co_await handle;
  // Failed or not, the outcome is stored (the catalogue has logged why it failed) and the waiting
  // caller hears of it: a missing picture is asked for once, not again at every use.
  imageSprites.emplace(path, handle->Succeeded() ? handle->Result() : nullptr);
  if (OnFinish) OnFinish();
}

void LoadConfigSystem::GetMyHeadIcon(const std::string& path, ImageRef image) {
  // One avatar is kept whatever the path: once it is there, a different path still gets the same
  // picture.
  if (MyHeadIconSprite) {
    if (image) image->SpriteRef = MyHeadIconSprite;
    return;
  }
  _context->StartRoutine(DownLoadImgUserHead(path, [this, image] {
    if (image && MyHeadIconSprite) image->SpriteRef = MyHeadIconSprite;
  }));
}

Engine::HttpOptions LoadConfigSystem::HeadPictureOptions() {
  Engine::HttpOptions options;
  options.Protocols = "http,https";
  options.ConnectTimeoutSeconds = 5;
  options.TimeoutSeconds = 10;
  // The download may be at most 1 MiB. The pixel limit below is separate, because a small
  // compressed file can unpack into a very large image.
  options.MaxBodyBytes = 1u << 20;
  options.DecodeImage = true;
  options.MaxImagePixels = 1024 * 1024;
  return options;
}

Engine::Routine LoadConfigSystem::DownLoadImgUserHead(std::string path, std::function<void()> OnFinish) {
  auto request = Engine::HttpClient::Shared().Send(path, HeadPictureOptions());
  co_await request;
  if (!request->Succeeded()) {
    GameContext::LogWarningFormat("[Config] avatar download failed: {0}", request->Error());
    // Unlike LoadImageSprite, a failure is not remembered and OnFinish is not called: the image
    // keeps what it had, and the next GetMyHeadIcon tries again.
    co_return;
  }
  MyHeadIconSprite = std::make_shared<const Engine::Sprite>(Engine::Sprite::FromImage(request->Picture()));
  if (OnFinish) OnFinish();
}

float LoadConfigSystem::PictureProgress() const {
  const size_t total = table.Item.size() + table.Card.size();
  // With no rows there is nothing to divide by, so the progress is all or nothing.
  if (total == 0) return ResourceLoadSuccess ? 1.0f : 0.0f;
  return static_cast<float>(itemImageSprites.size() + petsImageSprites.size()) / static_cast<float>(total);
}

}  // namespace Brisko
