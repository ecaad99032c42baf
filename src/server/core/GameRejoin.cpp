// A dropped player's seat: kept through a grace period in which a login of the same account puts the
// player back into the match; after it, or once the match is over, the seat is left as a lost
// connection always left it.

#include <algorithm>

#include "core/GameImpl.h"
#include "server/core/Log.h"

namespace BriskoServer {

namespace {
std::string Who(uint32_t uid, uint32_t room) {
  return "uid " + std::to_string(uid) + " (room " + std::to_string(room) + ")";
}
}  // namespace

bool Game::Impl::HoldSeat(const Online& o) {
  if (options.rejoinGraceSec <= 0 || o.room == 0) return false;
  auto it = rooms.find(o.room);
  if (it == rooms.end()) return false;
  const Room& room = *it->second;
  if (!room.match || !room.match->Started() || room.match->Ended()) return false;
  // One who is out already has nothing left to come back for but the ranking.
  const MatchPlayer* p = room.match->Find(o.record.uid);
  if (p == nullptr || p->state != PlayerState::kPlaying) return false;
  const int64_t graceMs = static_cast<int64_t>(options.rejoinGraceSec) * 1000;
  heldSeats[o.record.uid] = {room.id, clock.MonotonicMs() + graceMs};
  LogInfo(Who(o.record.uid, room.id) + ": connection lost mid-match; the seat waits " +
          std::to_string(options.rejoinGraceSec) + " s for it");
  return true;
}

void Game::Impl::Rejoin(Session& s, Online& o) {
  auto held = heldSeats.find(o.record.uid);
  if (held == heldSeats.end()) return;
  const uint32_t roomId = held->second.room;
  heldSeats.erase(held);
  auto it = rooms.find(roomId);
  if (it == rooms.end()) return;
  Room& room = *it->second;
  const bool seated = std::any_of(room.members.begin(), room.members.end(),
                                  [&o](const Member& m) { return m.uid == o.record.uid; });
  if (!seated || !room.match || room.match->Ended()) return;
  o.room = roomId;
  LogInfo(Who(o.record.uid, roomId) + ": back in the match");
  SendRoomSnapshot(room, s.id, o.record.uid);
}

void Game::Impl::ReleaseExpiredSeats(int64_t nowMs) {
  std::vector<uint32_t> due;
  for (const auto& [uid, seat] : heldSeats) {
    if (nowMs >= seat.untilMs) due.push_back(uid);
  }
  for (uint32_t uid : due) {
    // One leaving may end the match, which lets the others still away go with it.
    auto held = heldSeats.find(uid);
    if (held == heldSeats.end()) continue;
    const uint32_t roomId = held->second.room;
    heldSeats.erase(held);
    LogInfo(Who(uid, roomId) + ": not back within " + std::to_string(options.rejoinGraceSec) +
            " s; leaves the match");
    auto it = rooms.find(roomId);
    if (it == rooms.end()) continue;
    RemoveMember(*it->second, uid);
    FinishIfEnded(roomId);
  }
}

void Game::Impl::ReleaseSeatsOf(Room& room) {
  for (auto it = heldSeats.begin(); it != heldSeats.end();) {
    if (it->second.room != room.id) {
      ++it;
      continue;
    }
    const uint32_t uid = it->first;
    it = heldSeats.erase(it);
    LogInfo(Who(uid, room.id) + ": the match ended while away; leaves the room");
    std::erase_if(room.members, [uid](const Member& m) { return m.uid == uid; });
    quarn::PBLeaveRoomNotify n;
    n.set_room_id(room.id);
    n.set_uid(uid);
    SendToMembers(room.members, n, room.id);
  }
}

}  // namespace BriskoServer
