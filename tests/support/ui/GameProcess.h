#pragma once

// One run of the real game program, headless, with its automation driver on a port the system picks,
// driven from a test: start it with its own data folder and options, find, tap and type into widgets
// by name, read their text, log in and quit. A run still going when the object goes is killed, so no
// game outlives its test.

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ui/AutomationClient.h"

namespace BriskoTestSupport {

class GameProcess {
 public:
  // Starts build/<preset>/src/client/brisko --headless --automation 0 --window WxH --data-dir data,
  // then the extra arguments (without --headless when windowed); client stays null when the program
  // does not come up.
  GameProcess(const std::filesystem::path& data, std::vector<std::string> extra,
              const std::string& window = "540x960", bool windowed = false);
  // Where and how a run starts when the defaults do not serve (another build of the game, a log kept).
  struct Launch {
    std::filesystem::path program = Program();
    std::string window = "540x960";
    // The game's error stream goes here; empty: nowhere.
    std::filesystem::path stderrFile;
    // In a window rather than headless.
    bool windowed = false;
  };
  GameProcess(const Launch& launch, const std::filesystem::path& data, std::vector<std::string> extra);
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // The game's program in the build tree (it may not be built).
  static std::filesystem::path Program();
  bool Running() const { return client != nullptr; }
  // The run's process id (-1 once it has ended or when it did not start).
  pid_t Pid() const { return _pid; }

  // One request; null json when the game does not answer.
  nlohmann::json Ask(const nlohmann::json& request, int timeoutMs = 30000);
  nlohmann::json State() { return Ask({{"op", "state"}}); }
  // The paths of the visible widgets of this name, topmost screen first.
  std::vector<std::string> Find(const std::string& name);
  // Runs frames until a widget of this name is visible; its path (topmost screen first), or "".
  std::string WaitFor(const std::string& name, int tries = 600);
  // Runs frames until pred(state) holds; the last state (null when the game stopped answering).
  nlohmann::json WaitForState(const std::function<bool(const nlohmann::json&)>& pred, int tries = 600);
  // Waits for a visible widget of this name and taps it; false when none comes or the tap misses.
  bool Tap(const std::string& name);
  // Waits for a visible input field of this name and types text into it (replacing what it held).
  bool Type(const std::string& name, const std::string& text);
  // The text of the widget at path ("" when it has none).
  std::string TextAt(const std::string& path);
  // Every text shown on screen, in tree order.
  std::vector<std::string> VisibleTexts();
  // Accepts the privacy notice or closes the update notice when one is up, presses the login button
  // and waits for the login; the state then, or null.
  nlohmann::json LogIn();
  // Quits and returns the exit status (-1 when it did not end by itself).
  int Quit();
  // Waits for the program to end on its own; its exit status (-1 when it was killed).
  int Wait();

  std::unique_ptr<AutomationClient> client;

 private:
  pid_t _pid = -1;
  FILE* _out = nullptr;
};

}  // namespace BriskoTestSupport
