#pragma once

#include <cstdint>
#include <string>

namespace Engine {

// A font file and the face inside it (a collection such as a .ttc holds several).
struct FontFile {
  std::string Path;  // empty: no font
  int Face = 0;
  // The one pixel size a bitmap-only font offers (colour emoji fonts); 0 for a scalable font.
  int FixedSize = 0;
};

// The texts of the platform sign-in prompt (TapLogin), in the game's language.
struct SignInTexts {
  std::string Title = "TapTap sign-in";
  std::string Prompt = "Enter your TapTap nickname";
  std::string Placeholder = "Nickname";
  // Shown under the field when OK is pressed with a blank nickname.
  std::string EmptyNickname = "The nickname cannot be empty";
  std::string Cancel = "Cancel";
  std::string Confirm = "Sign in";
};

// What a game tells the engine about itself when it starts: its name, the canvas its layouts are made
// for, the fonts its text is drawn with, the file that marks its packaged data folder and the texts of
// the sign-in prompt. The engine keeps no game's values; until a game installs its own, the defaults
// below hold (no fonts: text is skipped, and the first "data" folder found is the data folder).
struct EngineConfig {
  // The product's name as players read it: in messages and the WebSocket user agent.
  std::string ProductName = "Game";
  // Its name in files: the folder of its stored data, the lock file in it ("<id>.lock"), the key its
  // device id is derived with, the HTTP user agent. Changing it moves a player's stored data away.
  std::string ProductId = "game";
  // The reference canvas in layout units; outputs of any size show it fitted, with bars.
  float CanvasWidth = 1080;
  float CanvasHeight = 1920;
  FontFile TextFont;
  // Drawn for emoji inside text, which the text font has no glyphs for; optional.
  FontFile EmojiFont;
  // A file that must lie in the packaged data folder for a "data" folder to be taken as it.
  std::string DataFolderMarker;
  SignInTexts SignIn;

  // The configuration in force.
  static const EngineConfig& Current();
  // Replaces it. Install before the first frame, on the main thread; fonts are reopened at the next
  // drawing, and folders found earlier by Paths are kept.
  static void Install(EngineConfig config);
  // Grows with every Install, so that caches built from the old values can tell.
  static uint64_t Generation();
};

}  // namespace Engine
