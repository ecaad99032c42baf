/*
 * Sends the requests to create, join or watch a room and handles the server's answers. A request
 * only goes out; its result comes later to the matching On... handler, registered in InitAsync. A
 * refusal shows a notice and stops there. An acceptance stores the new room id in the account and
 * then raises RoomCreated or RoomJoined, which the dialogs listen to.
 */
#include "client/rooms/RoomSystem.h"

#include "client/account/AccountSystem.h"
#include "client/battle/BattleSystem.h"
#include "client/common/Functions.h"
#include "client/framework/GameContext.h"
#include "client/net/SocketSystem.h"
#include "client/rooms/RefusalNotice.h"
#include "protocol.pb.h"

namespace Brisko {

using Velmora::Core::GameContext;

namespace {

// The room id each request is sent under; without an account system it falls back to 1.
uint32_t CurrentRoomId(const AccountSystem* account) {
  return account ? account->User.RoomId : 1;
}

// Lets a handler read its answer without null checks. The default instance belongs to protobuf and
// outlives the call, so returning a reference to it is sound.
template <typename T>
const T& OrEmpty(const T* message) {
  return message ? *message : T::default_instance();
}

}  // namespace

RoomSystem* RoomSystem::Instance() {
  auto* context = GameContext::Instance();
  return context ? context->GetSystem<RoomSystem>() : nullptr;
}

void RoomSystem::InitAsync(Velmora::Core::BootContextPtr ctx, Velmora::Core::InitCallback callback) {
  Init(ctx ? ctx->GameContext : nullptr);
  account = _context ? _context->GetSystem<AccountSystem>() : nullptr;
  if (auto* socket = _context ? _context->GetSystem<SocketSystem>() : nullptr) {
    socket->AddListener<quarn::PBCreateRoomACK>(
        SocketSystem::Handler<quarn::PBCreateRoomACK>::Bind(this, &RoomSystem::OnCreateRoom));
    socket->AddListener<quarn::PBJoinRoomACK>(
        SocketSystem::Handler<quarn::PBJoinRoomACK>::Bind(this, &RoomSystem::OnJoinRoom));
    socket->AddListener<quarn::PBWatchRoomACK>(
        SocketSystem::Handler<quarn::PBWatchRoomACK>::Bind(this, &RoomSystem::OnWatchRoom));
  } else {
    GameContext::LogWarning("[Room] no socket system: room answers will not arrive");
  }
  // Success is reported even without a socket system: the start goes on and the warning above is
  // the only sign.
  if (callback) callback(true, ctx);
}

void RoomSystem::CreateRoom(const std::string& passwd) {
  quarn::PBCreateRoomREQ req;
  // An empty password leaves the field unset instead of sending an empty one.
  if (!passwd.empty()) req.set_password(passwd);
  if (auto* socket = SocketSystem::Instance()) socket->Send(req, CurrentRoomId(account));
}

void RoomSystem::OnCreateRoom(int, const quarn::PBCreateRoomACK* message) {
  VELMORA_LOG("PBCreateRoomACK");
  const quarn::PBCreateRoomACK& ack = OrEmpty(message);
  if (ack.ret() != 0) {
    RefusalNotice::Show(ack.ret());
    return;
  }
  // Stored before the event is raised, so that a listener, or a request it sends, already sees the
  // new room.
  if (account) account->User.RoomId = ack.room_id();
  RoomCreated.Raise();
}

// Accepts plain decimal digits up to 4294967295; signs, spaces and "4294967296" give nullopt,
// while "007" gives 7.
std::optional<uint32_t> RoomSystem::ParseRoomNumber(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Ten digits reach 9999999999 at most, which 64 bits hold, so the sum cannot wrap before the
    // range check below. "42" goes 0, 4, 42.
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

namespace {

// The number typed in the join dialog; an empty or malformed one is told to the player.
std::optional<uint32_t> RoomNumberTyped(const std::string& roomId) {
  if (roomId.empty()) {
    Functions::ShowConfirmBox(RoomSystem::kNoRoomNumberText, nullptr, nullptr);
    return std::nullopt;
  }
  const std::optional<uint32_t> number = RoomSystem::ParseRoomNumber(roomId);
  if (!number) {
    GameContext::LogWarning("[Room] the room number typed is not a 32-bit decimal number; nothing sent");
    Functions::ShowConfirmBox(RoomSystem::kBadRoomNumberText, nullptr, nullptr);
  }
  // When this is empty the player has already been told, so callers simply return.
  return number;
}

}  // namespace

void RoomSystem::JoinRoom(const std::string& roomId, const std::string& pwd) {
  const std::optional<uint32_t> number = RoomNumberTyped(roomId);
  if (!number) return;
  quarn::PBJoinRoomREQ req;
  req.set_room_id(*number);
  if (!pwd.empty()) req.set_password(pwd);
  // Two room ids travel here: the wanted one inside the request, the present one as the argument
  // to Send.
  if (auto* socket = SocketSystem::Instance()) socket->Send(req, CurrentRoomId(account));
}

void RoomSystem::OnJoinRoom(int, const quarn::PBJoinRoomACK* message) {
  const quarn::PBJoinRoomACK& ack = OrEmpty(message);
  if (ack.ret() != 0) {
    RefusalNotice::Show(ack.ret());
    return;
  }
  if (account) account->User.RoomId = ack.room_id();
  // Watching raises this same event, so a listener cannot tell from it which of the two was
  // accepted.
  RoomJoined.Raise();
}

void RoomSystem::WatchRoom(const std::string& roomId, const std::string& pwd) {
  const std::optional<uint32_t> number = RoomNumberTyped(roomId);
  if (!number) return;
  quarn::PBWatchRoomREQ req;
  req.set_room_id(*number);
  if (!pwd.empty()) req.set_password(pwd);
  if (auto* socket = SocketSystem::Instance()) socket->Send(req, CurrentRoomId(account));
}

void RoomSystem::OnWatchRoom(int, const quarn::PBWatchRoomACK* message) {
  const quarn::PBWatchRoomACK& ack = OrEmpty(message);
  if (ack.ret() != 0) {
    RefusalNotice::Show(ack.ret());
    return;
  }
  // Before the room's first notice, which opens the battle screen: it opens as a watcher's.
  if (auto* battle = BattleSystem::Instance()) battle->Watching = true;
  if (account) account->User.RoomId = ack.room_id();
  RoomJoined.Raise();
}

}  // namespace Brisko
