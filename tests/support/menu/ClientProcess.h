#pragma once

// One run of the real game executable, headless, driven through its automation port: start it with
// its own data folder and options, find, tap and type into widgets by name, read their text, and
// quit. A run still going when the object goes is killed, so no game outlives its test.

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ui/AutomationClient.h"

namespace BriskoTestSupport {

class ClientProcess {
 public:
  ClientProcess(const std::filesystem::path& dataDir, std::vector<std::string> options);
  ~ClientProcess();
  ClientProcess(const ClientProcess&) = delete;
  ClientProcess& operator=(const ClientProcess&) = delete;

  // The game's executable in the build tree (it may not be built).
  static std::filesystem::path Executable();
  bool Running() const { return _client != nullptr; }

  nlohmann::json Ask(const nlohmann::json& request);
  nlohmann::json State() { return Ask({{"op", "state"}}); }
  // Runs frames until a visible widget of this name exists; its path (topmost screen first), or "".
  std::string WaitFor(const std::string& name, int rounds = 600);
  // Runs frames until pred(state) holds; the last state (null when the game stopped answering).
  nlohmann::json WaitForState(const std::function<bool(const nlohmann::json&)>& pred, int rounds = 600);
  // Waits for a visible widget of this name and taps it; false when none comes or the tap misses.
  bool Tap(const std::string& name);
  // Waits for a visible input field of this name and types text into it (replacing what it held).
  bool Type(const std::string& name, const std::string& text);
  // The text of the widget at path ("" when it has none).
  std::string TextAt(const std::string& path);
  // Every text shown on screen, in tree order.
  std::vector<std::string> VisibleTexts();
  // Accepts the privacy notice or closes the update notice when one is up, taps the login button
  // and waits for the login; the state then, or null.
  nlohmann::json LogIn();
  // Quits and returns the exit status (-1 when it did not end by itself).
  int Quit();

 private:
  std::unique_ptr<AutomationClient> _client;
  pid_t _pid = -1;
  FILE* _out = nullptr;
};

}  // namespace BriskoTestSupport
