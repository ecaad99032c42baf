/*
 * Covers small device and player settings: the user name file, an identifier for the player,
 * toasts, quitting, and switches kept in the shared preferences. A switch counts as on only when
 * its stored number is 1, and the readers and writers here share that convention.
 */
#include "client/common/GamePlayHelperCS.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/Guid.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Toast.h"

namespace Brisko {

namespace {
// The stored switch, or on (written so) when it was never stored.
bool SwitchDefaultOn(const char* key) {
  Engine::Preferences& prefs = Engine::Preferences::Shared();
  // Any stored number but 1 reads as off, including the 2 that SetAudioSetting writes.
  if (prefs.HasKey(key)) return prefs.GetInt(key) == 1;
  prefs.SetInt(key, 1);
  return true;
}
}  // namespace

std::string GamePlayHelperCS::GetUserName() {
  return FileReadAllText(kUserNameFile);
}

std::string GamePlayHelperCS::FileReadAllText(const std::string& fileName) {
  const std::filesystem::path file = Engine::Paths::PersistentDataPath() / fileName;
  std::error_code ec;
  // A file that does not exist is an ordinary case and gives an empty text; one that exists but
  // cannot be read throws.
  if (!std::filesystem::exists(file, ec)) return "";
  std::ifstream in(file, std::ios::binary);
  // On some platforms a directory opens as a stream without an error, so it is tested for
  // separately.
  if (!in || std::filesystem::is_directory(file, ec))
    throw std::runtime_error("cannot read " + file.string());
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + file.string());
  return content;
}

std::string GamePlayHelperCS::GetUUID() {
  // Tries the stored user name, then the device id, and makes a new GUID only when both are empty.
  // The GUID is not stored by this method.
  if (std::string name = GetUserName(); !name.empty()) return name;
  if (std::string device = Engine::DeviceId::Get(); !device.empty()) return device;
  return Engine::Guid::NewGuid();
}

void GamePlayHelperCS::ShowAndroidToastMessage(const std::string& message) {
  Engine::Toast::Show(message, Engine::Toast::kShortSeconds);
}

void GamePlayHelperCS::AgreePrivacy() {
  Engine::Preferences::Shared().SetInt(kPrivacyKey, 1);
}

void GamePlayHelperCS::ExitGame() {
  if (Engine::Application* app = Engine::Application::Current()) app->Quit(0);
}

bool GamePlayHelperCS::IsOpenPrivacy() {
  // True means the privacy prompt is still due: it turns false once AgreePrivacy has stored 1.
  return Engine::Preferences::Shared().GetInt(kPrivacyKey, 0) != 1;
}

bool GamePlayHelperCS::GetPlayerNameDisplaySetting() {
  return SwitchDefaultOn(kPlayerNameDisplayKey);
}

bool GamePlayHelperCS::GetAudioSetting() {
  return SwitchDefaultOn(kAudioKey);
}

void GamePlayHelperCS::SetAudioSetting(bool enable) {
  Engine::Preferences::Shared().SetInt(kAudioKey, enable ? 1 : 2);
}

}  // namespace Brisko
