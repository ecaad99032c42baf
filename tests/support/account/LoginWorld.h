#pragma once

// The whole client booted headless from its entry, as `brisko` boots it, with the shipped assets
// and tables, a manual clock, a data folder of its own with a cached platform account, and a
// scripted WebSocket peer on loopback in place of the game server. Tests press the real buttons.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/LaunchOptions.h"
#include "client/account/AccountSystem.h"
#include "client/framework/GameContext.h"
#include "client/GameEntry.h"
#include "client/ui/dialogs/UIConfirmBoxModel.h"
#include "client/ui/framework/UISystem.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Scene.h"
#include "protocol.pb.h"
#include "support/TempDir.h"
#include "support/net/ClientEnvelopes.h"
#include "support/net/TestWebSocketServer.h"

namespace BriskoTestSupport {

class LoginWorld {
 public:
  struct Options {
    std::string platformAccount = "小明";  // cached before the start; "-" caches none
    bool privacyAgreed = true;
    std::string server;  // "" is the peer
  };
  LoginWorld() : LoginWorld(Options{}) {}
  explicit LoginWorld(Options options);
  ~LoginWorld();
  LoginWorld(const LoginWorld&) = delete;
  LoginWorld& operator=(const LoginWorld&) = delete;

  // Runs frames (with a short real pause, so the peer's frames can arrive) until pred holds.
  bool Pump(const std::function<bool()>& pred, std::chrono::milliseconds bound = std::chrono::seconds(10));
  // Moves the manual clock in steps of 1/60 s with a frame after each, as the driver's "advance".
  void Advance(double seconds);

  // The login screen ready, every dialog over it closed.
  bool LoginScreenReady();
  // Presses the login button and waits for the login request; returns it.
  quarn::PBLoginREQ PressLogin();
  // Answers the newest login request; runs frames until it is handled.
  void AnswerLogin(const quarn::PBLoginACK& ack);
  static quarn::PBLoginACK Accepted(uint32_t uid, const std::string& name);
  // Sends any server message and waits until the client has handled it.
  template <typename T>
  void Receive(const T& message) {
    ReceiveFrame(T::descriptor()->name(), message.SerializePartialAsString());
  }

  std::vector<SentRequest> Sent() const;
  std::vector<SentRequest> WaitForSent(const std::string& name, size_t count = 1);
  size_t CountSent(const std::string& name) const;

  bool Tap(const std::string& path);
  Engine::Widget* Find(const std::string& path) const;
  // The topmost confirm box once its view is placed, or nullptr when none opens.
  Brisko::UIConfirmBoxModel* WaitForConfirmBox();
  size_t ConfirmBoxes() const;
  std::vector<std::string> Screens() const;

  TempDir data;
  TestWebSocketServer peer;
  std::shared_ptr<Engine::ManualClock> clock;
  std::unique_ptr<Engine::Application> app;
  std::unique_ptr<Engine::Scene> scene;
  std::unique_ptr<Engine::InputSystem> input;
  std::unique_ptr<Velmora::Core::GameEntry> entry;
  Velmora::Core::UI::UISystem* ui = nullptr;
  Brisko::AccountSystem* account = nullptr;

 private:
  void ReceiveFrame(const std::string& name, const std::string& payload);
  Brisko::LaunchOptions _savedOptions;
  std::filesystem::path _savedData;
};

}  // namespace BriskoTestSupport
