#pragma once

// The stand-in for the TapTap login SDK. It keeps a platform account cached in the data folder
// (PlatformAccountStore); a login without one shows the SDK's own small sign-in prompt (nickname,
// OK, cancel). Every answer arrives in a later frame on the main thread, as the real SDK's do.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/sdk/PlatformAccount.h"

namespace Engine {
class Widget;
}

namespace Engine::Sdk {

struct TapConfig {
  std::string ClientId;
  std::string ClientToken;
  std::string ServerUrl;
  bool RegionChina = true;
};

// A logged-in TapTap user: its id in the TapTap cloud and its profile entries.
struct TapUser {
  std::string ObjectId;
  nlohmann::json Profile = nlohmann::json::object();  // "nickname", "avatar", ...
  std::string Secret;                                 // the device credential; never logged

  // A profile entry that is text, or nullopt when it is missing or not text.
  std::optional<std::string> Text(const std::string& key) const;
  static TapUser From(const PlatformAccount& account);
};

struct TapError {
  int Code = 0;
  std::string Message;
};

class TapLogin {
 public:
  static constexpr int kCancelCode = 80002;       // the player cancelled
  static constexpr int kUnavailableCode = 80000;  // the SDK cannot log in now
  static constexpr const char* kPromptName = "TapTapSignIn";

  static void Init(const TapConfig& config);
  static bool Initialised();
  static const TapConfig& Config();

  // The account cached by an earlier login on this device, or nullopt.
  static void GetCurrentUser(std::function<void(std::optional<TapUser>)> done);
  // Signs in through the prompt; a cancel fails with kCancelCode.
  static void LoginWithTapTap(std::function<void(const TapUser&)> onSuccess,
                              std::function<void(const TapError&)> onFailure);
  // Signs out; the cached account stays for the next sign-in with the same nickname.
  static void Logout(std::function<void()> done);
  // Offers a newer version in the TapTap app; the stand-in never has one.
  static void UpdateGameInTapTap(const std::string& appId, std::function<void(bool)> done);

  // Where the prompt is placed (a widget that draws above the game's screens); a scene root of
  // its own when this gives nothing.
  static void SetPromptHost(std::function<Widget*()> host);
  // The open prompt's root, or nullptr.
  static Widget* Prompt();
};

}  // namespace Engine::Sdk
