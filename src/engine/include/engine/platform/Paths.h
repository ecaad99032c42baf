#pragma once

#include <filesystem>

namespace Engine {

// The folders the game reads and writes. Each has a setter for the command line and for tests.
class Paths {
 public:
  // The asset folder the catalogue serves ("Assets/..." keys). Default: "assets" beside the
  // executable or one of its parents, else the source tree's assets folder.
  static std::filesystem::path AssetsRoot();
  static void SetAssetsRoot(std::filesystem::path dir);

  // The packaged read-only data folder (the game's tables). Default: "data" beside the executable
  // or one of its parents, when it holds EngineConfig's DataFolderMarker file; else the build's data
  // folder. Found once, at the first call: install the configuration before.
  static std::filesystem::path StreamingAssetsPath();
  static void SetStreamingAssetsPath(std::filesystem::path dir);

  // The folder for the player's files (preferences, user_name). Default: $XDG_DATA_HOME/brisko or
  // ~/.local/share/brisko; the command line's --data-dir replaces it.
  static std::filesystem::path PersistentDataPath();
  static void SetPersistentDataPath(std::filesystem::path dir);

  // The first "data" folder in start or up to three of its parents that holds the configured
  // marker file (any "data" folder when no marker is configured); empty when there is none.
  static std::filesystem::path FindDataFolder(const std::filesystem::path& start);

  // The folder of the running executable (empty when it cannot be found).
  static std::filesystem::path ExecutableDir();
};

}  // namespace Engine
