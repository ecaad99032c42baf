// Boot, the binding of the battle screen, and the small routines the battle waits with.
#include "client/battle/BattleSystem.h"

#include "client/account/AccountSystem.h"
#include "client/battle/UIBattleView.h"
#include "client/config/LoadConfigSystem.h"
#include "client/framework/GameContext.h"
#include "client/net/SocketSystem.h"
#include "engine/ui/Text.h"
#include "protocol.pb.h"

namespace Brisko {

using Velmora::Core::GameContext;

// Takes both systems if a context already exists; whatever is still null here is looked up again
// in InitAsync.
BattleSystem::BattleSystem() {
  if (auto* context = GameContext::Instance()) {
    account = context->GetSystem<AccountSystem>();
    configSystem = context->GetSystem<LoadConfigSystem>();
  }
}

BattleSystem::~BattleSystem() = default;

// Null while there is no context, so callers have to check the result.
BattleSystem* BattleSystem::Instance() {
  auto* context = GameContext::Instance();
  return context ? context->GetSystem<BattleSystem>() : nullptr;
}

// T is deduced from the handler's second parameter, so the handler's signature alone decides which
// protobuf message it receives. Without a socket system the handler is not registered and nothing
// here tries again; the log names the message concerned.
template <typename T>
void BattleSystem::Listen(void (BattleSystem::*handler)(int, const T*)) {
  auto* socket = SocketSystem::Instance();
  if (!socket) {
    GameContext::LogError("[Battle] no socket system to listen on for " + T::descriptor()->name());
    return;
  }
  socket->AddListener<T>(SocketSystem::Handler<T>::Bind(this, handler));
}

void BattleSystem::InitAsync(Velmora::Core::BootContextPtr ctx, Velmora::Core::InitCallback) {
  Init(ctx ? ctx->GameContext : nullptr);
  // Fills only what the constructor could not find, this time through _context, which is why Init
  // is called first.
  if (!account && _context) account = _context->GetSystem<AccountSystem>();
  if (!configSystem && _context) configSystem = _context->GetSystem<LoadConfigSystem>();
  // Points into the config system's own table rather than at a copy, and stays null without that
  // system, so card and item lookups test it before use.
  table = configSystem ? &configSystem->table : nullptr;
  Listen(&BattleSystem::OnSetPlayerState);
  Listen(&BattleSystem::OnStartGame);
  Listen(&BattleSystem::OnGameEnd);
  Listen(&BattleSystem::OnUpdateBattleStatus);
  Listen(&BattleSystem::OnPickCard);
  Listen(&BattleSystem::OnUserState);
  Listen(&BattleSystem::OnRoomCardUpdate);
  Listen(&BattleSystem::OnUserUseItemNotify);
  Listen(&BattleSystem::OnLeaveRoomNotify);
  Listen(&BattleSystem::OnJoinGameQueue);
  Listen(&BattleSystem::OnQueueState);
  Listen(&BattleSystem::OnLeaveRoom);
  Listen(&BattleSystem::OnRemoveCardNotify);
  Listen(&BattleSystem::OnSendMsgACK);
  Listen(&BattleSystem::OnUserMsgNotify);
  Listen(&BattleSystem::OnHeartbeatAck);
}

// StartRoutine calls this again when the screen on top has a different view from the one in View,
// so a newly opened battle screen shows the round trip at once instead of at the next heartbeat.
void BattleSystem::InitData(UIBattleView* view) {
  View = Engine::ComponentRef<UIBattleView>(view);
  if (view && view->RoomID && account) view->RoomID->Value = std::to_string(account->User.RoomId);
  ShowWatching();
  if (view && account) view->ShowRoundTrip(account->RoundTripMs());
}

void BattleSystem::OnHeartbeatAck(int, const quarn::PBHeartbeatACK*) {
  // The account system, listening first, has measured the round trip of this answer.
  if (UIBattleView* view = View.Get(); view && account) view->ShowRoundTrip(account->RoundTripMs());
}

void BattleSystem::ReturnToMenu() {
  if (!account) return;
  account->PlayMainAudio();
  account->OpenMainUI();
}

// Room 1 never matches: with User.RoomId 1 a message for room 1 gives false, while 7 against 7
// gives true. The start and card update handlers drop a message when this is false.
bool BattleSystem::IsMyRoom(uint32_t roomId) const {
  return account && account->User.RoomId != 1 && account->User.RoomId == roomId;
}

// --- routines ---

Engine::Routine BattleSystem::DelayRoutine(std::function<void()> onFinish) {
  // onFinish is taken by value so that the suspended coroutine owns it; a reference would dangle
  // once the starting function has returned.
  co_await Engine::NextFrame{};
  if (onFinish) onFinish();
}

Engine::Routine BattleSystem::WaitRoutine(double seconds, std::function<void()> onFinish) {
  co_await Engine::WaitSeconds{seconds};
  if (onFinish) onFinish();
}

// Without a context the routine is not started and onFinish is dropped, not called at once; the
// same holds for WaitToDeal.
void BattleSystem::DelayAnimation(std::function<void()> onFinish) {
  if (_context) _context->StartRoutine(DelayRoutine(std::move(onFinish)));
}

void BattleSystem::WaitToDeal(double seconds, std::function<void()> onFinish) {
  if (_context) _context->StartRoutine(WaitRoutine(seconds, std::move(onFinish)));
}

}  // namespace Brisko
