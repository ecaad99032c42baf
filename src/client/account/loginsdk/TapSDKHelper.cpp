/*
 * Wraps the TapTap sign-in and the anti-addiction kit in callbacks for the account code. Login
 * takes a user who is already signed in or else prompts for one; both ways end in Succeed, which
 * stores the credential and passes on id, nickname and avatar. StartupAntiAddiction keeps one
 * continuation until the kit reports that the player may enter. The product values are read from
 * ProductSetting at each use and are empty without it.
 */
#include "client/account/loginsdk/TapSDKHelper.h"

#include "client/common/ProductSetting.h"
#include "client/framework/GameContext.h"
#include "engine/sdk/AntiAddictionKit.h"
#include "engine/sdk/TapLogin.h"

namespace Brisko {

namespace {
using Velmora::Core::GameContext;

// A function-local static is built on first use, so no start-up order matters. Credential hands
// out a reference to it, which therefore shows later logins too.
std::string& CredentialSlot() {
  static std::string credential;
  return credential;
}

std::shared_ptr<ProductSetting> Product() {
  GameContext* context = GameContext::Instance();
  return context ? context->GetSetting<ProductSetting>() : nullptr;
}

void Succeed(const TapSDKHelper::LoginSuccess& onSuccess, const Engine::Sdk::TapUser& user) {
  // Stored before onSuccess, since the login that follows from it reads Credential for its
  // request.
  CredentialSlot() = user.Secret;
  if (onSuccess)
    onSuccess(user.ObjectId, user.Text("nickname").value_or(""), user.Text("avatar").value_or(""));
}
}  // namespace

std::string TapSDKHelper::CLINET_ID() {
  auto p = Product();
  return p ? p->TapClientId : std::string();
}

std::string TapSDKHelper::CLINET_TOKEN() {
  auto p = Product();
  return p ? p->TapClientToken : std::string();
}

std::string TapSDKHelper::APP_ID() {
  auto p = Product();
  return p ? p->TapAppId : std::string();
}

std::string TapSDKHelper::ServerUrl() {
  auto p = Product();
  return p ? p->TapServerUrl : std::string();
}

const std::string& TapSDKHelper::Credential() {
  return CredentialSlot();
}

void TapSDKHelper::Login(LoginSuccess onSuccess, std::function<void()> onCancel) {
  Engine::Sdk::TapLogin::Init({CLINET_ID(), CLINET_TOKEN(), ServerUrl(), true});
  Engine::Sdk::TapLogin::GetCurrentUser([onSuccess, onCancel](std::optional<Engine::Sdk::TapUser> current) {
    // A current user skips the prompt altogether.
    if (current) {
      Succeed(onSuccess, *current);
      return;
    }
    Engine::Sdk::TapLogin::LoginWithTapTap(
        [onSuccess](const Engine::Sdk::TapUser& user) {
          // The user's id only: its profile is the player's, and its credential is secret.
          GameContext::LogFormat("login sucess:{0}", user.ObjectId);
          Succeed(onSuccess, user);
        },
        [onCancel](const Engine::Sdk::TapError& error) {
          GameContext::LogWarningFormat("encounter exception:{0} message:{1}", error.Code, error.Message);
          // Only a cancelled sign-in reaches onCancel; other errors end with the log line above.
          if (error.Code != Engine::Sdk::TapLogin::kCancelCode) return;
          GameContext::Log("登录取消");
          if (onCancel) onCancel();
        });
  });
}

void TapSDKHelper::Logout() {
  Engine::Sdk::TapLogin::Logout(nullptr);
}

void TapSDKHelper::StartupAntiAddiction(bool useTapLogin, const std::string& loginID,
                                        std::function<void()> onSuccess) {
  // Stored before the kit starts, so an answer given during Startup already finds it. A newer call
  // replaces a continuation still waiting.
  OnAntiAddictionSuccess = std::move(onSuccess);
  Engine::Sdk::AntiAddictionKit::Init({CLINET_ID(), useTimeLimit, usePaymentLimit, showSwitchAccount},
                                      &TapSDKHelper::OnReciveAntiAddictionMsg,
                                      &TapSDKHelper::OnReciveAntiAddictionMsgException);
  Engine::Sdk::AntiAddictionKit::Startup(useTapLogin, loginID);
}

void TapSDKHelper::OnReciveAntiAddictionMsg(int code, const std::string&) {
  if (code != Engine::Sdk::AntiAddictionKit::kMayEnter) return;  // the kit's own screens say why
  Engine::Sdk::AntiAddictionKit::EnterGame();
  // Emptied before the call: a repeated kMayEnter does not run it twice, and a check started from
  // inside it keeps its own continuation.
  std::function<void()> next = std::move(OnAntiAddictionSuccess);
  OnAntiAddictionSuccess = nullptr;
  if (next) next();
}

void TapSDKHelper::OnReciveAntiAddictionMsgException(const std::string& exception) {
  GameContext::LogWarning(exception);
}

void TapSDKHelper::UpdateGameAndFailToWebInTapTap() {
  Engine::Sdk::TapLogin::UpdateGameInTapTap(APP_ID(), nullptr);
}

}  // namespace Brisko
