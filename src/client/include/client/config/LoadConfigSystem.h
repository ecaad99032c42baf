#pragma once

// Loads the configuration tables at boot, then the item and card pictures the screens draw from.
//
// Failure: a table file that cannot be read or parsed (or whose header is not of this build), and
// a card atlas that does not load, are logged with their reason ("[Config] ...") and recorded in
// LoadFailed()/FailureMessage(), and ConfigFailed is raised. The boot still goes on, so the UI
// exists and the login screen shows the message (in a confirm box without actions) instead of a
// login button that would never come. Pictures are then never reported complete.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/config/Table.h"
#include "client/framework/BaseSystem.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/WidgetHandle.h"
#include "engine/ui/Image.h"

namespace Brisko {

class LoadConfigSystem : public Velmora::Core::BaseSystem {
 public:
  using SpritePtr = std::shared_ptr<const Engine::Sprite>;
  using ImageRef = Engine::ComponentRef<Engine::UI::Image>;

  static constexpr const char* kSheetFileName = "SheetData.bin";
  static constexpr const char* kCardAtlasKey = "Assets/GameRes/UI/Pets/UIPets";
  // The default heads of players without a picture of their own.
  static constexpr const char* kHeadSheetKey = "Assets/GameRes/UI/Heads/UIHeads";
  // What the player is told when the tables or the card pictures cannot be loaded.
  static constexpr const char* kTablesFailedText = " 游戏配置文件损坏，请重新安装游戏";
  static constexpr const char* kPicturesFailedText = " 游戏图片资源加载失败，请重新安装游戏";

  sheet::Table table;
  std::map<int32_t, SpritePtr> itemImageSprites;
  bool ResourceLoadSuccess = false;
  std::map<int32_t, SpritePtr> petsImageSprites;
  std::map<std::string, SpritePtr> imageSprites;
  SpritePtr MyHeadIconSprite;
  // The default heads, in the sheet's order (empty until loaded, or when the sheet is missing).
  std::vector<SpritePtr> headImageSprites;

  // The head of a player without a picture: one of the default heads, the same for a uid every
  // time, so the seats of a room tell their players apart; the card picture of
  // Constant::DefaultIconId while no default head is loaded; nullptr when neither is.
  SpritePtr DefaultHead(uint32_t uid) const;

  void InitAsync(Velmora::Core::BootContextPtr ctx, Velmora::Core::InitCallback callback) override;

  // Reads the table file, pushes a pointer to table into the boot context (PushData<sheet::Table>,
  // read back with GetData<sheet::Table, sheet::Table*>), reports the boot step, then starts the
  // picture loading.
  Engine::Routine StartLoadGameConfig(Velmora::Core::BootContextPtr ctx,
                                      Velmora::Core::InitCallback callback);
  // Fills itemImageSprites (one item at a time), petsImageSprites (one atlas) and
  // headImageSprites (one sheet, optional), then sets ResourceLoadSuccess.
  Engine::Routine LoadItemImageSprite();
  // Puts the picture with this asset key on the image, loading and caching it on first use.
  void GetImageSprite(const std::string& path, ImageRef image);
  Engine::Routine LoadImageSprite(std::string path, std::function<void()> OnFinish);
  // How a head picture is fetched from an address that came from outside: http or https only, short
  // time-outs, a cap on the body, and refused undecoded when its header declares more than
  // 1024 x 1024 pixels (heads are drawn at about 100 units).
  static Engine::HttpOptions HeadPictureOptions();
  // Puts the player's avatar on the image, downloading it from the address on first use.
  void GetMyHeadIcon(const std::string& path, ImageRef image);
  Engine::Routine DownLoadImgUserHead(std::string path, std::function<void()> OnFinish);

  // Share of the pictures in their caches: (items + cards loaded) / (items + cards in the tables).
  float PictureProgress() const;

  // True once the tables or the card pictures failed to load; the message is for the player.
  bool LoadFailed() const { return !_failureMessage.empty(); }
  const std::string& FailureMessage() const { return _failureMessage; }
  const std::string& FailureReason() const { return _failureReason; }
  // Raised with the player's message when a load fails.
  Engine::Event<const std::string&> ConfigFailed;

  // Reads a whole table file into table (Clear first); false with the reason on failure. Logs
  // "combine file crack!" for a header that does not check out.
  bool ReadTables(const std::vector<uint8_t>& bytes, std::string* reason);

 private:
  void Fail(const std::string& playerText, const std::string& reason);

  std::string _failureMessage;
  std::string _failureReason;
};

}  // namespace Brisko
