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
  Room& room = *it->second;
  const uint32_t uid = o.record.uid;
  const int64_t untilMs = clock.MonotonicMs() + static_cast<int64_t>(options.rejoinGraceSec) * 1000;
  if (HostedElsewhere(room)) {
    // Only the room's strand may look at the match: the seat is held at once, and its strand lets
    // it go again when the player has nothing left to come back for.
    heldSeats[uid] = {room.id, untilMs};
    LogInfo(Who(uid, room.id) + ": connection lost mid-match; the seat waits " +
            std::to_string(options.rejoinGraceSec) + " s for it");
    OnRoom(
        room, [this, uid](Room& r) { HoldOrLeave(r, uid); },
        [this, id = room.id, uid] {
          if (auto back = rooms.find(id); back != rooms.end()) HoldOrLeave(*back->second, uid);
        });
    return true;
  }
  if (!KeepsSeat(room, uid)) return false;
  heldSeats[uid] = {room.id, untilMs};
  ForgetSession(room, uid);
  LogInfo(Who(uid, room.id) + ": connection lost mid-match; the seat waits " +
          std::to_string(options.rejoinGraceSec) + " s for it");
  return true;
}

bool Game::Impl::KeepsSeat(const Room& room, uint32_t uid) const {
  if (!room.match || !room.match->Started() || room.match->Ended()) return false;
  // One who is out already has nothing left to come back for but the ranking.
  const MatchPlayer* p = room.match->Find(uid);
  return p != nullptr && p->state == PlayerState::kPlaying;
}

void Game::Impl::ForgetSession(Room& room, uint32_t uid) {
  for (Member& m : room.members) {
    if (m.uid != uid || m.session == 0) continue;
    // The closed connection's writes end with the strand that had it.
    if (room.strand >= 0) host->GiveBack(room.strand, m.session);
    m.session = 0;
  }
}

void Game::Impl::HoldOrLeave(Room& room, uint32_t uid) {
  if (KeepsSeat(room, uid)) return ForgetSession(room, uid);
  ForgetSession(room, uid);
  const uint32_t id = room.id;
  auto drop = [this, id, uid] {
    auto held = heldSeats.find(uid);
    if (held == heldSeats.end() || held->second.room != id) return;
    heldSeats.erase(held);
    auto it = rooms.find(id);
    if (it == rooms.end()) return;
    RemoveMember(*it->second, uid);
    FinishIfEnded(id);
  };
  // The held seat is the lobby's: it lets it go, and the room, wherever it is by then, loses the seat.
  if (room.strand >= 0) return host->InLobby(drop);
  drop();
}

void Game::Impl::Rejoin(Session& s, Online& o) {
  auto held = heldSeats.find(o.record.uid);
  if (held == heldSeats.end()) return;
  const uint32_t roomId = held->second.room;
  heldSeats.erase(held);
  auto it = rooms.find(roomId);
  if (it == rooms.end()) return;
  Room& room = *it->second;
  if (!HostedElsewhere(room)) return PutBack(room, s.id, o);
  // The room strand writes to the new connection from the snapshot on, and tells whether the seat is
  // still there; meanwhile the player counts as in the room, as a player whose seat is kept.
  o.room = roomId;
  const int strand = room.strand;
  const uint32_t uid = o.record.uid;
  const SessionId session = s.id;
  host->Lend(strand, session);
  host->OnRoomStrand(strand, [this, strand, roomId, uid, session] {
    auto& mine = hosted[static_cast<size_t>(strand)];
    auto here = mine.find(roomId);
    Room* r = here == mine.end() ? nullptr : here->second;
    if (r != nullptr && SeatWaits(*r, uid)) return SeatAgain(*r, session, uid);
    host->GiveBack(strand, session);
    // Handed back meanwhile: the lobby, which has the room again by then, puts the player back itself.
    host->InLobby([this, roomId, uid, session] {
      Online* back = FindOnline(uid);
      if (back == nullptr || back->session != session || back->room != roomId) return;
      back->room = 0;
      auto again = rooms.find(roomId);
      if (again != rooms.end() && again->second->strand < 0) PutBack(*again->second, session, *back);
    });
  });
}

bool Game::Impl::SeatWaits(const Room& room, uint32_t uid) const {
  const bool seated =
      std::any_of(room.members.begin(), room.members.end(), [uid](const Member& m) { return m.uid == uid; });
  return seated && room.match && !room.match->Ended();
}

void Game::Impl::SeatAgain(Room& room, SessionId session, uint32_t uid) {
  for (Member& m : room.members) {
    if (m.uid == uid) m.session = session;
  }
  LogInfo(Who(uid, room.id) + ": back in the match");
  SendRoomSnapshot(room, session, uid);
}

void Game::Impl::PutBack(Room& room, SessionId session, Online& o) {
  if (!SeatWaits(room, o.record.uid)) return;
  o.room = room.id;
  SeatAgain(room, session, o.record.uid);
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
