#pragma once

// The whole client booted headless from its entry, as `brisko` boots it, with the shipped assets
// and tables, a manual clock, a data folder of its own with a cached platform account, and a
// scripted WebSocket peer on loopback in place of the game server. Tests press the real buttons.

#include <string>

#include "support/client/ClientWorld.h"

namespace BriskoTestSupport {

class LoginWorld : public ClientWorld {
 public:
  struct Options {
    std::string platformAccount = "小明";  // cached before the start; "-" caches none
    bool privacyAgreed = true;
    std::string server;  // "" is the peer
  };
  LoginWorld() : LoginWorld(Options{}) {}
  explicit LoginWorld(Options options);

  // The login screen ready, every dialog over it closed.
  bool LoginScreenReady();
  // Presses the login button and waits for the login request; returns it.
  quarn::PBLoginREQ PressLogin();
  // Answers the newest login request; runs frames until it is handled.
  void AnswerLogin(const quarn::PBLoginACK& ack) { Receive(ack); }
  static quarn::PBLoginACK Accepted(uint32_t uid, const std::string& name);
};

}  // namespace BriskoTestSupport
