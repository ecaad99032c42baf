#pragma once

// The game's screens at boot: made by the entry before the systems boot, it opens the main menu and
// the login screen when the account system begins to wait for the first login, and puts the
// platform's sign-in prompt over them. Systems raise events; this object, like a screen's model,
// acts on them, so no system opens or reads a screen.

namespace Velmora::Core {
class BaseSystem;
class GameContext;
}  // namespace Velmora::Core

namespace Brisko {

class AccountSystem;

class GameScreenFlow {
 public:
  explicit GameScreenFlow(Velmora::Core::GameContext& context);
  ~GameScreenFlow();
  GameScreenFlow(const GameScreenFlow&) = delete;
  GameScreenFlow& operator=(const GameScreenFlow&) = delete;

 private:
  void OnSystemStarting(Velmora::Core::BaseSystem& system);
  void OnLoginAwaited();

  Velmora::Core::GameContext* _context;
  AccountSystem* _account = nullptr;
};

}  // namespace Brisko
