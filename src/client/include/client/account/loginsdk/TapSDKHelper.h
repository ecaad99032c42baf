#pragma once

#include <functional>
#include <string>

namespace Brisko {

// Talks to the TapTap login SDK and its play-time-limit kit: login (reusing the SDK's cached
// login), the play-time check before the player may enter, logout and the update offer.
class TapSDKHelper {
 public:
  TapSDKHelper() = delete;

  using LoginSuccess =
      std::function<void(const std::string& tapUid, const std::string& name, const std::string& url)>;

  // The game's TapTap identifiers (ProductSetting): client id, client token, application id and
  // the cloud address.
  static std::string CLINET_ID();
  static std::string CLINET_TOKEN();
  static std::string APP_ID();
  static std::string ServerUrl();

  static inline bool useTimeLimit = true;
  static inline bool usePaymentLimit = true;
  static inline bool showSwitchAccount = false;
  // What runs once the kit lets the player in; cleared after use.
  static inline std::function<void()> OnAntiAddictionSuccess;

  // Initialises the SDK and logs in: the cached account when there is one (no TapTap screen), else
  // the SDK's own login. A cancel (80002) calls onCancel; other failures only log.
  static void Login(LoginSuccess onSuccess, std::function<void()> onCancel);
  static void Logout();
  // Keeps onSuccess and runs the kit's checks for the player; the kit is initialised every time.
  static void StartupAntiAddiction(bool useTapLogin, const std::string& loginID,
                                   std::function<void()> onSuccess);
  static void OnReciveAntiAddictionMsg(int code, const std::string& message);
  static void OnReciveAntiAddictionMsgException(const std::string& exception);
  static void UpdateGameAndFailToWebInTapTap();

  // The device credential of the last successful login (64 hex digits), "" before one. Sent to the
  // game server with the login; never logged.
  static const std::string& Credential();
};

}  // namespace Brisko
