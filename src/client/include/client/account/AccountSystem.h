#pragma once

#include <cstdint>
#include <functional>

#include "client/account/GameUserInfo.h"
#include "client/framework/BaseSystem.h"

namespace Brisko {

// The player's account for the whole run: login, profile, heartbeat and re-login.
// It holds the boot until the first login is accepted.
class AccountSystem : public Velmora::Core::BaseSystem {
 public:
  static AccountSystem* Instance();

  // Keeps the boot callback; the boot goes on only once a login is accepted.
  void InitAsync(Velmora::Core::BootContextPtr ctx, Velmora::Core::InitCallback callback) override;

  // The connection watch, run at most once per second by the game entry.
  void DetectConnectStatus();
  // Starts a re-login; done(bool) runs when its answer arrives.
  void PostLogin(std::function<void(bool)> done);
  // How many re-logins PostLogin has started in this run.
  int PostLoginCount() const { return _postLoginCount; }

  // The logged-in player's profile: one object for the whole run, updated in place.
  GameUserInfo User;

  int64_t heartBeatTime = 0;
  int64_t lastAckTime = 0;
  bool loginFlag = false;

 protected:
  Velmora::Core::InitCallback _bootCallback;
  Velmora::Core::BootContextPtr _bootContext;
  std::function<void(bool)> _postLoginCallback;
  int _postLoginCount = 0;
};

}  // namespace Brisko
