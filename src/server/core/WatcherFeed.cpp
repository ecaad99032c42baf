// Watching a private room without a seat: the request, what a watcher is sent, what it may not do,
// and the end of the watching.
//
// A watcher receives what the whole room receives: the room's notices, the pile and its updates, the
// players' public records (name, score, state), every item used, chat and the end of each match. It
// never receives what one player alone is sent: the full record with hand, items, effects and
// countdown, the clears of that hand, and the answers to that player's requests.

#include <algorithm>
#include <unordered_map>

#include "core/GameImpl.h"
#include "server/core/Log.h"

namespace BriskoServer {

namespace {

// Requests that would act in the room or take a seat elsewhere, and what each is answered.
const std::unordered_map<std::string, ResultCode>& RefusedWhileWatching() {
  static const std::unordered_map<std::string, ResultCode> kRefused = {
      {"PBPickCardREQ", ResultCode::kCannotPickNow}, {"PBUseItemREQ", ResultCode::kCannotPickNow},
      {"PBPlayerStateREQ", ResultCode::kNotInRoom},  {"PBSendMsgREQ", ResultCode::kNotInRoom},
      {"PBAddQueueREQ", ResultCode::kAlreadyInRoom}, {"PBCreateRoomREQ", ResultCode::kAlreadyInRoom},
      {"PBJoinRoomREQ", ResultCode::kAlreadyInRoom}, {"PBWatchRoomREQ", ResultCode::kAlreadyInRoom},
      {"PBSoloRoomREQ", ResultCode::kAlreadyInRoom}, {"PBGuideRoomREQ", ResultCode::kAlreadyInRoom},
      {"PBTryHellModeREQ", ResultCode::kAlreadyInRoom},
  };
  return kRefused;
}

bool IsModeRoomRequest(const std::string& proto) {
  return proto == "PBSoloRoomREQ" || proto == "PBGuideRoomREQ" || proto == "PBTryHellModeREQ";
}

}  // namespace

void Game::Impl::HandleWatchRoom(Session& s, const quarn::PBWatchRoomREQ& req) {
  Online* o = FindOnline(s.uid);
  auto it = rooms.find(req.room_id());
  Room* room = it == rooms.end() ? nullptr : it->second.get();
  const int64_t nowMs = clock.MonotonicMs();
  ResultCode code = ResultCode::kOk;
  if (o->room != 0) {
    code = ResultCode::kAlreadyInRoom;
  } else if (o->queued) {
    code = ResultCode::kAlreadyQueued;
  } else if (JoinWaitMs(s, nowMs) > 0) {
    // The guessing limits of a join hold for a watch: both name a room and bring its password.
    code = ResultCode::kTooManyRequests;
  } else if (!OpensPrivateRoom(room, req.password())) {
    code = ResultCode::kNoRoomOrWrongPassword;
    NoteWrongJoin(s, nowMs);
  } else if (static_cast<int64_t>(room->watchers.size()) >= options.maxWatchersPerRoom) {
    code = ResultCode::kRoomFull;
  }
  quarn::PBWatchRoomACK ack;
  ack.set_ret(ToWire(code));
  if (code != ResultCode::kOk) {
    SendFrame(s.id, ack, kNoRoom);
    return;
  }
  room->watchers.push_back(s.uid);
  o->watching = room->id;
  o->watchRefusalLogged = false;
  ack.set_room_id(room->id);
  SendFrame(s.id, ack, kNoRoom);
  LogInfo("uid " + std::to_string(s.uid) + " watches room " + std::to_string(room->id));
  // Nothing of any one player's own: no uid for a private record.
  SendRoomSnapshot(*room, s.id, 0);
}

bool Game::Impl::HandleWatcherRequest(Session& s, const Envelope& e) {
  Online* o = FindOnline(s.uid);
  if (o == nullptr || o->watching == 0) return false;
  if (e.proto == "PBLeaveRoomREQ") {
    StopWatching(s.uid);
    quarn::PBLeaveRoomACK ack;
    ack.set_ret(0);
    SendFrame(s.id, ack, kNoRoom);
    return true;
  }
  const auto& refused = RefusedWhileWatching();
  auto it = refused.find(e.proto);
  if (it == refused.end()) return false;
  if (!o->watchRefusalLogged) {
    // Once per watching: a client that keeps tapping would otherwise write a line per tap.
    o->watchRefusalLogged = true;
    LogInfo("uid " + std::to_string(s.uid) + " watches room " + std::to_string(o->watching) + ": " + e.proto +
            " refused, a watcher cannot act (further refusals are not logged)");
  }
  if (IsModeRoomRequest(e.proto)) {
    // These have no answer of their own: a fresh profile is the refusal, as for a player in a room.
    SyncUser(s.uid);
  } else {
    Refuse(s, e.proto, it->second);
  }
  return true;
}

void Game::Impl::SendToRoom(const Room& room, const google::protobuf::Message& message) {
  SharedFrame frame = std::make_shared<const std::string>(EncodeServerFrame(message, room.id));
  for (const Member& m : room.members) {
    if (m.bot || m.session == 0) continue;
    ++framesOut;
    NoteSent(room, m.uid, *frame);
    transport.SendShared(m.session, frame);
  }
  SendToWatchers(room, frame);
}

void Game::Impl::SendToWatchers(const Room& room, const SharedFrame& frame) {
  for (uint32_t uid : room.watchers) {
    Online* o = FindOnline(uid);
    if (o == nullptr || o->watching != room.id) continue;
    ++framesOut;
    transport.SendShared(o->session, frame);
  }
}

void Game::Impl::StopWatching(uint32_t uid) {
  Online* o = FindOnline(uid);
  if (o == nullptr || o->watching == 0) return;
  if (auto it = rooms.find(o->watching); it != rooms.end()) std::erase(it->second->watchers, uid);
  o->watching = 0;
}

void Game::Impl::DropWatchers(Room& room) {
  for (uint32_t uid : room.watchers) {
    Online* o = FindOnline(uid);
    if (o == nullptr || o->watching != room.id) continue;
    o->watching = 0;
    // The leave notice that names the watcher itself: the room is gone for it as for its players.
    quarn::PBLeaveRoomNotify n;
    n.set_room_id(room.id);
    n.set_uid(uid);
    SendFrame(o->session, n, room.id);
  }
  room.watchers.clear();
}

}  // namespace BriskoServer
