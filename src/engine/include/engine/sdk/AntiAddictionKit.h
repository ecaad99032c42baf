#pragma once

// The stand-in for the TapTap play-time-limit kit for minors. It answers "may enter" (500) unless
// told otherwise; answers arrive in a later frame on the main thread.

#include <functional>
#include <string>

namespace Engine::Sdk {

struct AntiAddictionConfig {
  std::string ClientId;
  bool UseTimeLimit = true;
  bool UsePaymentLimit = true;
  bool ShowSwitchAccount = false;
};

class AntiAddictionKit {
 public:
  static constexpr int kMayEnter = 500;

  using ResultCallback = std::function<void(int code, const std::string& message)>;
  using FailureCallback = std::function<void(const std::string& exception)>;

  static void Init(const AntiAddictionConfig& config, ResultCallback onResult, FailureCallback onFailure);
  // Runs the kit's checks for a player; the result callback follows.
  static void Startup(bool useTapLogin, const std::string& userId);
  // Tells the kit the player has entered the game.
  static void EnterGame();

  // What the checks answer from now on (tests, or a build that wants to try the kit's refusals).
  static void SetAnswer(int code);
  static int Answer();
  // How many times EnterGame was called.
  static int EnteredCount();
};

}  // namespace Engine::Sdk
