#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/ui/framework/UIModel.h"
#include "engine/core/Routine.h"

namespace Brisko {

class AccountSystem;

// The first screen: picture-loading progress, the login button once everything is in, short
// status texts, and the privacy dialog or update notice on top.
class UILoginModel final : public Velmora::Core::UI::UIModel {
 public:
  static constexpr const char* kInitTips = "Init..View....";
  static constexpr const char* kWaitingTips = "waiting game login！";

  UILoginModel();
  ~UILoginModel() override;
  std::string PrefabPath() const override { return "Login/Login"; }
  Velmora::Core::UI::UILayerType LayerType() const override {
    return Velmora::Core::UI::UILayerType::kBaseLayer;
  }

  void OnShow(const Velmora::Core::UI::GeneralShowEvent& e) override;
  // The login button starts the platform login; every button then gets the base handling.
  void OnBtnClick(Engine::UI::Button* button) override;

  // True once every picture has loaded.
  bool GetIsLoadSuccess() const;
  // Waits, frame by frame, until the login screen reports ready, then sends; a screen that goes
  // first takes the login with it.
  static Engine::Routine SureLogin(std::weak_ptr<Velmora::Core::UI::UIModel> model, std::function<void()> send);
  // True once the look for news in the update log is over (whether the notice came or not); at
  // once when the privacy dialog showed instead.
  bool AnnouncementChecked() const { return *_announcementChecked; }
  void SetTips(const std::string& msg);
  // A progress text meant for whoever debugs the login: logged, and shown only with --debug-text.
  void SetDebugTips(const std::string& msg);
  // The profile's name when it has one, else the local time in 100-nanosecond ticks since 0001-01-01.
  void SetUserName();
  void ShowLoginButton();
  void HideLoginButton();

  std::string userName;
  bool flag = false;
  AccountSystem* account = nullptr;

 private:
  // The server accepted a login: this screen has done its work.
  void OnLoginAccepted();
  // A login at game entry waits for this screen, when it is the open one.
  void OnLoginWaiting(const std::function<void()>& send);

  std::shared_ptr<bool> _announcementChecked = std::make_shared<bool>(false);
};

}  // namespace Brisko
