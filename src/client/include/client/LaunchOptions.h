#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Brisko {

// The command line of the game, parsed once in main and readable by every system.
struct LaunchOptions {
  std::string Server;                      // --server URL (empty: the settings asset's address)
  std::string DataDir;                     // --data-dir DIR
  bool Headless = false;                   // --headless
  std::optional<uint16_t> AutomationPort;  // --automation PORT
  bool ManualClock = false;                // --manual-clock
  std::string PlatformAccount;             // --platform-account NAME
  int WindowWidth = 540;                   // --window WxH
  int WindowHeight = 960;
  bool WindowSizeGiven = false;
  bool LogAll = false;     // --log-all
  bool DebugText = false;  // --debug-text
  bool Help = false;       // --help

  // Parses arguments (without the program name); false with the reason in *error.
  static bool Parse(const std::vector<std::string>& args, LaunchOptions* out, std::string* error);
  static const char* Usage();

  // The options of this run (defaults until main sets them).
  static const LaunchOptions& Current();
  static void SetCurrent(const LaunchOptions& options);
};

}  // namespace Brisko
