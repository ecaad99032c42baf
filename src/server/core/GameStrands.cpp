// Rooms on strands of their own: handing a started match to a room strand, the requests and timers
// that run there, and handing the room back to the lobby when it is done.
//
// Who owns what: the lobby owns sessions, the online table with every record, the queue, the
// directory of rooms (every Room object stays in it) and the store. A hosted room's members, match
// and bots are its strand's alone; the lobby reads no more of it than its id, type and strand. The
// lobby hands requests for the room to the strand; the strand hands the room back, and only the lobby
// books results, saves records and dissolves rooms.

#include <algorithm>

#include "core/GameImpl.h"
#include "server/core/Log.h"

namespace BriskoServer {

namespace {
// The room strand whose work runs on this thread now; -1 in the lobby.
thread_local int tRoomStrand = -1;

class OnStrand {
 public:
  explicit OnStrand(int strand) : _previous(tRoomStrand) { tRoomStrand = strand; }
  ~OnStrand() { tRoomStrand = _previous; }
  OnStrand(const OnStrand&) = delete;
  OnStrand& operator=(const OnStrand&) = delete;

 private:
  int _previous;
};

bool HasHumans(const Room& room) {
  return std::any_of(room.members.begin(), room.members.end(), [](const Member& m) { return !m.bot; });
}
}  // namespace

void Game::SetRoomHost(RoomHost& host) {
  _impl->host = &host;
  _impl->hosted.resize(static_cast<size_t>(std::max(0, host.RoomStrands())));
}

void Game::TickRoomStrand(int strand) {
  _impl->TickRoomStrand(strand);
}

bool Game::Impl::HostedElsewhere(const Room& room) const {
  return room.strand >= 0 && room.strand != tRoomStrand;
}

std::optional<std::vector<Room*>> Game::Impl::RoomsHere(uint32_t roomId) {
  if (tRoomStrand < 0) return std::nullopt;
  std::vector<Room*> found;
  auto& mine = hosted[static_cast<size_t>(tRoomStrand)];
  if (auto it = mine.find(roomId); it != mine.end()) {
    found.push_back(it->second);
    return found;
  }
  for (const auto& [id, room] : mine) found.push_back(room);
  return found;
}

void Game::Impl::HostRoom(Room& room) {
  if (host == nullptr || hosted.empty() || room.type == RoomType::kCustom || !room.match) return;
  int strand = static_cast<int>(nextStrand++ % hosted.size());
  room.strand = strand;
  for (const Member& m : room.members) {
    if (!m.bot && m.session != 0) host->Lend(strand, m.session);
  }
  // The Room stays in the directory, which the lobby does not erase while the room is away.
  host->OnRoomStrand(strand, [this, strand, r = &room] { hosted[static_cast<size_t>(strand)][r->id] = r; });
}

void Game::Impl::OnRoom(const Room& room, std::function<void(Room&)> work, std::function<void()> fallback) {
  int strand = room.strand;
  uint32_t id = room.id;
  host->OnRoomStrand(strand, [this, strand, id, work = std::move(work), fallback = std::move(fallback)] {
    OnStrand here(strand);
    auto& rooms = hosted[static_cast<size_t>(strand)];
    auto it = rooms.find(id);
    if (it != rooms.end()) {
      work(*it->second);
      return;
    }
    // Handed back before this arrived: the lobby, which has it again by then, does it itself.
    if (fallback) host->InLobby(fallback);
  });
}

void Game::Impl::PickOnStrand(const Session& s, const Room& room, const quarn::PBPickCardREQ& req) {
  SessionId session = s.id;
  uint32_t uid = s.uid;
  OnRoom(
      room,
      [this, session, uid, req](Room& r) {
        Outbox out;
        ResultCode code = r.match->Pick(uid, req.x(), req.y(), req.index(), clock.UnixSeconds(), out);
        if (code == ResultCode::kOk) ++picks;
        // The answer follows the notices, as in the lobby.
        Deliver(r, out);
        quarn::PBPickCardACK ack;
        ack.set_ret(ToWire(code));
        SendFrame(session, ack, r.id);
        ReleaseIfDone(r);
      },
      [this, session, req] {
        auto it = sessions.find(session);
        if (it != sessions.end() && it->second.uid != 0) HandlePick(it->second, req);
      });
}

void Game::Impl::UseItemOnStrand(const Session& s, const Room& room, const quarn::PBUseItemREQ& req) {
  SessionId session = s.id;
  uint32_t uid = s.uid;
  OnRoom(
      room,
      [this, uid, req](Room& r) {
        Outbox out;
        ResultCode code = r.match->UseItem(uid, req.item_id(), clock.UnixSeconds(), out);
        if (code != ResultCode::kOk) {
          LogInfo("uid " + std::to_string(uid) + ": item " + std::to_string(req.item_id()) + " refused (" +
                  std::to_string(ToWire(code)) + ")");
          return;
        }
        Deliver(r, out);
        ReleaseIfDone(r);
      },
      [this, session, req] {
        auto it = sessions.find(session);
        if (it != sessions.end() && it->second.uid != 0) HandleUseItem(it->second, req);
      });
}

void Game::Impl::LeaveHostedRoom(Room& room, uint32_t uid) {
  // The online table is the lobby's: the player is out of the room for the lobby at once, and out of
  // the match once its strand gets to it.
  if (Online* o = FindOnline(uid); o != nullptr && o->room == room.id) o->room = 0;
  OnRoom(
      room,
      [this, uid](Room& r) {
        auto m = std::find_if(r.members.begin(), r.members.end(), [uid](const Member& x) { return x.uid == uid; });
        SessionId session = m != r.members.end() ? m->session : 0;
        RemoveMember(r, uid);
        if (session != 0) host->GiveBack(r.strand, session);
        ReleaseIfDone(r);
      },
      [this, id = room.id, uid] {
        auto it = rooms.find(id);
        if (it != rooms.end() && it->second->strand < 0) RemoveMember(*it->second, uid);
      });
}

void Game::Impl::ReleaseIfDone(Room& room) {
  if (HasHumans(room) && room.match && !room.match->Ended()) return;
  int strand = room.strand;
  hosted[static_cast<size_t>(strand)].erase(room.id);
  for (const Member& m : room.members) {
    if (!m.bot && m.session != 0) host->GiveBack(strand, m.session);
  }
  host->InLobby([this, id = room.id] { Released(id); });
}

void Game::Impl::Released(uint32_t roomId) {
  auto it = rooms.find(roomId);
  if (it == rooms.end()) return;
  it->second->strand = -1;
  FinishIfEnded(roomId);
}

void Game::Impl::TickRoomStrand(int strand) {
  OnStrand here(strand);
  int64_t nowMs = clock.MonotonicMs();
  int64_t nowSec = clock.UnixSeconds();
  auto& rooms = hosted[static_cast<size_t>(strand)];
  std::vector<Room*> due;
  due.reserve(rooms.size());
  for (const auto& [id, room] : rooms) due.push_back(room);
  for (Room* room : due) {
    if (room->match && !room->match->Ended()) {
      RunBots(*room, nowSec, nowMs);
      Outbox out;
      room->match->Tick(nowSec, out);
      Deliver(*room, out);
    }
    ReleaseIfDone(*room);
  }
}

}  // namespace BriskoServer
