/*
 * Opens the first screens once a login is needed. It chains two events: the context's
 * SystemStarting yields the account system, and that system's LoginAwaited then shows the main
 * menu and the login screen. The destructor takes back both subscriptions as far as their owners
 * still exist.
 */
#include "client/GameScreenFlow.h"

#include "client/account/AccountSystem.h"
#include "client/framework/GameContext.h"
#include "client/ui/framework/UISystem.h"
#include "client/ui/screens/login/UILoginModel.h"
#include "client/ui/screens/main/UIMainModel.h"
#include "engine/sdk/TapLogin.h"

namespace Brisko {

using Velmora::Core::GameContext;
using Velmora::Core::UI::UISystem;

GameScreenFlow::GameScreenFlow(GameContext& context) : _context(&context) {
  _context->SystemStarting.Add(
      Engine::Delegate<void(Velmora::Core::BaseSystem&)>::Bind(this, &GameScreenFlow::OnSystemStarting));
}

GameScreenFlow::~GameScreenFlow() {
  // The context usually goes first, and its systems with it.
  if (GameContext::Instance() != _context) return;
  _context->SystemStarting.Remove(
      Engine::Delegate<void(Velmora::Core::BaseSystem&)>::Bind(this, &GameScreenFlow::OnSystemStarting));
  // The kept pointer is compared with the current instance before it is used, since the system may
  // be gone while the context remains.
  if (_account && AccountSystem::Instance() == _account)
    _account->LoginAwaited.Remove(Engine::Delegate<void()>::Bind(this, &GameScreenFlow::OnLoginAwaited));
}

void GameScreenFlow::OnSystemStarting(Velmora::Core::BaseSystem& system) {
  // The event brings any starting system; the cast is null for all but the account system.
  auto* account = dynamic_cast<AccountSystem*>(&system);
  if (!account) return;
  _account = account;
  _account->LoginAwaited.Add(Engine::Delegate<void()>::Bind(this, &GameScreenFlow::OnLoginAwaited));
}

void GameScreenFlow::OnLoginAwaited() {
  // The platform's sign-in prompt draws over the game's screens.
  Engine::Sdk::TapLogin::SetPromptHost([] {
    // Looked up on each call, so the prompt gets null instead of a stale layer once the UI system
    // is gone.
    UISystem* ui = UISystem::Instance();
    return ui ? ui->GetLayer(Velmora::Core::UI::UILayerType::kTopLayer) : nullptr;
  });
  UISystem* ui = UISystem::Instance();
  if (!ui) return;
  // The login screen lies over the still hidden main menu.
  ui->Show<UIMainModel>();
  ui->Show<UILoginModel>();
}

}  // namespace Brisko
