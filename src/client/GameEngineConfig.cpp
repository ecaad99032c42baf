#include "client/GameEngineConfig.h"

#include "client/config/LoadConfigSystem.h"

namespace Brisko {

Engine::EngineConfig GameEngineConfig::Make() {
  Engine::EngineConfig config;
  // Stored data, the lock and the device id are found under this id: it must not change.
  config.ProductName = "Brisko";
  config.ProductId = "brisko";
  config.CanvasWidth = kCanvasWidth;
  config.CanvasHeight = kCanvasHeight;
#ifdef __EMSCRIPTEN__
  // The page carries a subset of the same face, the characters of the game and common ones for names
  // and chat (web/CMakeLists.txt), and no emoji font: the whole one alone outweighs the game.
  config.TextFont = {"/fonts/BriskoText.otf", 0, 0};
#else
  // Face 2 of the collection is the Simplified Chinese one (fonts-noto-cjk).
  config.TextFont = {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2, 0};
  // A bitmap font with a single 109 px strike (fonts-noto-color-emoji).
  config.EmojiFont = {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", 0, 109};
#endif
  config.DataFolderMarker = LoadConfigSystem::kSheetFileName;
  config.SignIn = {.Title = "TapTap 登录",
                   .Prompt = "请输入你的 TapTap 昵称",
                   .Placeholder = "昵称",
                   .EmptyNickname = "昵称不能为空",
                   .Cancel = "取消",
                   .Confirm = "登录"};
  return config;
}

void GameEngineConfig::Install() {
  Engine::EngineConfig::Install(Make());
}

}  // namespace Brisko
