#include "client/GameEngineConfig.h"

#include "client/config/LoadConfigSystem.h"

namespace Brisko {

Engine::EngineConfig GameEngineConfig::Make() {
  Engine::EngineConfig config;
  config.CanvasWidth = kCanvasWidth;
  config.CanvasHeight = kCanvasHeight;
  // Face 2 of the collection is the Simplified Chinese one (fonts-noto-cjk).
  config.TextFont = {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2, 0};
  // A bitmap font with a single 109 px strike (fonts-noto-color-emoji).
  config.EmojiFont = {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", 0, 109};
  config.DataFolderMarker = LoadConfigSystem::kSheetFileName;
  return config;
}

void GameEngineConfig::Install() {
  Engine::EngineConfig::Install(Make());
}

}  // namespace Brisko
