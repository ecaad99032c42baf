#pragma once

#include <string>

namespace Brisko {

// Small platform-facing operations: files in the data folder, the device identity, the toast, and
// the privacy, name-display and audio preferences.
class GamePlayHelperCS {
 public:
  GamePlayHelperCS() = delete;

  static constexpr const char* kUserNameFile = "user_name";
  static constexpr const char* kPrivacyKey = "Privacy";
  static constexpr const char* kPlayerNameDisplayKey = "PlayerNameDisplay";
  static constexpr const char* kAudioKey = "Audio";

  // The whole content of the data folder's "user_name" file ("" when there is none).
  static std::string GetUserName();
  // The whole file in the persistent data folder, or "" when it does not exist; a file that exists
  // but cannot be read throws std::runtime_error.
  static std::string FileReadAllText(const std::string& fileName);
  // The user name when there is one, else the platform's device identifier, else a new random GUID
  // (not stored: the next call may give another).
  static std::string GetUUID();
  // A short toast; returns before it shows. Nothing without a screen.
  static void ShowAndroidToastMessage(const std::string& message);
  static void AgreePrivacy();
  // Quits the application.
  static void ExitGame();
  // True until the player has agreed to the privacy policy.
  static bool IsOpenPrivacy();
  // The stored switch, written as on by the first read.
  static bool GetPlayerNameDisplaySetting();
  static bool GetAudioSetting();
  static void SetAudioSetting(bool enable);
};

}  // namespace Brisko
