#pragma once

// One run of the real game program, headless, with its automation driver on a port the system picks,
// driven from a test: ask the driver, wait for a widget, log in, quit. A run still going when the
// object goes is killed, so no game outlives its test.

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ui/AutomationClient.h"

namespace BriskoTestSupport {

class GameProcess {
 public:
  // Starts build/<preset>/src/client/brisko --headless --automation 0 --window WxH --data-dir data,
  // then the extra arguments; client stays null when the program does not come up.
  GameProcess(const std::filesystem::path& data, std::vector<std::string> extra,
              const std::string& window = "270x480");
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  static std::filesystem::path Program();

  // One request; null json when the game does not answer.
  nlohmann::json Ask(const nlohmann::json& request, int timeoutMs = 20000);
  // The paths of the visible widgets of this name, topmost screen first.
  std::vector<std::string> Find(const std::string& name);
  // Runs frames until a widget of this name is visible; its path, or "".
  std::string WaitFor(const std::string& name, int tries = 600);
  // Closes whatever notice lies over the login screen, presses the login button, waits for the state.
  nlohmann::json LogIn();
  // Quits and returns the exit status.
  int Quit();

  std::unique_ptr<AutomationClient> client;

 private:
  int _pid = -1;
  FILE* _out = nullptr;
};

}  // namespace BriskoTestSupport
