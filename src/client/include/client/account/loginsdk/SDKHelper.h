#pragma once

#include <functional>
#include <string>

#include "client/account/loginsdk/TapSDKHelper.h"

namespace Brisko {

// The facade the rest of the client calls for the platform login.
class SDKHelper {
 public:
  SDKHelper() = delete;

  static void Init() { TapSDKHelper::UpdateGameAndFailToWebInTapTap(); }
  // onSuccess takes (TapTap user id, nickname, avatar address).
  static void Login(TapSDKHelper::LoginSuccess onSuccess, std::function<void()> onCancel) {
    TapSDKHelper::Login(std::move(onSuccess), std::move(onCancel));
  }
  static void Logout() { TapSDKHelper::Logout(); }
  static void StartupAntiAddiction(const std::string& loginID, std::function<void()> onSuccess) {
    TapSDKHelper::StartupAntiAddiction(true, loginID, std::move(onSuccess));
  }
};

}  // namespace Brisko
