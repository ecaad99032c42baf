#pragma once

#include "engine/core/EngineConfig.h"

namespace Brisko {

// What the game hands the engine when it starts: its name ("Brisko", "brisko" in file names), the
// Chinese texts of the sign-in prompt, the 1080 x 1920 portrait canvas its layouts are made for, Noto Sans CJK SC for its Chinese text with Noto Color Emoji for emoji in chat and names,
// and SheetData.bin as the file that marks its packaged data folder.
struct GameEngineConfig {
  static constexpr float kCanvasWidth = 1080;
  static constexpr float kCanvasHeight = 1920;

  static Engine::EngineConfig Make();
  // Installs it: the game's registration does this at once and has every game context made do it again
  // (so every world a test starts has it).
  static void Install();
};

}  // namespace Brisko
